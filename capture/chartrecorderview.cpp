#include "chartrecorderview.h"

#include "comms/comms.h"
#include "components/graph/graph.h"
#include "platform/locale.h"

#include <QVBoxLayout>

#include <algorithm>

CChartRecorderView::CChartRecorderView(std::unique_ptr<CComms> comms, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_engine(std::make_unique<RecordingEngine>(std::move(comms), clock)),
      m_analog(new CGraph(this)), m_digital(new CGraph(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_analog, 3);
    layout->addWidget(m_digital, 1);
    m_analog->setObjectName(QStringLiteral("analogGraph"));
    m_digital->setObjectName(QStringLiteral("digitalGraph"));

    RecordingEngine* e = m_engine.get();
    connect(e, &RecordingEngine::displayReset, this, &CChartRecorderView::onDisplayReset);
    connect(e, &RecordingEngine::plotAppend, this, &CChartRecorderView::onPlotAppend);
    connect(e, &RecordingEngine::xRangeChanged, this, &CChartRecorderView::onXRange);
    connect(e, &RecordingEngine::captionsChanged, this, &CChartRecorderView::onCaptions);
    connect(e, &RecordingEngine::plotVisibilityChanged, this, &CChartRecorderView::onPlotVisibility);
    connect(e, &RecordingEngine::statusTextChanged, this, &CChartRecorderView::onStatus);
    connect(e, &RecordingEngine::recordingStopped, this, [this] {
        Replot(false);
        onCaptions(false, {}, 0);
        onCaptions(true, {}, 0);
        if (m_engine->chartData().autoscaleY)
            m_analog->yAxis().autoScaleNow();
    });
    SetUpGraphs();
}

CChartRecorderView::~CChartRecorderView()
{
    // The engine stops a running recording while the graphs still exist.
    m_engine.reset();
}

QColor CChartRecorderView::ToColor(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void CChartRecorderView::SetUpGraphs()
{
    const ChartData& chart = m_engine->chartData();
    const QString separator = DecimalSeparator();
    for (CGraph* g : {m_analog, m_digital}) {
        const bool digital = g == m_digital;
        g->setPlotCount(digital ? RecordingEngine::kDigitalCount : RecordingEngine::kAnalogCount);
        g->setCaptionCount(digital ? RecordingEngine::kDigitalCount : RecordingEngine::kAnalogCount);
        g->setCursorCount(2);
        g->setDecimalSeparator(separator);
        g->setPlotAreaColor(ToColor(chart.backColour));
        g->xAxis().setLabelFormat(QStringLiteral("*1E-3"));
        g->xAxis().setMinMax(0, chart.xSpanMs());
        for (CGraphAxis* axis : {&g->xAxis(), &g->yAxis()}) {
            axis->setGridVisible(chart.showGrid);
            axis->setGridColor(ToColor(chart.gridColour));
        }
        g->cursor(1)->setColor(ToColor(chart.cursor1Colour));
        g->cursor(2)->setColor(ToColor(chart.cursor2Colour));
    }
    m_digital->yAxis().setMinMax(0, 7);
    if (chart.autoscaleY)
        m_analog->yAxis().setAutoScale(true);
    else
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
    m_analog->yAxis().setCaption(chart.yAxisLabel);
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i) {
        CChannel& c = m_engine->channel(i);
        c.SetDefaultColour(i < RecordingEngine::kAnalogCount ? i : i - RecordingEngine::kAnalogCount);
        CGraphPlot* plot = graphOf(i).plot(plotOf(i));
        plot->setColor(ToColor(c.colour));
        plot->setVisible(c.enabled);
    }
}

void CChartRecorderView::Replot(bool fromFile)
{
    std::uint32_t longest = 0;
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i)
        longest = std::max(longest, m_engine->channel(i).heldCount());
    for (CGraph* g : {m_analog, m_digital}) {
        g->setChartLength(std::max<qsizetype>(g->chartLength(), longest));
        g->clearData();
    }
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i) {
        const CChannel& c = m_engine->channel(i);
        CGraphPlot* plot = graphOf(i).plot(plotOf(i));
        plot->setColor(ToColor(c.colour));
        plot->setVisible(c.enabled);
        if (!c.enabled)
            continue;
        const TraceBlock block = c.TakeAll(!fromFile);
        if (block.count > 0)
            plot->chartAppend(block.data);
    }
}

void CChartRecorderView::setBaseTitle(const QString& title)
{
    m_baseTitle = title;
    onStatus(m_engine->statusText());
}

void CChartRecorderView::onDisplayReset(int chartLength)
{
    const ChartData& chart = m_engine->chartData();
    for (CGraph* g : {m_analog, m_digital}) {
        g->clearData();
        g->setChartLength(chartLength);
        g->xAxis().setMinMax(0, chart.xSpanMs());
    }
    if (chart.autoscaleY)
        m_analog->yAxis().setAutoScale(true);
    else
        m_analog->yAxis().setMinMax(chart.yAxisMin, chart.yAxisMax);
    m_digital->yAxis().setMinMax(0, 7);
    for (int i = 0; i < RecordingEngine::kChannelCount; ++i) {
        const CChannel& c = m_engine->channel(i);
        CGraphPlot* plot = graphOf(i).plot(plotOf(i));
        plot->setColor(ToColor(c.colour));
        plot->setVisible(c.enabled);
    }
}

void CChartRecorderView::onPlotAppend(int index12, const TraceBlock& block)
{
    graphOf(index12).plot(plotOf(index12))->chartAppend(block.data);
}

void CChartRecorderView::onXRange(double minMs, double maxMs)
{
    m_analog->xAxis().setMinMax(minMs, maxMs);
    m_digital->xAxis().setMinMax(minMs, maxMs);
}

void CChartRecorderView::onCaptions(bool digital, const QStringList& texts, std::uint32_t colour)
{
    CGraph& g = digital ? *m_digital : *m_analog;
    for (int i = 1; i <= g.captionCount(); ++i) {
        CGraphCaption* caption = g.caption(i);
        if (i <= texts.size()) {
            caption->setText(texts[i - 1]);
            caption->setColor(ToColor(colour));
            caption->setVisible(true);
        } else {
            caption->setVisible(false);
        }
    }
}

void CChartRecorderView::onPlotVisibility(int index12, bool visible, std::uint32_t colour, bool cleared)
{
    CGraphPlot* plot = graphOf(index12).plot(plotOf(index12));
    if (cleared)
        plot->clearData();
    plot->setColor(ToColor(colour));
    plot->setVisible(visible);
}

void CChartRecorderView::onStatus(const QString& status)
{
    setWindowTitle(TitleWithStatus(m_baseTitle, status));
}
