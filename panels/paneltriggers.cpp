/*
 * Keeps a working copy of the active scope's run modes in m_modes: Refresh copies it from the
 * scope and writes every control under m_filling, and each user change goes through edit(), which
 * alters m_modes and hands the whole copy to the scope with ApplyRunModes. m_applying makes the
 * panel ignore the scope's announcement of that apply, so the controls are not refilled while one
 * of them is being changed. The two source lists hold a "None Selected" entry plus one entry per
 * enabled channel, keyed by the channel's scope index; OnChannelChanged adds or removes single
 * entries as channels are switched, and removing the chosen entry sets that source back to 0.
 */
#include "paneltriggers.h"

#include "panelhost.h"
#include "panellook.h"
#include "triggerrules.h"

#include "components/controls/knob.h"
#include "components/controls/numedit.h"
#include "components/controls/switch.h"
#include "files/chartrecorderdoc.h"
#include "platform/userprompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

const QString kInvalidTime = QStringLiteral("Invalid time entered.\nPlease enter a correct value.");
const QString kNoneSelected = QStringLiteral("None Selected");

// A trigger level reaches far beyond any drive value; the box only needs some bound.
constexpr double kLevelLimit = 1e9;

} // namespace

template <typename Edit> void CPanelTriggers::edit(Edit&& change)
{
    // Filling the controls emits the same signals as the user; those changes are dropped here.
    if (m_filling)
        return;
    change(m_modes);
    // The whole copy is applied, even when only one field changed.
    apply();
}

CPanelTriggers::CPanelTriggers(PanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("triggersPanel"));
    setWindowTitle(QStringLiteral("Triggers"));
    setPalette(PanelLook::Palette(palette()));
    setAutoFillBackground(true);
    buildControls();
    Refresh();
    // The enabled state starts from the scope's current run state.
    if (const CChartRecorderDoc* doc = document())
        OnRunState(doc->runState());
}

