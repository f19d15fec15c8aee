/*
 * Builds the timebase panel's controls and keeps them in step with the active scope: each control
 * handler sends one edit to the scope through edit(), then rewrites its own controls from what the
 * scope holds, while m_guard makes those writes go unreported as new edits. The time/div knob
 * spans one turn at a time, and m_turn remembers which turn so TimebaseRules can turn a knob
 * position into milliseconds and back. The decimal boxes come from ComponentFactory and are driven
 * by named properties and late-bound signals; any of them may be null, so every use checks. The
 * buffer slider is application-wide, kept in SettingsStore rather than in the scope.
 */
#include "paneltimebase.h"

#include "panelhost.h"
#include "panellook.h"
#include "timebaserules.h"

#include "components/controls/knob.h"
#include "components/controls/slide.h"
#include "components/controls/statebutton.h"
#include "files/chartrecorderdoc.h"
#include "platform/componentfactory.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QVariant>

#include <algorithm>

namespace {

// The decimal entry box's class, created the way the program creates its components.
constexpr const char* kDecTextClassId = "{C2055063-9AC1-45FA-8B0C-D4FAD5DED974}";
// Maximum buffer, in samples, used while the setting has never been written.
constexpr qint64 kDefaultBufferMax = 2000000;
// The slider counts in units of this many samples: position 200 stands for 2,000,000 samples.
constexpr int kBufferUnit = 10000;

const QString kSettings = QStringLiteral("Settings");
const QString kBufferKey = QStringLiteral("ChannelBufferMaxSize");

} // namespace

CPanelTimebase::CPanelTimebase(PanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("timebasePanel"));
    setPalette(PanelLook::Palette(palette()));
    setAutoFillBackground(true);

    // The time and Y groups share this layout so arrange() can flip its direction; the buffer
    // group always stays underneath.
    m_groups = new QBoxLayout(QBoxLayout::TopToBottom);
    m_groups->addWidget(buildTimeGroup());
    m_groups->addWidget(buildYGroup());
    QGroupBox* buffer = buildBufferGroup();
    auto* column = new QVBoxLayout(this);
    column->addLayout(m_groups);
    column->addWidget(buffer);
    column->addStretch(1);
    connectControls();

    // The stored size sets the slider in whole units (the default 2,000,000 gives position 200);
    // the box is written after it, so it shows the stored number even when that is not a whole
    // multiple of the unit.
    const qint64 maxSize = SettingsStore::instance().readInt(kSettings, kBufferKey, kDefaultBufferMax);
    m_bufferSlide->setValue(int(maxSize / kBufferUnit));
    m_bufferBox->setText(QString::number(maxSize));
    // Filled last, once every control exists and is connected; Refresh writes under m_guard, so
    // nothing here becomes an edit.
    Refresh();
}

