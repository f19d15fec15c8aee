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
#include <QVariant>

#include <algorithm>

namespace {

// The decimal entry box's class, created the way the program creates its components.
constexpr const char* kDecTextClassId = "{C2055063-9AC1-45FA-8B0C-D4FAD5DED974}";
constexpr qint64 kDefaultBufferMax = 2000000;
constexpr int kBufferUnit = 10000;

const QString kSettings = QStringLiteral("Settings");
const QString kBufferKey = QStringLiteral("ChannelBufferMaxSize");

} // namespace

CPanelTimebase::CPanelTimebase(PanelHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("timebasePanel"));
    setPalette(PanelLook::Palette(palette()));
    setAutoFillBackground(true);

    // Time and rate.
    auto* timeGroup = new QGroupBox(this);
    m_timeGroup = timeGroup;
    auto* time = new QGridLayout(timeGroup);
    m_timeDivKnob = new CKnob(CKnob::Kind::MultiTurn, 0, TimebaseRules::kTurnMs, timeGroup);
    m_timeDivKnob->setObjectName(QStringLiteral("timeDivKnob"));
    m_timeDivKnob->setCaption(QStringLiteral("Time / Div"));
    m_timeDivKnob->setSingleStep(10);
    m_timeDivKnob->setPageStep(500);
    m_timeDivBox = decimalBox("timeDivBox");
    m_rateKnob = new CKnob(CKnob::Kind::Stop, 0, int(TimebaseRules::kSampleRates.size()) - 1, timeGroup);
    m_rateKnob->setObjectName(QStringLiteral("rateKnob"));
    m_rateKnob->setCaption(QStringLiteral("Sampling Rate"));
    m_rateList = new QComboBox(timeGroup);
    m_rateList->setObjectName(QStringLiteral("rateList"));
    for (const int rate : TimebaseRules::kSampleRates)
        m_rateList->addItem(QString::number(rate), rate);
    time->addWidget(m_timeDivKnob, 0, 0, 1, 2);
    time->addWidget(m_rateKnob, 0, 2, 1, 2);
    time->addWidget(PanelLook::Caption(QStringLiteral("Seconds / Division"), timeGroup), 1, 0, 1, 2,
                    Qt::AlignHCenter);
    time->addWidget(m_rateList, 1, 2);
    time->addWidget(PanelLook::Caption(QStringLiteral("ms"), timeGroup), 1, 3);
    if (m_timeDivBox)
        time->addWidget(m_timeDivBox, 2, 0, 1, 2, Qt::AlignHCenter);

    // The Y axis.
    auto* yGroup = new QGroupBox(this);
    m_yGroup = yGroup;
    auto* y = new QGridLayout(yGroup);
    m_autoscale = new CStateButton(QStringLiteral("Autoscale Y"), yGroup);
    m_autoscale->setObjectName(QStringLiteral("autoscaleButton"));
    m_yMax = decimalBox("yMaxBox");
    m_yMin = decimalBox("yMinBox");
    y->addWidget(m_autoscale, 0, 0, 1, 2);
    y->addWidget(PanelLook::Caption(QStringLiteral("Y Axis Max:"), yGroup), 1, 0);
    y->addWidget(PanelLook::Caption(QStringLiteral("Y Axis Min:"), yGroup), 2, 0);
    if (m_yMax && m_yMin) {
        y->addWidget(m_yMax, 1, 1);
        y->addWidget(m_yMin, 2, 1);
    }
    y->setRowStretch(3, 1);

    // The data buffer.
    auto* buffer = new QGroupBox(QStringLiteral("Data Buffer"), this);
    auto* b = new QGridLayout(buffer);
    m_bufferSlide = new CSlide(buffer);
    m_bufferSlide->setObjectName(QStringLiteral("bufferSlide"));
    m_bufferSlide->setCaption(QStringLiteral("Max. samples (*10,000)"));
    m_bufferSlide->setRange(1, 1000);
    m_bufferBox = new QLineEdit(buffer);
    m_bufferBox->setObjectName(QStringLiteral("bufferBox"));
    m_bufferBox->setReadOnly(true);
    PanelLook::FrameOnBlack(m_bufferBox);
    m_estimate = new QLabel(buffer);
    m_estimate->setObjectName(QStringLiteral("estimate"));
    b->addWidget(m_bufferSlide, 0, 0, 1, 2);
    b->addWidget(PanelLook::Caption(QStringLiteral("Max buffer size:"), buffer), 1, 0);
    b->addWidget(m_bufferBox, 1, 1);
    b->addWidget(PanelLook::Caption(QStringLiteral("Estimated time:"), buffer), 2, 0);
    b->addWidget(m_estimate, 2, 1);

    m_groups = new QBoxLayout(QBoxLayout::TopToBottom);
    m_groups->addWidget(timeGroup);
    m_groups->addWidget(yGroup);
    auto* column = new QVBoxLayout(this);
    column->addLayout(m_groups);
    column->addWidget(buffer);
    column->addStretch(1);

    connect(m_timeDivKnob, &CKnob::positionChanged, this, &CPanelTimebase::onTimeDivKnob);
    connect(m_rateKnob, &CKnob::positionChanged, this, &CPanelTimebase::onRateKnob);
    connect(m_rateList, &QComboBox::currentIndexChanged, this, &CPanelTimebase::onRateList);
    connect(m_autoscale, &CStateButton::toggled, this, &CPanelTimebase::onAutoscale);
    connect(m_bufferSlide, &CSlide::valueChanged, this, &CPanelTimebase::onBufferSlide);
    // The boxes are driven late-bound, as created; their Change signal reaches a slot each.
    const auto onChange = [this](QWidget* box, const char* slot) {
        if (!box)
            return;
        const QMetaMethod change = box->metaObject()->method(box->metaObject()->indexOfSignal("Change()"));
        connect(box, change, this, metaObject()->method(metaObject()->indexOfSlot(slot)));
    };
    onChange(m_timeDivBox, "onTimeDivBox()");
    onChange(m_yMax, "onYMaxBox()");
    onChange(m_yMin, "onYMinBox()");

    const qint64 maxSize = SettingsStore::instance().readInt(kSettings, kBufferKey, kDefaultBufferMax);
    m_bufferSlide->setValue(int(maxSize / kBufferUnit));
    m_bufferBox->setText(QString::number(maxSize));
    Refresh();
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
    box->setFixedWidth(box->sizeHint().width());
    return box;
}

