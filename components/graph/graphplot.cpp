/*
 * Holds a trace's points in one of two stores: a PlotData filled by appends, or a PlotRing handed
 * over whole by chartShow and read in place. Only one store is shown at a time. A later append
 * first copies the ring into PlotData, and clearing drops both. Drawing goes through lines(),
 * which rebuilds the polylines only when the shown store's version, the axis maps, the clip, the
 * decimation mode or the graph's break gap has changed.
 */
#include "graph.h"

#include <algorithm>
#include <vector>

CGraphPlot::CGraphPlot(CGraph& graph, int index, qsizetype chartLength, const QColor& color)
    : m_graph(graph), m_index(index), m_data(chartLength), m_color(color)
{
}

bool CGraphPlot::chartAppend(std::span<const double> x, std::span<const double> y)
{
    if (x.size() != y.size())
        return false;
    // Copying the ring in before the first non-empty append lets new points follow its points; an
    // empty append leaves the ring shown.
    if (m_ring && !x.empty())
        takeInRing();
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

bool CGraphPlot::chartShow(std::unique_ptr<PlotRing> ring)
{
    if (!ring || !ring->isBuilt())
        return false;
    m_data.clear();
    // The ring is trimmed to the newest points that fit the chart length before it is shown.
    ring->keepNewest(m_data.capacity());
    m_ring = std::move(ring);
    m_graph.dataChanged();
    return true;
}

void CGraphPlot::takeInRing()
{
    // Moving the ring out first leaves m_ring null, so pointCount and later appends use m_data;
    // the ring is freed on return.
    const std::unique_ptr<PlotRing> ring = std::move(m_ring);
    m_data.clear();
    constexpr qsizetype kChunk = 4096;
    std::vector<double> x(kChunk), y(kChunk);
    // Points are copied in chunks of 4096: a ring of 10000 points goes over as 4096, 4096 and then
    // 1808.
    for (qsizetype i = 0; i < ring->size(); i += kChunk) {
        const qsizetype n = std::min(kChunk, ring->size() - i);
        for (qsizetype k = 0; k < n; ++k) {
            x[k] = ring->x(i + k);
            y[k] = ring->y(i + k);
        }
        m_data.append(std::span(x).first(n), std::span(y).first(n));
    }
}

void CGraphPlot::setChartLength(qsizetype length)
{
    m_data.setCapacity(length);
    if (m_ring)
        m_ring->keepNewest(length);
}

void CGraphPlot::dropPoints()
{
    m_ring.reset();
    m_data.clear();
}

void CGraphPlot::clearData()
{
    dropPoints();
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
    // The cache's initial version of all ones makes the first call build the lines.
    const quint64 version = m_ring ? m_ring->version() : m_data.version();
    const double gap = m_graph.breakGap();
    if (d.version != version || !same(d.xMap, xMap) || !same(d.yMap, yMap) || d.clip != clip ||
        d.mode != mode || d.breakGap != gap) {
        visitPoints(
            [&](const auto& points) { BuildPlotPolylines(points, xMap, yMap, clip, mode, d.lines, gap); });
        d.breakGap = gap;
        d.version = version;
        d.xMap = xMap;
        d.yMap = yMap;
        d.clip = clip;
        d.mode = mode;
    }
    return d.lines;
}