QGroupBox* CPanelTimebase::buildTimeGroup()
{
    auto* timeGroup = new QGroupBox(this);
    m_timeGroup = timeGroup;
    auto* time = new QGridLayout(timeGroup);
    // The knob covers one turn, 0..kTurnMs milliseconds; m_turn supplies which turn it is in.
    m_timeDivKnob = new CKnob(CKnob::Kind::MultiTurn, 0, TimebaseRules::kTurnMs, timeGroup);
    m_timeDivKnob->setObjectName(QStringLiteral("timeDivKnob"));
    m_timeDivKnob->setCaption(QStringLiteral("Time / Div"));
    m_timeDivKnob->setSingleStep(10);
    // A click moves 10 ms, a page 500 ms.
    m_timeDivKnob->setPageStep(500);
    m_timeDivBox = decimalBox("timeDivBox");
    if (m_timeDivBox) {
        // Hundredths of a second: 0.01 .. 60.00 s, a spin step is the knob's 10 ms.
        m_timeDivBox->setProperty("MaxValue", ChartData::kMaxTimePerDiv / 10);
        m_timeDivBox->setProperty("MinValue", ChartData::kMinTimePerDiv / 10);
        m_timeDivBox->setProperty("SpinchangeValue", 1);
    }
    m_timeDivRefusal = new QLabel(timeGroup);
    m_timeDivRefusal->setObjectName(QStringLiteral("timeDivRefusal"));
    m_timeDivRefusal->setWordWrap(true);
    QPalette warning = m_timeDivRefusal->palette();
    warning.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    m_timeDivRefusal->setPalette(warning);
    // Stays hidden until showTimeDivRefusal gets non-empty text.
    m_timeDivRefusal->hide();
    // One stop per table rate, so a knob position, a list index and an index into kSampleRates are
    // the same number.
    m_rateKnob = new CKnob(CKnob::Kind::Stop, 0, int(TimebaseRules::kSampleRates.size()) - 1, timeGroup);
    m_rateKnob->setObjectName(QStringLiteral("rateKnob"));
    m_rateKnob->setCaption(QStringLiteral("Sampling Rate"));
    m_rateList = new QComboBox(timeGroup);
    m_rateList->setObjectName(QStringLiteral("rateList"));
    QStringList rates;
    for (const int rate : TimebaseRules::kSampleRates) {
        // Each entry carries its rate as item data, in the table's order.
        m_rateList->addItem(QString::number(rate), rate);
        rates << QString::number(rate);
    }
    // The knob's positions are named by the rates they stand for.
    m_rateKnob->setPositionCaptions(rates);
    QLabel* timeDivCaption = PanelLook::Caption(QStringLiteral("Seconds / Division"), timeGroup);
    timeDivCaption->setBuddy(m_timeDivBox);
    time->addWidget(m_timeDivKnob, 0, 0, 1, 2);
    time->addWidget(m_rateKnob, 0, 2, 1, 2);
    // Without a box the caption row is still laid out, below an empty cell.
    if (m_timeDivBox)
        time->addWidget(m_timeDivBox, 1, 0, 1, 2, Qt::AlignHCenter);
    time->addWidget(m_rateList, 1, 2);
    time->addWidget(PanelLook::Caption(QStringLiteral("ms"), timeGroup), 1, 3);
    time->addWidget(timeDivCaption, 2, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
    time->addWidget(m_timeDivRefusal, 3, 0, 1, 4);
    return timeGroup;
}

QGroupBox* CPanelTimebase::buildYGroup()
{
    auto* yGroup = new QGroupBox(this);
    m_yGroup = yGroup;
    auto* y = new QGridLayout(yGroup);
    m_autoscale = new CStateButton(QStringLiteral("Autoscale Y"), yGroup);
    m_autoscale->setObjectName(QStringLiteral("autoscaleButton"));
    m_yMax = decimalBox("yMaxBox");
    m_yMin = decimalBox("yMinBox");
    // The scope keeps whole numbers: a spin step of a hundredth would never stick.
    for (QWidget* box : {m_yMax, m_yMin})
        if (box)
            box->setProperty("SpinchangeValue", 100);
    y->addWidget(m_autoscale, 0, 0, 1, 2);
    y->addWidget(PanelLook::Caption(QStringLiteral("Y Axis Max:"), yGroup), 1, 0);
    y->addWidget(PanelLook::Caption(QStringLiteral("Y Axis Min:"), yGroup), 2, 0);
    // The Y boxes are placed only if both were created.
    if (m_yMax && m_yMin) {
        y->addWidget(m_yMax, 1, 1);
        y->addWidget(m_yMin, 2, 1);
    }
    // The spare row takes any extra height, keeping the rows above at the top.
    y->setRowStretch(3, 1);
    return yGroup;
}

QGroupBox* CPanelTimebase::buildBufferGroup()
{
    auto* buffer = new QGroupBox(QStringLiteral("Data Buffer"), this);
    auto* b = new QGridLayout(buffer);
    m_bufferSlide = new CSlide(buffer);
    m_bufferSlide->setObjectName(QStringLiteral("bufferSlide"));
    m_bufferSlide->setCaption(QStringLiteral("Max. samples (*10,000)"));
    // 1..1000 units, so 10,000 to 10,000,000 samples.
    m_bufferSlide->setRange(1, 1000);
    m_bufferBox = new QLineEdit(buffer);
    m_bufferBox->setObjectName(QStringLiteral("bufferBox"));
    // Only the slider sets this box.
    m_bufferBox->setReadOnly(true);
    PanelLook::FrameOnBlack(m_bufferBox);
    m_estimate = new QLabel(buffer);
    m_estimate->setObjectName(QStringLiteral("estimate"));
    b->addWidget(m_bufferSlide, 0, 0, 1, 2);
    b->addWidget(PanelLook::Caption(QStringLiteral("Max buffer size:"), buffer), 1, 0);
    b->addWidget(m_bufferBox, 1, 1);
    b->addWidget(PanelLook::Caption(QStringLiteral("Estimated time:"), buffer), 2, 0);
    b->addWidget(m_estimate, 2, 1);
    return buffer;
}

void CPanelTimebase::connectControls()
{
    connect(m_timeDivKnob, &CKnob::positionChanged, this, &CPanelTimebase::onTimeDivKnob);
    connect(m_rateKnob, &CKnob::positionChanged, this, &CPanelTimebase::onRateKnob);
    connect(m_rateList, &QComboBox::currentIndexChanged, this, &CPanelTimebase::onRateList);
    connect(m_autoscale, &CStateButton::toggled, this, &CPanelTimebase::onAutoscale);
    connect(m_bufferSlide, &CSlide::valueChanged, this, &CPanelTimebase::onBufferSlide);
    // The boxes are driven late-bound, as created. An entry counts once it is taken (Enter,
    // leaving the box, a spin step), never in the middle of typing.
    const auto onSignal = [this](QWidget* box, const char* signal, const char* slot) {
        // A missing box gets no connections, so its handlers never run.
        if (!box)
            return;
        // indexOfSignal wants the normalized signature; an unknown name gives -1, an invalid
        // method, and connect then makes no connection.
        const QMetaMethod from = box->metaObject()->method(box->metaObject()->indexOfSignal(signal));
        connect(box, from, this, metaObject()->method(metaObject()->indexOfSlot(slot)));
    };
    onSignal(m_timeDivBox, "Commit()", "onTimeDivBox()");
    onSignal(m_timeDivBox, "InvalidEntry()", "onTimeDivInvalid()");
    onSignal(m_yMax, "Commit()", "onYMaxBox()");
    onSignal(m_yMin, "Commit()", "onYMinBox()");
    onSignal(m_yMax, "InvalidEntry()", "onYInvalid()");
    onSignal(m_yMin, "InvalidEntry()", "onYInvalid()");
}

QWidget* CPanelTimebase::decimalBox(const char* name)
{
    auto* box =
        qobject_cast<QWidget*>(ComponentFactory::createControl(QString::fromLatin1(kDecTextClassId), this));
    if (!box)
        return nullptr;
    box->setObjectName(QLatin1String(name));
    box->setProperty("DecimalPlaces", 2);
    box->setProperty("Alignment", 1);
    // Black and white, as the panel's other boxes.
    box->setProperty("BackColor", QColor(Qt::black));
    box->setProperty("ForeColor", QColor(Qt::white));
    // Fixed at its preferred width, so the grid does not stretch it.
    box->setFixedWidth(box->sizeHint().width());
    return box;
}

void CPanelTimebase::setBox(QWidget* box, int value)
{
    // "Value" is an integer in the box's smallest step: with two decimal places, 150 shows as
    // 1.50.
    if (box)
        box->setProperty("Value", value);
}

int CPanelTimebase::boxValue(const QWidget* box) const
{
    // A missing box reads as 0.
    return box ? box->property("Value").toInt() : 0;
}

CChartRecorderDoc* CPanelTimebase::document()
{
    // The host is asked each time rather than a pointer being kept; its answer goes through the
    // follower, and the scope returned is the one used.
    return m_follower.follow(m_host.activeDocument());
}

void CPanelTimebase::onScopeChanged()
{
    // A Refresh in the middle of the panel's own edit would reset the time/div knob from the
    // scope, while applyTimeDivKnob leaves the knob where it was turned.
    if (!m_editing)
        Refresh();
}

template <typename Command> auto CPanelTimebase::edit(CChartRecorderDoc& doc, Command&& command)
{
    // Restored to its earlier value on leaving, so m_editing is set exactly while the command
    // runs.
    const QScopedValueRollback editing(m_editing, true);
    // The command's own result is returned, so callers can read its refusal or applied().
    return command(doc);
}

void CPanelTimebase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for refills the controls; one from the window system, such as a
    // restore, leaves them as they are.
    if (!event->spontaneous())
        Refresh();
}