CPanelTriggers::~CPanelTriggers()
{
    // The controls go after this object: a box committing as it loses the focus on the way
    // must not reach it.
    for (CNumEdit* box : {m_startTime, m_stopDuration, m_startValue, m_stopValue, m_preTrigger})
        box->setInvalidEntryHandler([](const QString&) {});
    // Every child's connections to this object are cut, so no signal reaches it during
    // destruction.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void CPanelTriggers::buildControls()
{
    createControls();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(6);
    QGroupBox* start = buildGroup(QStringLiteral("Start"), "startGroup", m_startMode, m_startTime,
                                  m_startSource, m_startValue, m_startEdge);
    // buildGroup always gives its box a QGridLayout; the pre-trigger row goes under the group's
    // last row.
    auto* startGrid = static_cast<QGridLayout*>(start->layout());
    const int preRow = startGrid->rowCount();
    startGrid->addWidget(PanelLook::Caption(QStringLiteral("Pre-trigger (s):"), start), preRow, 0);
    startGrid->addWidget(m_preTrigger, preRow, 1, Qt::AlignLeft);
    layout->addWidget(start);
    layout->addWidget(buildGroup(QStringLiteral("Stop"), "stopGroup", m_stopMode, m_stopDuration,
                                 m_stopSource, m_stopValue, m_stopEdge));
    // The trigger mode switch sits below both groups.
    layout->addWidget(m_triggerMode, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Connected only after every control has been built and placed.
    connectControls();
}

void CPanelTriggers::createControls()
{
    const auto knob = [this](const char* name, const QStringList& captions) {
        auto* k = new CKnob(this);
        k->setObjectName(QString::fromLatin1(name));
        k->setPositionCaptions(captions);
        return k;
    };
    const auto timeBox = [this](const char* name, int maxHours) {
        auto* b = new CNumEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setTextColour(Qt::white);
        b->setBackgroundColour(Qt::black);
        b->setMode(CNumEdit::Mode::Time);
        b->setMaxHours(maxHours);
        // Wide enough for "00:00:00" plus a 14-pixel margin.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 14);
        // Only time boxes warn about a bad entry; the value boxes get no handler.
        b->setInvalidEntryHandler([this](const QString&) { showInvalidTime(); });
        return b;
    };
    const auto valueBox = [this](const char* name) {
        auto* b = new CNumEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setTextColour(Qt::white);
        b->setBackgroundColour(Qt::black);
        b->setDecimals(3);
        b->setNegativeAllowed(true);
        // Levels may be anywhere within ±1e9.
        b->setRange(-kLevelLimit, kLevelLimit);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("-000000.000")) + 14);
        return b;
    };
    const auto sourceBox = [this](const char* name) {
        auto* list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(name));
        // As wide as its longest entry, so the panel stays narrow.
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return list;
    };
    const auto edgeSwitch = [this](const char* name) {
        auto* s = new CSwitch(QStringLiteral("Rising"), QStringLiteral("Falling"), this);
        s->setObjectName(QString::fromLatin1(name));
        s->setOrientation(Qt::Horizontal);
        return s;
    };

    m_startMode = knob("startModeKnob", {QStringLiteral("Continuous"), QStringLiteral("Start on:"),
                                         QStringLiteral("Start at time:")});
    m_startTime = timeBox("startTimeBox", 23); // a time of day
    m_startSource = sourceBox("startSource");
    m_startValue = valueBox("startValueBox");
    m_startEdge = edgeSwitch("startEdgeSwitch");
    m_stopMode = knob("stopModeKnob", {QStringLiteral("Don't stop"), QStringLiteral("Stop on:"),
                                       QStringLiteral("Stop after duration:")});
    // A duration may run past a day.
    m_stopDuration = timeBox("stopDurationBox", 99);
    m_stopSource = sourceBox("stopSource");
    m_stopValue = valueBox("stopValueBox");
    m_stopEdge = edgeSwitch("stopEdgeSwitch");
    m_preTrigger = new CNumEdit(this);
    m_preTrigger->setObjectName(QStringLiteral("preTriggerBox"));
    m_preTrigger->setTextColour(Qt::white);
    m_preTrigger->setBackgroundColour(Qt::black);
    m_preTrigger->setDecimals(3);
    // The range stays 0..0 until fillControls sets it from the engine's limit.
    m_preTrigger->setRange(0, 0);
    m_preTrigger->setFixedWidth(m_preTrigger->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000")) +
                                14);
    m_triggerMode = new CSwitch(QStringLiteral("Single shot"), QStringLiteral("Auto reset"), this);
    m_triggerMode->setObjectName(QStringLiteral("triggerModeSwitch"));
    m_triggerMode->setOrientation(Qt::Horizontal);
}

// Each group: its mode knob, then the time, the source, the level and the edge.
QGroupBox* CPanelTriggers::buildGroup(const QString& title, const char* name, CKnob* mode, CNumEdit* time,
                                      QComboBox* source, CNumEdit* value, CSwitch* edge)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(mode, row++, 0, 1, 2, Qt::AlignHCenter);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(time);
    timeRow->addWidget(PanelLook::Caption(QStringLiteral("(hh:mm:ss)"), box));
    timeRow->addStretch(1);
    grid->addLayout(timeRow, row++, 0, 1, 2);
    grid->addWidget(PanelLook::Caption(QStringLiteral("Trigger Source:"), box), row, 0);
    grid->addWidget(source, row++, 1, Qt::AlignLeft);
    grid->addWidget(PanelLook::Caption(QStringLiteral("Value:"), box), row, 0);
    grid->addWidget(value, row++, 1, Qt::AlignLeft);
    grid->addWidget(edge, row++, 0, 1, 2, Qt::AlignHCenter);
    return box;
}

