/*
 * Builds and runs the New Scope dialog and keeps the choices it makes. The constructor lays out
 * the channel, communications, information and timebase groups and wires their signals; the first
 * show reads the protocol and fills the address; accept turns the widgets into a channel record, a
 * time per division and the scope notes. The knob and the seconds box both write
 * m_chart.timePerDiv and m_turn. A parameter picked through the browse dialog is kept in m_browsed
 * until the user types over it, and NewChartRules decides on OK which text is parsed. ApplyToView
 * later copies the stored choices into a new scope.
 */
#include "newchart.h"

#include "capture/channelentry.h"
#include "components/address/addressedit.h"
#include "components/controls/knob.h"
#include "components/controls/numedit.h"
#include "drive/paramnumber.h"
#include "drive/protocol.h"
#include "files/chartrecorderdoc.h"
#include "panels/timebaserules.h"
#include "paramdb/assignchannel.h"
#include "paramdb/dlgselectparameter.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CNewChart::CNewChart(std::function<int()> protocol, std::function<void()> commsSettings, QWidget* parent)
    : QDialog(parent), m_protocol(std::move(protocol)), m_commsSettings(std::move(commsSettings)),
      m_parameter(new QLineEdit(this)), m_browse(new QToolButton(this)),
      m_digital(new QCheckBox(tr("Digital Channel"), this)), m_description(new QLineEdit(this)),
      m_comms(new QPushButton(tr("Settings..."), this)), m_address(new CAddressEdit(this)),
      m_info(new QPlainTextEdit(this)),
      m_timeDiv(new CKnob(CKnob::Kind::MultiTurn, 0, TimebaseRules::kTurnMs, this)),
      m_seconds(new CNumEdit(this))
{
    setWindowTitle(tr("New Scope"));

    m_parameter->setObjectName(QStringLiteral("parameterBox"));
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(tr("Select a parameter"));
    m_digital->setObjectName(QStringLiteral("digitalCheck"));
    m_description->setObjectName(QStringLiteral("descriptionText"));
    m_comms->setObjectName(QStringLiteral("commsButton"));
    m_address->setObjectName(QStringLiteral("addressControl"));
    m_address->setValidateInput(1);
    m_info->setObjectName(QStringLiteral("infoText"));
    // Tab moves focus on instead of putting a tab character into the notes.
    m_info->setTabChangesFocus(true);
    m_timeDiv->setObjectName(QStringLiteral("timeDivKnob"));
    m_timeDiv->setCaption(tr("Time / Div"));
    m_timeDiv->setSingleStep(10);
    m_timeDiv->setPageStep(500);
    m_timeDiv->setFocusPolicy(Qt::StrongFocus);
    m_seconds->setObjectName(QStringLiteral("secondsBox"));
    // Three decimals: the box shows the knob's milliseconds exactly.
    m_seconds->setDecimals(3);
    // The box works in seconds, so the millisecond limits of ChartData are divided by 1000.
    m_seconds->setRange(ChartData::kMinTimePerDiv / 1000.0, ChartData::kMaxTimePerDiv / 1000.0);

    auto* channelGroup = new QGroupBox(tr("Channel 1"), this);
    auto* channelGrid = new QGridLayout(channelGroup);
    auto* parameterLabel = new QLabel(tr("Drive Parameter:"), channelGroup);
    parameterLabel->setBuddy(m_parameter);
    channelGrid->addWidget(parameterLabel, 0, 0);
    auto* parameterRow = new QHBoxLayout;
    parameterRow->addWidget(m_parameter, 1);
    parameterRow->addWidget(m_browse);
    channelGrid->addLayout(parameterRow, 0, 1);
    channelGrid->addWidget(m_digital, 1, 1);
    auto* descriptionLabel = new QLabel(tr("Parameter Description:"), channelGroup);
    descriptionLabel->setBuddy(m_description);
    channelGrid->addWidget(descriptionLabel, 2, 0);
    channelGrid->addWidget(m_description, 2, 1);

    auto* commsGroup = new QGroupBox(tr("Communications"), this);
    auto* commsRow = new QHBoxLayout(commsGroup);
    commsRow->addWidget(m_comms);
    commsRow->addWidget(m_address, 1);

    auto* infoGroup = new QGroupBox(tr("Scope &Information"), this);
    auto* infoLayout = new QVBoxLayout(infoGroup);
    infoLayout->addWidget(m_info);

    auto* timeGroup = new QGroupBox(tr("Timebase"), this);
    auto* timeLayout = new QVBoxLayout(timeGroup);
    timeLayout->addWidget(m_timeDiv, 0, Qt::AlignHCenter);
    timeLayout->addWidget(m_seconds, 0, Qt::AlignHCenter);
    auto* secondsLabel = new QLabel(tr("Seconds / Division"), timeGroup);
    secondsLabel->setBuddy(m_seconds);
    timeLayout->addWidget(secondsLabel, 0, Qt::AlignHCenter);
    // The knob and its box stay together at the top however tall the group grows.
    timeLayout->addStretch(1);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto* ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(new QPushButton(tr("&Cancel"), this), QDialogButtonBox::RejectRole);
    auto* help = new QPushButton(tr("&Help"), this);
    buttons->addButton(help, QDialogButtonBox::HelpRole);

    auto* left = new QVBoxLayout;
    left->addWidget(channelGroup);
    left->addWidget(commsGroup);
    left->addWidget(infoGroup, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(timeGroup);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CNewChart::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewChart::reject);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kTemplate); });
    connect(m_browse, &QToolButton::clicked, this, &CNewChart::OnBrowse);
    connect(m_parameter, &QLineEdit::textEdited, this, &CNewChart::OnParameterEdited);
    connect(m_comms, &QPushButton::clicked, this, &CNewChart::OnCommsSettings);
    connect(m_timeDiv, &CKnob::positionChanged, this, &CNewChart::OnTimeDivKnob);
    connect(m_seconds, &CNumEdit::valueChanged, this, &CNewChart::OnSecondsBox);

    // The turn comes from the default time per division, so ShowTimePerDiv can place the knob
    // within that turn.
    m_turn = TimebaseRules::TimeDivPlace(m_chart.timePerDiv).turn;
    ShowTimePerDiv();
    m_parameter->setFocus();
}

