/*
 * Edits the channels of one set (analog or digital) of the active chart recorder document: buttons
 * pick the selected channel, and a form shows its state, colour, parameter, description, node
 * address, names, offset and scaling. fillControls copies the channel into the controls with
 * m_loading set, so their signals are ignored; each handler writes one edit with m_editing set, so
 * the document's change signals don't refill the panel mid-edit. Refresh re-reads the selection on
 * showing, run-state changes and the signals connected in Follow. Knob turns go through offset and
 * scaling trackers.
 */
#include "panelchannels.h"

#include "capture/channelentry.h"
#include "knobtip.h"
#include "panelhost.h"
#include "panellook.h"

#include "capture/runmodes.h"
#include "components/address/addressedit.h"
#include "components/controls/knob.h"
#include "components/controls/numedit.h"
#include "components/controls/statebutton.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/dlgselectparameter.h"
#include "platform/colourref.h"
#include "platform/userprompt.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

// What sets the two channel sets' panels apart.
struct CPanelChannels::SetLook
{
    int channels;
    // Buttons wrap after this many per row: with 4, channel index 5 lands at row 1, column 1.
    int buttonsPerRow;
    // Offset and scaling knobs; without them the boxes only show the fixed values.
    bool knobs;
    // Digital channels draw in fixed bands: Offset 2 x index, Scaling 1.000, never edited.
    bool fixedDisplay;
    // Leaving channel 1 under TCP/IP hands its IP address to channels without one.
    bool copiesFirstAddress;
    std::uint32_t addressText; // 0x00BBGGRR
    const char* title;
};

namespace {

const QString kClearQuestion =
    QStringLiteral("WARNING! This operation will clear scope data for this channel.\n To "
                   "undo this operation, you must reopen the scope file.");

} // namespace

const CPanelChannels::SetLook& CPanelChannels::LookOf(ChannelId::Set set)
{
    // Analog panels get knobs and hand on the first address, with white address text; digital
    // panels show fixed values without knobs and copy no address.
    static const SetLook analog{kAnalogChannelCount, 4, true, false, true, 0xFFFFFF, "Analog Channels"};
    static const SetLook digital{kDigitalChannelCount, 4, false, true, false, 0xFAFAFA, "Digital Channels"};
    return set == ChannelId::Set::Digital ? digital : analog;
}

CPanelChannels::CPanelChannels(PanelHost& host, ChannelId::Set set, QWidget* parent)
    : QWidget(parent), m_host(host), m_set(set), m_look(LookOf(set))
{
    setObjectName(set == ChannelId::Set::Digital ? QStringLiteral("digitalChannelsPanel")
                                                 : QStringLiteral("analogChannelsPanel"));
    setWindowTitle(QString::fromLatin1(m_look.title));
    buildControls();

    // The run state is read before the first fill so recording() is right from the start; the tip
    // comes last because it needs the knobs that buildControls made.
    if (CChartRecorderDoc* doc = document())
        m_recording = doc->runState() != RunState::Stopped;
    ObserveDocument();
    // Every knob panel has its tip: one learnt already stays detached until the user asks
    // for it again (Default Window Layout).
    if (m_look.knobs) {
        m_tip = new CKnobTip(this);
        m_tip->attach(m_offsetKnob);
        m_tip->attach(m_scalingKnob);
    }
}