void CPanelTimebase::Refresh()
{
    CChartRecorderDoc* doc = document();
    // With no scope the controls keep what they last showed.
    if (!doc)
        return;
    showTimePerDiv(*doc);
    // Any earlier refusal is cleared.
    showTimeDivRefusal(QString());
    showRate(*doc);
    showYAxis(*doc);
}

void CPanelTimebase::showTimePerDiv(const CChartRecorderDoc& doc)
{
    // Writing the knob and box emits their signals; the handlers return while m_guard is set.
    const QScopedValueRollback guard(m_guard, true);
    const int t = doc.chartData().timePerDiv;
    // TimeDivPlace splits the time into a turn and a position within it; the turn is kept so the
    // next knob move is read within it.
    const TimebaseRules::KnobPlace place = TimebaseRules::TimeDivPlace(t);
    m_turn = place.turn;
    m_timeDivKnob->setPosition(place.position);
    // Milliseconds to hundredths of a second: 1500 ms gives 150, shown as 1.50.
    setBox(m_timeDivBox, t / 10);
}

void CPanelTimebase::showRate(const CChartRecorderDoc& doc)
{
    const QScopedValueRollback guard(m_guard, true);
    // The scope's rate becomes its table index, shared by knob and list.
    const int index = TimebaseRules::RateIndex(doc.chartData().sampleRate);
    m_rateKnob->setPosition(index);
    m_rateList->setCurrentIndex(index);
    // The estimate reads the list's index, so it must come after setCurrentIndex.
    showEstimate();
}