void CPanelTimebase::setBox(QWidget* box, int value)
{
    if (box)
        box->setProperty("Value", value);
}

int CPanelTimebase::boxValue(const QWidget* box) const
{
    return box ? box->property("Value").toInt() : 0;
}

void CPanelTimebase::Refresh()
{
    CChartRecorderDoc* doc = m_host.activeDocument();
    if (!doc)
        return;
    const ChartData& chart = doc->chartData();
    const QScopedValueRollback guard(m_guard, true);
    const int t = chart.timePerDiv;
    m_turn = t / TimebaseRules::kTurnMs;
    m_timeDivKnob->setPosition(t % TimebaseRules::kTurnMs);
    if (m_timeDivBox) {
        m_timeDivBox->setProperty("DecimalPlaces", 2);
        m_timeDivBox->setProperty("MaxValue", 6000);
        setBox(m_timeDivBox, t / 10);
    }
    const int index = TimebaseRules::RateIndex(chart.sampleRate);
    m_rateKnob->setPosition(index);
    m_rateList->setCurrentIndex(index);
    m_autoscale->setOn(chart.autoscaleY);
    for (QWidget* box : {m_yMax, m_yMin}) {
        if (!box)
            continue;
        box->setProperty("DecimalPlaces", 2);
        box->setProperty("Enabled", !chart.autoscaleY);
    }
    setBox(m_yMax, chart.yAxisMax * 100);
    setBox(m_yMin, chart.yAxisMin * 100);
    showEstimate();
}

void CPanelTimebase::OnRunState(RunState state)
{
    const bool stopped = state == RunState::Stopped;
    m_rateKnob->setEnabled(stopped);
    m_rateList->setEnabled(stopped);
}