CPanelChannels::~CPanelChannels()
{
    if (m_tip)
        m_tip->close();
    // The controls go after this object: what they report on the way must not reach it.
    m_parameter->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

int CPanelChannels::channelCount() const
{
    return m_look.channels;
}

CKnobTip* CPanelChannels::knobTip() const
{
    // Null both for a panel without knobs and once the tip has been learnt and has left its knobs.
    return m_tip && m_tip->isAttached() ? m_tip : nullptr;
}

void CPanelChannels::buildControls()
{
    setPalette(PanelLook::Palette(palette()));
    setAutoFillBackground(true);
    setMinimumWidth(190);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(buildChannelButtons());
    layout->addLayout(buildForm());
    layout->addLayout(buildDials());

    m_clear = new QPushButton(QStringLiteral("Clear channel"), this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    connect(m_clear, &QPushButton::clicked, this, &CPanelChannels::OnClear);
    layout->addWidget(m_clear);
    layout->addStretch(1);

    // The application rows start hidden; fillControls shows all three once any of the names is
    // set.
    for (QLabel* label : m_applicationTexts)
        label->hide();
    for (QLabel* label : m_applicationValues)
        label->hide();
}

QLayout* CPanelChannels::buildChannelButtons()
{
    auto* buttons = new QGridLayout;
    buttons->setSpacing(3);
    for (int i = 0; i < m_look.channels; ++i) {
        auto* button = new CStateButton(QString::number(i + 1), this);
        button->setObjectName(QStringLiteral("channelButton%1").arg(i + 1));
        button->setColour(QColor(0x1E, 0x6E, 0xB4));
        buttons->addWidget(button, i / m_look.buttonsPerRow, i % m_look.buttonsPerRow);
        // The lambda captures the index, so each button reports its own channel whatever state it
        // toggled to.
        connect(button, &CStateButton::toggled, this, [this, i] { OnChannelButton(i); });
        m_channelButtons.push_back(button);
    }
    return buttons;
}

QLayout* CPanelChannels::buildForm()
{
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(5);
    form->setColumnStretch(1, 1);
    int row = 0;

    m_enabled = new CStateButton(QStringLiteral("On"), this);
    m_enabled->setObjectName(QStringLiteral("enabledButton"));
    m_enabled->setColour(QColor(0x1E, 0x8C, 0x32));
    connect(m_enabled, &CStateButton::toggled, this, &CPanelChannels::OnEnabledPressed);
    m_colour = new QToolButton(this);
    m_colour->setObjectName(QStringLiteral("colourButton"));
    m_colour->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_colour->setIconSize(QSize(30, 12));
    connect(m_colour, &QToolButton::clicked, this, &CPanelChannels::OnColour);
    form->addWidget(PanelLook::Caption(QStringLiteral("Enabled:"), this), row, 0);
    form->addWidget(m_enabled, row++, 1, Qt::AlignLeft);
    form->addWidget(PanelLook::Caption(QStringLiteral("Trace Colour:"), this), row, 0);
    form->addWidget(m_colour, row++, 1, Qt::AlignLeft);

    // The helpers take the row by reference and append their rows after the enabled and colour
    // rows, in this order.
    buildParameterRows(*form, row);
    buildNodeRow(*form, row);
    for (const char* name : {"Application:", "Project:", "Drive:"}) {
        auto* caption = PanelLook::Caption(QString::fromLatin1(name), this);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // "Application:" becomes "applicationText": the colon is chopped, the rest lower-cased and
        // the suffix added.
        value->setObjectName(QString::fromLatin1(name).chopped(1).toLower() + QStringLiteral("Text"));
        form->addWidget(caption, row, 0);
        form->addWidget(value, row++, 1);
        m_applicationTexts.push_back(caption);
        m_applicationValues.push_back(value);
    }
    return form;
}

void CPanelChannels::buildParameterRows(QGridLayout& form, int& row)
{
    m_sourceCaption = PanelLook::Caption(QStringLiteral("Parameter:"), this);
    m_sourceCaption->setObjectName(QStringLiteral("parameterCaption"));
    m_parameter = new QLineEdit(this);
    m_parameter->setObjectName(QStringLiteral("parameterBox"));
    PanelLook::FrameOnBlack(m_parameter);
    // The panel filters this box's keys and focus loss, to refuse characters and to read the text
    // on Enter or on leaving the box.
    m_parameter->installEventFilter(this);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Select a parameter"));
    connect(m_browse, &QToolButton::clicked, this, &CPanelChannels::OnBrowse);
    auto* parameterRow = new QHBoxLayout;
    parameterRow->setSpacing(3);
    parameterRow->addWidget(m_parameter, 1);
    parameterRow->addWidget(m_browse);
    form.addWidget(m_sourceCaption, row, 0);
    form.addLayout(parameterRow, row++, 1);
    // Why a typed parameter was not taken, under the box it concerns.
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("parameterRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: #FF6060"));
    m_refusal->hide();
    // Spans both columns so that a long refusal wraps under the whole parameter row.
    form.addWidget(m_refusal, row++, 0, 1, 2);

    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionBox"));
    PanelLook::FrameOnBlack(m_description);
    connect(m_description, &QLineEdit::editingFinished, this, &CPanelChannels::OnDescriptionEdited);
    form.addWidget(m_description, row++, 0, 1, 2);
}

void CPanelChannels::buildNodeRow(QGridLayout& form, int& row)
{
    m_address = new CAddressEdit(this);
    m_address->setObjectName(QStringLiteral("addressControl"));
    m_address->setBackColour(0x000000);
    m_address->setForeColour(m_look.addressText);
    m_address->setReadOnlyFlag(0);
    m_address->setValidateInput(1);
    m_address->setKeepHistory(1);
    // Set again on every fill, since the host's protocol can differ by then.
    m_address->setProtocol(m_host.protocol());
    PanelLook::FrameOnBlack(m_address, ColourFromRef(m_look.addressText), PanelLook::kLongestNode);
    connect(m_address, &QLineEdit::editingFinished, this, &CPanelChannels::OnAddressEdited);
    // The node row runs the panel's width: an IP address with its port is the longest text.
    auto* nodeRow = new QHBoxLayout;
    nodeRow->setSpacing(6);
    nodeRow->addWidget(PanelLook::Caption(QStringLiteral("Node:"), this));
    nodeRow->addWidget(m_address, 1);
    form.addLayout(nodeRow, row++, 0, 1, 2);
}

QLayout* CPanelChannels::buildDials()
{
    // Offset and scaling: knobs with their boxes, or the fixed values in read-only boxes.
    const auto box = [this](const char* name, int decimals, double limit) {
        auto* b = new CNumEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setDecimals(decimals);
        b->setNegativeAllowed(true);
        b->setRange(-limit, limit);
        b->setBackgroundColour(Qt::black);
        b->setTextColour(m_look.fixedDisplay ? CNumEdit::readOnlyTextColour() : QColor(Qt::white));
        b->setReadOnly(m_look.fixedDisplay);
        if (m_look.fixedDisplay)
            b->setFocusPolicy(Qt::NoFocus);
        // Every box is as wide as the text "-00000.000" plus 12 pixels.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")) + 12);
        return b;
    };
    // Offset in whole numbers within ±1e9; scaling with 3 decimals within ±1e6, matching the
    // thousandths the channel keeps.
    m_offsetBox = box("offsetBox", 0, 1e9);
    m_scalingBox = box("scalingBox", 3, 1e6);
    auto* dials = new QGridLayout;
    dials->setHorizontalSpacing(8);
    dials->setVerticalSpacing(3);
    if (m_look.knobs) {
        const auto knob = [this](const char* name, const char* caption) {
            // Positions run 0..kTurn (100); the trackers turn them into values across many turns.
            auto* k = new CKnob(CKnob::Kind::MultiTurn, 0, KnobTracking::kTurn, this);
            k->setObjectName(QString::fromLatin1(name));
            k->setCaption(QString::fromLatin1(caption));
            k->setFocusPolicy(Qt::StrongFocus);
            return k;
        };
        m_offsetKnob = knob("offsetKnob", "Offset");
        m_scalingKnob = knob("scalingKnob", "Scaling");
        connect(m_offsetKnob, &CKnob::positionChanged, this, &CPanelChannels::OnOffsetKnob);
        connect(m_scalingKnob, &CKnob::positionChanged, this, &CPanelChannels::OnScalingKnob);
        // Only this branch connects the boxes: the fixed boxes are read-only, and changes in them
        // reach no handler.
        connect(m_offsetBox, &CNumEdit::valueChanged, this, &CPanelChannels::OnOffsetBox);
        connect(m_scalingBox, &CNumEdit::valueChanged, this, &CPanelChannels::OnScalingBox);
        dials->addWidget(m_offsetKnob, 0, 0);
        dials->addWidget(m_scalingKnob, 0, 1);
        dials->addWidget(m_offsetBox, 1, 0, Qt::AlignHCenter);
        dials->addWidget(m_scalingBox, 1, 1, Qt::AlignHCenter);
    } else {
        auto* offsetCaption = PanelLook::Caption(QStringLiteral("Offset"), this);
        auto* scalingCaption = PanelLook::Caption(QStringLiteral("Scaling"), this);
        offsetCaption->setAlignment(Qt::AlignCenter);
        scalingCaption->setAlignment(Qt::AlignCenter);
        dials->addWidget(offsetCaption, 0, 0);
        dials->addWidget(scalingCaption, 0, 1);
        dials->addWidget(m_offsetBox, 1, 0, Qt::AlignHCenter);
        dials->addWidget(m_scalingBox, 1, 1, Qt::AlignHCenter);
    }
    return dials;
}

CChartRecorderDoc* CPanelChannels::document() const
{
    // Null while no document is active, which is why every handler checks it.
    return m_host.activeDocument();
}

ChannelId CPanelChannels::channelId(int index) const
{
    return ChannelId::inSet(m_set, index);
}

ChannelId CPanelChannels::selectedId() const
{
    return channelId(m_selected);
}

int CPanelChannels::selectedIndex() const
{
    return m_selected;
}

void CPanelChannels::ShowRefusal(const CChartRecorderDoc::EditResult& result)
{
    m_refusal->setText(result.refusal);
    // The label shows only for a refused result; callers pass a default result to reset it once
    // the entry is left or replaced.
    m_refusal->setVisible(!result.applied());
}

void CPanelChannels::StoreTypedAddress(ChannelId id)
{
    CChartRecorderDoc* doc = document();
    const QString address = m_address->address();
    // Only what the user typed is stored: a channel that was merely looked at keeps its address.
    if (!doc || address.isEmpty() || address == m_shownAddress)
        return;
    // m_editing keeps the document's change signal from refilling the controls during this edit,
    // and m_shownAddress is updated first so a second call with the same text stores nothing.
    const QScopedValueRollback editing(m_editing, true);
    m_shownAddress = address;
    doc->setNodeAddress(id, address, m_host.protocol());
}

void CPanelChannels::ObserveDocument()
{
    m_follower.follow(document());
}

void CPanelChannels::Follow(CChartRecorderDoc& doc)
{
    // Edits from elsewhere (the summary, automation, another panel) show at once.
    connect(&doc, &CChartRecorderDoc::channelSettingsChanged, this, [this](ChannelId id) {
        // Only the selected channel concerns the panel, and the panel's own edits are filled by
        // the handler that made them.
        if (!m_editing && id == selectedId())
            fillControls();
    });
    connect(&doc, &CChartRecorderDoc::chartDataChanged, this, [this, &doc] {
        // Reacts only when the document's selected channel differs from the panel's, such as a
        // channel chosen in another view.
        if (!m_editing && selectionOf(doc) != m_selected)
            Refresh();
    });
    // A reloaded scope refreshes the panel even during the panel's own edits.
    connect(&doc, &CChartRecorderDoc::scopeReloaded, this, &CPanelChannels::Refresh);
    m_follower.onRunState(doc, [this](RunState state) { OnRunState(state); });
}

int CPanelChannels::selectionOf(const CChartRecorderDoc& doc) const
{
    const ChartData& chart = doc.chartData();
    const int selected = m_set == ChannelId::Set::Digital ? chart.selectedDigiChannel : chart.selectedChannel;
    // A stored selection outside the set, such as -1, falls back to channel 0.
    return selected >= 0 && selected < m_look.channels ? selected : 0;
}

void CPanelChannels::Refresh()
{
    // Skipped while fillControls runs, so a fill never starts inside another; without a document
    // the whole panel is disabled.
    if (m_loading)
        return;
    ObserveDocument();
    CChartRecorderDoc* doc = document();
    setEnabled(doc != nullptr);
    if (!doc)
        return;
    m_selected = selectionOf(*doc);
    fillControls();
}

void CPanelChannels::OnRunState(RunState state)
{
    m_recording = state != RunState::Stopped;
    Refresh();
}

void CPanelChannels::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows the program makes re-read the document.
    if (!event->spontaneous())
        Refresh();
}