void CPanelTimebase::showYAxis(const CChartRecorderDoc& doc)
{
    const QScopedValueRollback guard(m_guard, true);
    const ChartData& chart = doc.chartData();
    m_autoscale->setOn(chart.autoscaleY);
    for (QWidget* box : {m_yMax, m_yMin})
        if (box)
            box->setProperty("Enabled", !chart.autoscaleY);
    // YBoxValue gives the box's integer for the axis value; onYBox reads it back divided by 100.
    setBox(m_yMax, TimebaseRules::YBoxValue(chart.yAxisMax));
    setBox(m_yMin, TimebaseRules::YBoxValue(chart.yAxisMin));
}

void CPanelTimebase::showTimeDivRefusal(const QString& refusal)
{
    m_timeDivRefusal->setText(refusal);
    // Empty text hides the label, so an empty string clears a refusal.
    m_timeDivRefusal->setVisible(!refusal.isEmpty());
}

void CPanelTimebase::OnRunState(RunState state)
{
    // Every state but Stopped disables both rate controls.
    const bool stopped = state == RunState::Stopped;
    m_rateKnob->setEnabled(stopped);
    m_rateList->setEnabled(stopped);
}

void CPanelTimebase::onTimeDivKnob(int position)
{
    CChartRecorderDoc* doc = document();
    if (m_guard || !doc)
        return;
    // From the scope's current time, the remembered turn and the new position, the rules work out
    // which turn the knob is now in and the time it stands for.
    const TimebaseRules::TimeDiv moved =
        TimebaseRules::TimeDivKnobMoved(doc->chartData().timePerDiv, m_turn, position);
    applyTimeDivKnob(*doc, moved.turn, moved.timePerDivMs);
}

void CPanelTimebase::SetTimeDivKnob(int position)
{
    CChartRecorderDoc* doc = document();
    if (!doc)
        return;
    // Keeps the current turn: unlike a user's move, the rules get no current time to work from.
    const TimebaseRules::TimeDiv set = TimebaseRules::TimeDivKnobSet(m_turn, position);
    {
        const QScopedValueRollback guard(m_guard, true);
        // The knob is clamped to its range for display, under the guard so it reports nothing; the
        // rules above got the position unclamped.
        m_timeDivKnob->setPosition(std::clamp(position, 0, TimebaseRules::kTurnMs));
    }
    applyTimeDivKnob(*doc, set.turn, set.timePerDivMs);
}

void CPanelTimebase::applyTimeDivKnob(CChartRecorderDoc& doc, int turn, int timePerDivMs)
{
    // The turn is taken even if the scope refuses the time.
    m_turn = turn;
    const auto result = edit(doc, [&](CChartRecorderDoc& d) { return d.setTimePerDiv(timePerDivMs); });
    // On success the refusal is empty, which clears the label.
    showTimeDivRefusal(result.refusal);
    // The knob stays where it was turned (its bottom stands for the shortest time).
    const QScopedValueRollback guard(m_guard, true);
    // The box shows what the scope holds, which after a refusal is the previous time.
    setBox(m_timeDivBox, doc.chartData().timePerDiv / 10);
}

void CPanelTimebase::onTimeDivBox()
{
    CChartRecorderDoc* doc = document();
    if (m_guard || !doc)
        return;
    // Hundredths back to milliseconds: 150 gives 1500.
    const int t = boxValue(m_timeDivBox) * 10;
    const auto result = edit(*doc, [t](CChartRecorderDoc& d) { return d.setTimePerDiv(t); });
    showTimeDivRefusal(result.refusal);
    // Knob and box are rewritten from the scope whether the time was taken or refused.
    showTimePerDiv(*doc);
}