CNewChart::~CNewChart() = default;

// When this returns early, showEvent and accept never run, so the channel, time per division and
// notes keep their defaults for ApplyToView.
int CNewChart::exec()
{
    // A user who hid the dialog gets the new scope at once, as if OK had been pressed.
    if (!m_showAlways && SettingsStore::instance().isDialogHidden(kTemplate)) {
        // Sets result() as well, so it agrees with the returned value.
        setResult(QDialog::Accepted);
        return QDialog::Accepted;
    }
    return QDialog::exec();
}

void CNewChart::showEvent(QShowEvent* event)
{
    // Only the first show reads the protocol and fills the address; a later show keeps what the
    // user typed. Without a protocol callback the id is 0.
    if (!m_opened) {
        m_opened = true;
        m_protocolId = m_protocol ? m_protocol() : 0;
        m_address->setProtocol(m_protocolId);
        ShowAddress(m_channel.nodeAddr);
    }
    QDialog::showEvent(event);
}

void CNewChart::ShowAddress(const QString& address)
{
    QString shown = address;
    // Under TCP/IP the node address "1" means no IP address is set, so the control shows its unset
    // placeholder instead.
    if (m_protocolId == Protocol::TcpIp && address == QStringLiteral("1"))
        shown = m_address->unsetIpText();
    m_address->setAddress(shown);
}

void CNewChart::OnCommsSettings()
{
    if (m_commsSettings)
        m_commsSettings();
    // The protocol is read again after the callback returns, because the settings dialog may have
    // changed it.
    const int before = m_protocolId;
    m_protocolId = m_protocol ? m_protocol() : 0;
    m_address->setProtocol(m_protocolId);
    // An address the user typed stays while the protocol does; a new protocol starts again
    // from the channel's address, since the typed one is of the other protocol's form.
    if (m_protocolId != before)
        ShowAddress(m_channel.nodeAddr);
    else if (ChannelEntry::IsUnsetIpAddress(m_address->address(), m_address->unsetIpText(), m_protocolId))
        ShowAddress(QStringLiteral("1"));
}

void CNewChart::OnBrowse()
{
    CDlgSelectParameter dialog(this);
    // The selection dialog starts from whatever is already in the box.
    dialog.setInitialParameterText(m_parameter->text().trimmed());
    dialog.setProtocolId(m_protocolId);
    // The selection dialog's Help passes on its own topic, not kTemplate.
    connect(&dialog, &CDlgParameterBase::helpRequested, this, &CNewChart::helpRequested);
    dialog.initialise(); // shows the wait cursor while it reads the database
    // The user may pick the drive model the parameter belongs to.
    dialog.targetList()->setEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return;

    m_browsed.plain = dialog.typedText();
    m_browsed.letter = dialog.parameterText();
    m_browsed.letterMenu = dialog.letterFlag();
    m_browsedDescription = dialog.description();
    m_browsedUnits = dialog.units();
    // The drive model row is used by accept as the channel's driveModelRow.
    m_targetRow = dialog.targetRow();
    // The box may show less than was picked. For example, "S1.02.003" shows as "#02.003", but OK
    // reads m_browsed, so the slot is kept. setText does not emit textEdited, so this does not
    // clear the browsed choice.
    m_parameter->setText(NewChartRules::BoxText(m_browsed));
    m_description->setText(m_browsedDescription);
}

void CNewChart::OnParameterEdited()
{
    if (m_browsed.isEmpty())
        return;
    // Typing over a browsed parameter replaces it: OK reads the box from now on, and the
    // browsed description no longer describes it.
    m_browsed = {};
    m_browsedUnits.clear();
    // The description is cleared only while it still holds the browsed text; one the user wrote
    // stays.
    if (m_description->text() == m_browsedDescription)
        m_description->clear();
    m_browsedDescription.clear();
}