void CPanelChannels::ShowColour(std::uint32_t colour)
{
    QPixmap swatch(m_colour->iconSize());
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.setBrush(ColourFromRef(colour));
    // Shrinking the rectangle by one keeps the right and bottom border lines inside the 30 x 12
    // swatch.
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    m_colour->setIcon(QIcon(swatch));
}

void CPanelChannels::fillControls()
{
    CChartRecorderDoc* doc = document();
    if (!doc || m_loading)
        return;
    const ChannelId id = selectedId();
    // While m_loading is set every handler returns at once, so the setPosition, setValue and setOn
    // calls below don't write back to the document.
    const QScopedValueRollback loading(m_loading, true);
    const CChannel& c = doc->channel(id);
    // Menu and parameter both 0 means the channel has no source.
    const bool noParameter = c.menu == 0 && c.parameter == 0;

    m_clear->setText(QStringLiteral("Clear channel"));
    for (int i = 0; i < int(m_channelButtons.size()); ++i)
        m_channelButtons[std::size_t(i)]->setOn(i == m_selected);
    ShowColour(c.colour);

    // Object types 2 to 4 hide the parameter box and its browse button.
    const bool variable = c.objectType >= 2 && c.objectType <= 4;
    m_parameter->setVisible(!variable);
    m_browse->setVisible(!variable);

    if (m_look.knobs) {
        // The trackers split each value into whole turns and a position: offset 250 gives base 200
        // at position 50, offset -30 gives base 0 at position 70, and scaling 1234 (1.234) base
        // 1200 at position 34.
        m_offsetKnob->setPosition(m_offsetTracking.setOffset(c.offset));
        m_scalingKnob->setPosition(m_scalingTracking.setScaling(c.scaling));
    }
    m_offsetBox->setValue(c.offset);
    m_scalingBox->setValue(c.scaling / 1000.0);

    // A channel without a source shows Off even when its enabled flag is set.
    m_enabled->setOn(c.enabled && !noParameter);
    m_enabled->setCaption(m_enabled->isOn() ? QStringLiteral("On") : QStringLiteral("Off"));
    // Text still being typed into the focused box is kept; otherwise the channel's text replaces
    // it.
    const bool typing = m_parameter->hasFocus() && m_parameter->isModified();
    if (noParameter) {
        if (!typing)
            m_parameter->setText(QString()); // unlike clear(), leaves the box unmodified
        m_description->setText(QString());
        m_address->setSlot(QString());
    } else {
        if (!typing)
            m_parameter->setText(ChannelEntry::ParameterBoxText(c));
        m_description->setText(ChannelEntry::DescriptionText(c));
    }
    m_sourceCaption->setText(ChannelEntry::SourceCaption(c));

    const QString names[] = {c.applicationName, c.projectName, c.driveName};
    // The three name rows show or hide together, even if only one name is set.
    const bool anyName = !names[0].isEmpty() || !names[1].isEmpty() || !names[2].isEmpty();
    for (std::size_t i = 0; i < m_applicationValues.size(); ++i) {
        m_applicationValues[i]->setText(names[i]);
        m_applicationValues[i]->setVisible(anyName);
        m_applicationTexts[i]->setVisible(anyName);
    }

    // An enabled channel's source cannot change while recording.
    const bool sourceOpen = !(recording() && c.enabled);
    m_parameter->setEnabled(sourceOpen);
    m_browse->setEnabled(sourceOpen);
    m_address->setEnabled(sourceOpen);

    // The control takes its entry's history from the addresses file; the channel's own
    // address is what it shows.
    m_address->LoadAddress(doc->addressesFile(), CChartRecorderDoc::AddressKey(id));
    m_address->setProtocol(m_host.protocol());
    QString address = c.nodeAddr;
    // An address that counts as unset shows the control's unset text instead.
    if (ChannelEntry::IsUnsetIpAddress(address, m_address->unsetIpText(), m_address->protocol()))
        address = m_address->unsetIpText();
    m_address->setAddress(address);
    m_address->setModified(false);
    // Remembered so StoreTypedAddress can tell an address the user typed from the one shown here.
    m_shownAddress = address;
    if (!noParameter)
        m_address->setSlot(c.slot >= 1 ? QString::number(c.slot) : QString());
}