void CPanelTimebase::applyTimePerDiv(int timePerDivMs)
{
    if (CChartRecorderDoc* doc = m_host.activeDocument())
        doc->EditChartData([timePerDivMs](ChartData& c) { c.timePerDiv = timePerDivMs; });
}

void CPanelTimebase::onTimeDivKnob(int position)
{
    const CChartRecorderDoc* doc = m_host.activeDocument();
    if (m_guard || !doc)
        return;
    const TimebaseRules::TimeDiv moved =
        TimebaseRules::TimeDivKnobMoved(doc->chartData().timePerDiv, m_turn, position);
    m_turn = moved.turn;
    {
        const QScopedValueRollback guard(m_guard, true);
        setBox(m_timeDivBox, moved.timePerDivMs / 10);
    }
    applyTimePerDiv(moved.timePerDivMs);
}

void CPanelTimebase::onTimeDivBox()
{
    if (m_guard)
        return;
    const int t = boxValue(m_timeDivBox) * 10;
    m_turn = t / TimebaseRules::kTurnMs;
    {
        const QScopedValueRollback guard(m_guard, true);
        m_timeDivKnob->setPosition(t % TimebaseRules::kTurnMs);
    }
    applyTimePerDiv(t);
}

void CPanelTimebase::onRateKnob(int index)
{
    CChartRecorderDoc* doc = m_host.activeDocument();
    if (m_guard || !doc || index < 0 || index >= int(TimebaseRules::kSampleRates.size()))
        return;
    const int rate = TimebaseRules::kSampleRates[std::size_t(index)];
    doc->EditChartData([rate](ChartData& c) { c.sampleRate = rate; });
    {
        const QScopedValueRollback guard(m_guard, true);
        m_rateList->setCurrentIndex(index);
    }
    showEstimate();
}

void CPanelTimebase::onRateList(int index)
{
    if (m_guard || index < 0)
        return;
    {
        const QScopedValueRollback guard(m_guard, true);
        m_rateKnob->setPosition(index);
    }
    onRateKnob(index);
}

void CPanelTimebase::onAutoscale(bool on)
{
    CChartRecorderDoc* doc = m_host.activeDocument();
    if (m_guard || !doc)
        return;
    // Switched off, the view keeps the range it shows, and the boxes take it.
    doc->EditChartData([on](ChartData& c) { c.autoscaleY = on; });
    const QScopedValueRollback guard(m_guard, true);
    setBox(m_yMax, doc->chartData().yAxisMax * 100);
    setBox(m_yMin, doc->chartData().yAxisMin * 100);
    for (QWidget* box : {m_yMax, m_yMin})
        if (box)
            box->setProperty("Enabled", !on);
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
    CChartRecorderDoc* doc = m_host.activeDocument();
    if (m_guard || !doc || doc->chartData().autoscaleY)
        return;
    const int max = boxValue(m_yMax);
    const int min = boxValue(m_yMin);
    if (min >= max) {
        UserPrompt::current().message(QStringLiteral("Y-Axis maximum value is less than minimum."),
                                      UserPrompt::Icon::Warning);
        return;
    }
    doc->EditChartData([maximum, max, min](ChartData& c) {
        if (maximum)
            c.yAxisMax = max / 100;
        else
            c.yAxisMin = min / 100;
    });
}

void CPanelTimebase::onBufferSlide(int value)
{
    const qint64 maxSize = qint64(value) * kBufferUnit;
    m_bufferBox->setText(QString::number(maxSize));
    SettingsStore::instance().writeInt(kSettings, kBufferKey, int(maxSize));
    showEstimate();
}

void CPanelTimebase::showEstimate()
{
    const int index = std::max(0, m_rateList->currentIndex());
    m_estimate->setText(TimebaseRules::EstimateText(qint64(m_bufferSlide->value()) * kBufferUnit,
                                                    TimebaseRules::kSampleRates[std::size_t(index)]));
}

void CPanelTimebase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CPanelTimebase::arrange()
{
    // Narrow: the Y axis group under the time and rate group; wide: beside it.
    const bool wide = width() >= 2 * m_timeGroup->sizeHint().width() + 10;
    if (wide == m_wide)
        return;
    m_wide = wide;
    m_groups->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
