#include "graph.h"

CGraphPlot::CGraphPlot(CGraph& graph, int index, qsizetype chartLength, const QColor& color)
    : m_graph(graph), m_index(index), m_data(chartLength), m_color(color)
{
}

bool CGraphPlot::chartAppend(std::span<const double> x, std::span<const double> y)
{
    if (!m_data.append(x, y))
        return false;
    if (!x.empty())
        m_graph.dataChanged();
    return true;
}

bool CGraphPlot::chartAppend(std::span<const double> block)
{
    if (block.size() % 2 != 0)
        return false;
    const size_t n = block.size() / 2;
    return chartAppend(block.first(n), block.subspan(n));
}

void CGraphPlot::clearData()
{
    m_data.clear();
    m_graph.dataChanged();
}

void CGraphPlot::setVisible(bool visible)
{
    m_visible = visible;
    m_graph.dataChanged();
}

void CGraphPlot::setColor(const QColor& color)
{
    m_color = color;
    m_graph.changed();
}

void CGraphPlot::setLineStyle(Qt::PenStyle style)
{
    m_lineStyle = style;
    m_graph.changed();
}

const PlotPolylines& CGraphPlot::lines(const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                                       Decimation mode) const
{
    auto same = [](const AxisMap& a, const AxisMap& b) {
        return a.v0 == b.v0 && a.v1 == b.v1 && a.p0 == b.p0 && a.p1 == b.p1;
    };
    DrawnLine& d = m_drawn;
    if (d.version != m_data.version() || !same(d.xMap, xMap) || !same(d.yMap, yMap) || d.clip != clip ||
        d.mode != mode) {
        BuildPlotPolylines(m_data, xMap, yMap, clip, mode, d.lines);
        d.version = m_data.version();
        d.xMap = xMap;
        d.yMap = yMap;
        d.clip = clip;
        d.mode = mode;
    }
    return d.lines;
}