void CPanelChannels::InterpretParameterText(bool autoEnable)
{
    CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    const ChannelId id = selectedId();
    // Cleared first so a focus-out right after Enter does not read the same text again.
    m_parameter->setModified(false);
    // A typed address goes to this channel before its parameter changes.
    StoreTypedAddress(id);
    CChartRecorderDoc::EditResult result;
    {
        const QScopedValueRollback editing(m_editing, true);
        // Nothing switches itself on while the scope records.
        result = doc->setParameterText(id, m_parameter->text(), autoEnable && !recording());
    }
    ShowRefusal(result);
    // Box, channel and summary agree: a refused text gives way to the channel's parameter.
    if (!result.applied())
        m_parameter->setText(ChannelEntry::ParameterBoxText(doc->channel(id)));
    fillControls();
}

void CPanelChannels::OnEnabledPressed(bool on)
{
    CChartRecorderDoc* doc = document();
    if (m_loading || !doc)
        return;
    const ChannelId id = selectedId();
    StoreTypedAddress(id);
    CChartRecorderDoc::EditResult result;
    {
        const QScopedValueRollback editing(m_editing, true);
        result = doc->setChannelEnabled(id, on);
    }
    if (!result.applied())
        UserPrompt::current().message(result.refusal, UserPrompt::Icon::Information);
    // Refilling sets the button back to the document's state, so a refused switch shows as
    // unchanged.
    fillControls();
}

