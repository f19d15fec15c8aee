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