void CNewChart::OnTimeDivKnob(int position)
{
    // TimeDivKnobMoved works from the current time, the current turn and the new position, and
    // returns the new turn and milliseconds. This lets the multi-turn knob pass from one turn into
    // the next.
    const TimebaseRules::TimeDiv moved =
        TimebaseRules::TimeDivKnobMoved(m_chart.timePerDiv, m_turn, position);
    m_turn = moved.turn;
    m_chart.timePerDiv = moved.timePerDivMs;
    // The knob stays where it was turned (its bottom stands for the shortest time).
    m_seconds->setValue(m_chart.timePerDiv / 1000.0);
}

void CNewChart::OnSecondsBox(double seconds)
{
    // Rounds to whole milliseconds and clamps to ChartData's limits. For example, 2.5 s gives 2500
    // ms, and 0.0004 s rounds to 0 and is raised to kMinTimePerDiv.
    m_chart.timePerDiv =
        std::clamp(int(std::lround(seconds * 1000.0)), ChartData::kMinTimePerDiv, ChartData::kMaxTimePerDiv);
    // A typed value may lie in another turn than the knob's, so the turn is worked out from the
    // value.
    m_turn = TimebaseRules::TimeDivPlace(m_chart.timePerDiv).turn;
    ShowTimePerDiv();
}

void CNewChart::ShowTimePerDiv()
{
    // TimeDivPlace gives the position within the turn for the stored milliseconds.
    m_timeDiv->setPosition(TimebaseRules::TimeDivPlace(m_chart.timePerDiv).position);
    m_seconds->setValue(m_chart.timePerDiv / 1000.0);
}

void CNewChart::accept()
{
    const bool digital = m_digital->isChecked();
    // InterpretOk uses the browsed parameter when there is one, otherwise the box's text.
    const NewChartRules::Entry entry = NewChartRules::InterpretOk(m_browsed, m_parameter->text());
    // On Empty or Invalid the dialog stays open with focus back on the box, and nothing is stored.
    if (entry.outcome == NewChartRules::Entry::Outcome::Empty) {
        UserPrompt::current().message(tr("Please enter a parameter number."), UserPrompt::Icon::Warning);
        m_parameter->setFocus();
        return;
    }
    if (entry.outcome == NewChartRules::Entry::Outcome::Invalid) {
        UserPrompt::current().message(tr(ParamNumber::kInvalidFormatText), UserPrompt::Icon::Warning);
        m_parameter->setFocus();
        return;
    }
    // A slot read from an "S" text goes into the address control before its address is read below.
    if (entry.slot > 0)
        m_address->setSlot(QString::number(entry.slot));

    m_channel.objectType = 1;
    m_channel.menu = entry.address.menu;
    m_channel.parameter = entry.address.parameter;
    m_channel.bitNumber = entry.address.bit;
    m_channel.arrayIndex = 0;
    m_channel.slot = entry.slot;
    m_channel.driveModelRow = m_targetRow;
    m_channel.paramDesc = m_description->text();
    m_channel.paramUnits = m_browsedUnits;
    m_channel.alphaMenu = entry.letterMenu;
    // A parameter at menu 0, parameter 0 leaves the channel disabled.
    m_channel.enabled = entry.address.menu != 0 || entry.address.parameter != 0;
    // The placeholder of an unset IP address is no address: the channel keeps node "1".
    const QString address = m_address->address().trimmed();
    // An empty or placeholder address leaves m_channel.nodeAddr as it was.
    if (!address.isEmpty() &&
        !ChannelEntry::IsUnsetIpAddress(address, m_address->unsetIpText(), m_protocolId))
        m_channel.nodeAddr = address;
    // These are stored for ApplyToView and the getters, which read them after the dialog has
    // closed.
    m_toDigital = digital;
    m_scopeInfo = m_info->toPlainText();
    QDialog::accept();
}

void CNewChart::ApplyToView(CChartRecorderDoc& doc) const
{
    // Sets the chosen time per division on the scope.
    doc.setTimePerDiv(m_chart.timePerDiv);
    // The scope index of channel 1 of the chosen kind, analog or digital.
    const int index = m_toDigital ? ChannelId::digital(0).scopeIndex() : ChannelId::analog(0).scopeIndex();
    AssignChannel([&doc](ChannelId id) -> const CChannel& { return doc.channel(id); },
                  [&doc, this](ChannelId id) {
                      // assignChannel copies the whole record first; the EditChannel call below
                      // then puts back the fields that copy leaves out.
                      doc.assignChannel(id, m_channel);
                      // What a whole record's copy leaves out: the kind of object, and the
                      // option slot and drive model the parameter was chosen with.
                      doc.EditChannel(id, [this](CChannel& c) {
                          c.objectType = m_channel.objectType;
                          c.arrayIndex = m_channel.arrayIndex;
                          c.slot = m_channel.slot;
                          c.driveModelRow = m_channel.driveModelRow;
                      });
                  },
                  index, true);
    // The notes are written only when they differ from what the scope already holds.
    if (m_scopeInfo != doc.scopeInfo())
        doc.setScopeInfo(m_scopeInfo);
}