void CPanelChannels::SelectChannel(int index)
{
    // Indexes outside the set are ignored.
    if (index < 0 || index >= m_look.channels)
        return;
    OnChannelButton(index);
}

void CPanelChannels::OnChannelButton(int index)
{
    // One button is down at a time; the one already down stays down.
    for (int i = 0; i < int(m_channelButtons.size()); ++i)
        m_channelButtons[std::size_t(i)]->setOn(i == index);
    CChartRecorderDoc* doc = document();
    if (m_loading || !doc)
        return;
    // A parameter and an address still being typed belong to the channel they were typed for.
    if (m_parameter->isModified())
        InterpretParameterText(m_host.autoEnable());
    StoreTypedAddress(selectedId());
    // Read before m_selected changes: the first address is handed on only when the selection moves
    // off channel 1 (index 0) on an analog panel.
    const int previous = m_selected;
    {
        // m_editing keeps the document's change signals from refreshing the panel while the
        // selection moves.
        const QScopedValueRollback editing(m_editing, true);
        if (m_look.copiesFirstAddress && index > 0 && previous == 0)
            doc->handOnFirstAddress(m_host.protocol());
        m_selected = index;
        doc->selectChannel(selectedId());
    }
    // A refusal belongs to the channel left behind, so it is reset.
    ShowRefusal({});
    fillControls();
}