void CPanelTimebase::onTimeDivInvalid()
{
    CChartRecorderDoc* doc = document();
    if (m_guard || !doc)
        return;
    // The box holds 0.01 .. 60.00; whatever else was typed is the scope's refusal too.
    showTimeDivRefusal(CChartRecorderDoc::kTimePerDivText);
    // What was typed is replaced with the scope's time.
    showTimePerDiv(*doc);
}

void CPanelTimebase::onRateKnob(int index)
{
    CChartRecorderDoc* doc = document();
    // An index outside the table, such as -1, is ignored.
    if (m_guard || !doc || index < 0 || index >= int(TimebaseRules::kSampleRates.size()))
        return;
    const int rate = TimebaseRules::kSampleRates[std::size_t(index)];
    const auto result = edit(*doc, [rate](CChartRecorderDoc& d) { return d.setSampleRate(rate); });
    // The controls show the scope's rate, the previous one after a refusal, before the warning
    // appears.
    showRate(*doc);
    if (!result.applied())
        UserPrompt::current().message(result.refusal, UserPrompt::Icon::Warning);
}

void CPanelTimebase::SetRateKnob(int index)
{
    if (index < 0 || index >= int(TimebaseRules::kSampleRates.size()))
        return;
    {
        const QScopedValueRollback guard(m_guard, true);
        // The knob moves under the guard so its report is dropped; the rate is then applied once
        // below, after the guard has been released.
        m_rateKnob->setPosition(index);
    }
    onRateKnob(index);
}

void CPanelTimebase::onRateList(int index)
{
    // An index of -1 comes from a list with nothing selected.
    if (m_guard || index < 0)
        return;
    onRateKnob(index);
}

void CPanelTimebase::onAutoscale(bool on)
{
    CChartRecorderDoc* doc = document();
    if (m_guard || !doc)
        return;
    // Switched off, the view keeps the range it shows, and the boxes take it.
    edit(*doc, [on](CChartRecorderDoc& d) { d.setAutoscale(on); });
    // Re-enables or locks the boxes and refills them from the scope.
    showYAxis(*doc);
}

void CPanelTimebase::onYMaxBox()
{
    onYBox(true);
}

void CPanelTimebase::onYMinBox()
{
    onYBox(false);
}

void CPanelTimebase::onYBox(bool maximum)
{
    CChartRecorderDoc* doc = document();
    if (m_guard || !doc)
        return;
    // With autoscale on, a commit changes nothing, but the box is still rewritten below.
    if (!doc->chartData().autoscaleY) {
        // The box holds hundredths: 1234 gives 12.34.
        const double value = boxValue(maximum ? m_yMax : m_yMin) / 100.0;
        const auto result = edit(*doc, [&](CChartRecorderDoc& d) {
            return maximum ? d.setYMaximum(value) : d.setYMinimum(value);
        });
        if (!result.applied())
            UserPrompt::current().message(result.refusal, UserPrompt::Icon::Warning);
    }
    // Refused or kept as a whole number: the box shows what the scope holds.
    showYAxis(*doc);
}

void CPanelTimebase::onYInvalid()
{
    // A rejected entry is replaced with the scope's value.
    if (CChartRecorderDoc* doc = document(); doc && !m_guard)
        showYAxis(*doc);
}

void CPanelTimebase::onBufferSlide(int value)
{
    // Slider 250 gives 2,500,000 samples.
    const qint64 maxSize = qint64(value) * kBufferUnit;
    m_bufferBox->setText(QString::number(maxSize));
    // Written at once; the largest value, 10,000,000, fits an int.
    SettingsStore::instance().writeInt(kSettings, kBufferKey, int(maxSize));
    showEstimate();
}

void CPanelTimebase::showEstimate()
{
    // With nothing selected the index is -1, and the first rate is used instead.
    const int index = std::max(0, m_rateList->currentIndex());
    m_estimate->setText(TimebaseRules::EstimateText(qint64(m_bufferSlide->value()) * kBufferUnit,
                                                    TimebaseRules::kSampleRates[std::size_t(index)]));
}

void CPanelTimebase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Arranged after the base class, so width() is the new one.
    arrange();
}

void CPanelTimebase::arrange()
{
    // Narrow: the Y axis group under the time and rate group; wide: beside it.
    const bool wide = width() >= 2 * m_timeGroup->sizeHint().width() + 10;
    // The direction changes only when the width crosses the threshold.
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_groups->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