void CPanelTriggers::connectControls()
{
    connect(m_startMode, &CKnob::positionChanged, this,
            [this](int v) { edit([&](RunModes& m) { m.runMode = v; }); });
    connect(m_stopMode, &CKnob::positionChanged, this,
            [this](int v) { edit([&](RunModes& m) { m.stopMode = v; }); });
    connect(m_startEdge, &CSwitch::toggled, this,
            [this](bool on) { edit([&](RunModes& m) { m.startEdgeType = on ? 1 : 0; }); });
    connect(m_stopEdge, &CSwitch::toggled, this,
            [this](bool on) { edit([&](RunModes& m) { m.stopEdgeType = on ? 1 : 0; }); });
    connect(m_triggerMode, &CSwitch::toggled, this,
            [this](bool on) { edit([&](RunModes& m) { m.triggerMode = on ? 1 : 0; }); });
    connect(m_startValue, &CNumEdit::valueChanged, this,
            [this](double v) { edit([&](RunModes& m) { m.startValue = v; }); });
    connect(m_stopValue, &CNumEdit::valueChanged, this,
            [this](double v) { edit([&](RunModes& m) { m.stopValue = v; }); });
    connect(m_preTrigger, &CNumEdit::valueChanged, this, [this](double seconds) {
        // Seconds to whole milliseconds, rounded: 1.2345 s gives 1235.
        edit([&](RunModes& m) { m.preTriggerMs = static_cast<std::int32_t>(std::lround(seconds * 1000.0)); });
    });
    connect(m_startTime, &CNumEdit::valueChanged, this, &CPanelTriggers::onStartTime);
    connect(m_stopDuration, &CNumEdit::valueChanged, this, &CPanelTriggers::onStopDuration);
    // activated: only the user's choice, never the panel's own selecting.
    connect(m_startSource, &QComboBox::activated, this, [this](int i) { onSourceChosen(Source::Start, i); });
    connect(m_stopSource, &QComboBox::activated, this, [this](int i) { onSourceChosen(Source::Stop, i); });
}

CChartRecorderDoc* CPanelTriggers::document()
{
    return m_follower.follow(m_host.activeDocument());
}

void CPanelTriggers::onScopeChanged()
{
    // The announcement of the panel's own apply is ignored.
    if (!m_applying)
        Refresh();
}

void CPanelTriggers::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Refresh();
}

void CPanelTriggers::Refresh()
{
    // Without a scope, m_modes keeps its previous contents and the lists hold only "None
    // Selected".
    if (const CChartRecorderDoc* doc = document())
        m_modes = doc->runModes();
    // The previous flag is saved, so a nested Refresh does not clear it early.
    const bool was = std::exchange(m_filling, true);
    // The lists are rebuilt before fillControls selects entries in them.
    rebuildSources();
    fillControls();
    m_filling = was;
}

void CPanelTriggers::fillControls()
{
    m_startMode->setPosition(m_modes.runMode);
    m_stopMode->setPosition(m_modes.stopMode);
    // The start time is stored as text, while the box works in fractions of a day.
    m_startTime->setValue(TriggerRules::StartTimeFraction(m_modes.startTime));
    m_stopDuration->setValue(TriggerRules::StopDurationFraction(m_modes.stopAfterTime));
    m_startEdge->setOn(m_modes.startEdgeType == 1);
    m_stopEdge->setOn(m_modes.stopEdgeType == 1);
    m_triggerMode->setOn(m_modes.triggerMode == 1);
    for (Source which : {Source::Start, Source::Stop}) {
        QComboBox* list = sourceList(which);
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        // A source that is not listed leaves the list's selection as it is.
        if (const std::optional<int> entry = TriggerRules::SourceEntryFor(texts, sourceField(which)))
            list->setCurrentIndex(*entry);
    }
    m_startValue->setValue(m_modes.startValue);
    m_stopValue->setValue(m_modes.stopValue);
    const CChartRecorderDoc* doc = document();
    // The engine's limit is in milliseconds and the box in seconds; it is set before the value, so
    // the value is held against the current limit.
    m_preTrigger->setRange(0, doc ? doc->engine().preTriggerLimitMs() / 1000.0 : 0.0);
    // 1500 ms shows as 1.5 s.
    m_preTrigger->setValue(m_modes.preTriggerMs / 1000.0);
}