void CPanelChannels::OnOffsetKnob(int position)
{
    CChartRecorderDoc* doc = document();
    if (m_loading || !doc)
        return;
    // The current offset is passed in so a step across the end stop keeps it while the base moves
    // a turn: with base 200, position 50 gives 250; after a pass upwards the base is 300 and
    // position 5 gives 305.
    const int offset = m_offsetTracking.turnTo(position, doc->channel(selectedId()).offset);
    m_offsetBox->setValue(offset);
    const QScopedValueRollback editing(m_editing, true);
    doc->setOffset(selectedId(), offset);
}

void CPanelChannels::OnScalingKnob(int position)
{
    CChartRecorderDoc* doc = document();
    if (m_loading || !doc)
        return;
    const int before = doc->channel(selectedId()).scaling;
    // Turning down past the end stop at base 0 moves the base to -100 and reports shown false with
    // the scaling unchanged; a following position of 80 would give -20, which the tracker clamps
    // to 0.
    const ScalingKnobTracking::Turn turn = m_scalingTracking.turnTo(position, before);
    const QScopedValueRollback editing(m_editing, true);
    // Turned down past 0 there is nothing to show, but the model keeps a scaling clamped to 0.
    if (turn.shown)
        m_scalingBox->setValue(turn.scaling / 1000.0);
    // The document is written only when the value changed, so end-stop passes and clamped steps
    // leave it alone.
    if (turn.scaling != before)
        doc->setScaling(selectedId(), turn.scaling);
}

void CPanelChannels::OnOffsetBox(double value)
{
    CChartRecorderDoc* doc = document();
    if (m_loading || !doc)
        return;
    // The box has no decimals; the cast truncates toward zero.
    const int offset = static_cast<int>(value);
    // A typed value restarts the tracker from that value, as filling the controls does.
    m_offsetKnob->setPosition(m_offsetTracking.setOffset(offset));
    const QScopedValueRollback editing(m_editing, true);
    doc->setOffset(selectedId(), offset);
}