void CPanelTriggers::rebuildSources()
{
    for (QComboBox* list : {m_startSource, m_stopSource}) {
        // Clearing and selecting here can emit currentIndexChanged, but only activated is
        // connected.
        list->clear();
        // Item data kNoSource marks the entry at index 0.
        list->addItem(kNoneSelected, TriggerRules::kNoSource);
        list->setCurrentIndex(0);
    }
    const CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    // Only enabled channels are listed; where each one goes is left to SourceInsertPlace.
    for (ChannelId id : ChannelId::all())
        if (doc->channel(id).enabled) {
            addSource(m_startSource, id, m_modes.startTrigChannel);
            addSource(m_stopSource, id, m_modes.stopTrigChannel);
        }
}

void CPanelTriggers::addSource(QComboBox* list, ChannelId id, std::int32_t storedSource)
{
    QList<int> itemData;
    for (int i = 0; i < list->count(); ++i)
        itemData << list->itemData(i).toInt();
    // With no place given, the channel is not added.
    const std::optional<int> place = TriggerRules::SourceInsertPlace(itemData, id.scopeIndex());
    if (!place)
        return;
    list->insertItem(*place, TriggerRules::SourceText(id.scopeIndex()), id.scopeIndex());
    // A source's stored value is its place among the twelve channels plus one.
    if (storedSource == id.scopeIndex() + 1)
        list->setCurrentIndex(*place);
}

void CPanelTriggers::removeSource(Source which, ChannelId id)
{
    QComboBox* list = sourceList(which);
    // Entries are found by their scope index.
    const int at = list->findData(id.scopeIndex());
    if (at < 0)
        return;
    const bool selected = list->currentIndex() == at;
    // "None Selected" is chosen first, so the entry being removed is not the current one.
    if (selected)
        list->setCurrentIndex(0);
    list->removeItem(at);
    if (selected)
        edit([&](RunModes&) { sourceField(which) = 0; });
}

void CPanelTriggers::OnChannelChanged(ChannelId id, bool enabled)
{
    if (enabled) {
        // A newly enabled channel is added, selected at once if it is the stored source.
        addSource(m_startSource, id, m_modes.startTrigChannel);
        addSource(m_stopSource, id, m_modes.stopTrigChannel);
        return;
    }
    removeSource(Source::Start, id);
    removeSource(Source::Stop, id);
}

void CPanelTriggers::OnRunState(RunState state)
{
    // Other states leave the controls as they are.
    if (state != RunState::Stopped && state != RunState::Running)
        return;
    const bool open = state == RunState::Stopped;
    // The stop mode, stop source, stop duration, stop edge and trigger mode controls are not in
    // this list, so they stay usable while running.
    for (QWidget* w : std::initializer_list<QWidget*>{m_startMode, m_startSource, m_startTime, m_startEdge,
                                                      m_startValue, m_stopValue, m_preTrigger})
        w->setEnabled(open);
}

void CPanelTriggers::onSourceChosen(Source which, int position)
{
    // The stored value comes from the chosen entry's position and text.
    const std::int32_t value = TriggerRules::SourceValueOf(position, sourceList(which)->itemText(position));
    edit([&](RunModes&) { sourceField(which) = value; });
}

void CPanelTriggers::onStartTime(double dayFraction)
{
    // Stored as text.
    edit([&](RunModes& m) { m.startTime = TriggerRules::StartTimeText(dayFraction); });
}

void CPanelTriggers::onStopDuration(double dayFraction)
{
    // Stored as seconds.
    edit([&](RunModes& m) { m.stopAfterTime = TriggerRules::StopDurationSeconds(dayFraction); });
}

void CPanelTriggers::showInvalidTime()
{
    UserPrompt::current().message(kInvalidTime, UserPrompt::Icon::Warning);
}

void CPanelTriggers::apply()
{
    if (CChartRecorderDoc* doc = document()) {
        // Held over the apply, so onScopeChanged skips the refill it announces.
        const QScopedValueRollback applying(m_applying, true);
        doc->ApplyRunModes(m_modes);
    }
}

QComboBox* CPanelTriggers::sourceList(Source which) const
{
    // Anything but Start selects the stop list.
    return which == Source::Start ? m_startSource : m_stopSource;
}

std::int32_t& CPanelTriggers::sourceField(Source which)
{
    return which == Source::Start ? m_modes.startTrigChannel : m_modes.stopTrigChannel;
}