void CPanelChannels::OnScalingBox(double value)
{
    CChartRecorderDoc* doc = document();
    if (m_loading || !doc)
        return;
    // Rounded half up to thousandths, so 2.0006 gives 2001.
    const int scaling = ScalingKnobTracking::ScalingOfBoxValue(value);
    m_scalingKnob->setPosition(m_scalingTracking.setScaling(scaling));
    const QScopedValueRollback editing(m_editing, true);
    doc->setScaling(selectedId(), scaling);
}

void CPanelChannels::OnBrowse()
{
    CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    CDlgSelectParameter dialog(this);
    dialog.setInitialParameterText(ChannelEntry::ParameterBoxText(doc->channel(selectedId())));
    dialog.setProtocolId(m_host.protocol());
    connect(&dialog, &CDlgParameterBase::helpRequested, this, [this](int topic) { m_host.showHelp(topic); });
    dialog.initialise(); // shows the wait cursor while it reads the database
    // The dialog is modal and the document may close meanwhile, so document() is read again
    // instead of using doc.
    if (dialog.exec() != QDialog::Accepted || !document())
        return;

    CChartRecorderDoc::ChosenParameter chosen;
    // With the letter flag the dialog's parameter text is taken, otherwise what was typed into the
    // dialog.
    chosen.text = dialog.letterFlag() ? dialog.parameterText() : dialog.typedText();
    chosen.letterMenu = dialog.letterFlag();
    chosen.targetRow = dialog.targetRow();
    chosen.description = dialog.description();
    chosen.units = dialog.units();
    const ChannelId id = selectedId();
    StoreTypedAddress(id);
    CChartRecorderDoc::EditResult result;
    {
        const QScopedValueRollback editing(m_editing, true);
        result = document()->setChosenParameter(id, chosen);
    }
    if (!result.applied())
        UserPrompt::current().message(result.refusal, UserPrompt::Icon::Information);
    // The chosen parameter replaces anything typed, so the box must not be read again on focus
    // loss.
    m_parameter->setModified(false);
    ShowRefusal({});
    fillControls();
}

void CPanelChannels::OnColour()
{
    CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    const std::optional<std::uint32_t> colour =
        UserPrompt::current().chooseColour(doc->channel(selectedId()).colour);
    // An empty optional means the choice was cancelled; the document is checked again after the
    // modal prompt.
    if (!colour || !document())
        return;
    document()->setChannelColour(selectedId(), *colour);
    fillControls();
}

void CPanelChannels::OnClear()
{
    // The document is checked both before and after the confirmation, which is modal.
    if (!document() || !UserPrompt::current().okCancel(kClearQuestion, UserPrompt::Icon::Warning) ||
        !document())
        return;
    {
        const QScopedValueRollback editing(m_editing, true);
        document()->clearChannel(selectedId());
    }
    m_parameter->clear();
    // clear() marks the box modified; resetting the flag keeps a later focus-out from reading it
    // as an entry.
    m_parameter->setModified(false);
    ShowRefusal({});
    fillControls();
}

void CPanelChannels::OnDescriptionEdited()
{
    // editingFinished also fires when the box merely loses focus; only a modified text is stored.
    if (m_loading || !document() || !m_description->isModified())
        return;
    m_description->setModified(false);
    document()->setDescription(selectedId(), m_description->text());
}

void CPanelChannels::OnAddressEdited()
{
    if (m_loading || !document() || !m_address->isModified())
        return;
    // The flag is reset first so the same edit is stored only once.
    m_address->setModified(false);
    StoreTypedAddress(selectedId());
}

bool CPanelChannels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parameter) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool command =
                key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
            // A single printable character typed without Ctrl, Meta or Alt is swallowed when
            // ChannelEntry refuses it at the cursor position; shortcuts and editing keys pass.
            if (!command && text.size() == 1 && text[0].isPrint() &&
                !ChannelEntry::ParameterKeyAllowed(text[0], m_parameter->cursorPosition()))
                return true;
            // Enter reads the text for the selected channel and goes no further.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_loading && document()) {
                InterpretParameterText(m_host.autoEnable());
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu takes the focus for a moment; the entry is not finished.
            // Read at once: the click that took the focus may go on to select another channel.
            // Only a changed text is read: leaving the box is no edit.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !m_loading &&
                document() && m_parameter->isModified())
                InterpretParameterText(m_host.autoEnable());
        }
    }
    // Every other event goes on to the box unchanged.
    return QWidget::eventFilter(watched, event);
}
