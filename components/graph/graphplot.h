#pragma once

#include "decimate.h"
#include "plotdata.h"
#include "plotring.h"

#include <QColor>

#include <memory>
#include <span>
#include <utility>

class CGraph;

// One trace of a graph, reached by its 1-based index.
class CGraphPlot
{
public:
    int index() const { return m_index; }

    // Appends points after those held; the oldest scroll out beyond the chart length.
    // Returns false, appending nothing, when x and y differ in length.
    bool chartAppend(std::span<const double> x, std::span<const double> y);
    // The same from a 2 x n block laid out row by row: n X values (ms), then n Y values.
    bool chartAppend(std::span<const double> block);
    // Shows the points of a built ring in place of those held, without copying them; the
    // oldest beyond the chart length are left out. An append later copies them in first.
    // False, showing nothing new, when the ring is not built.
    bool chartShow(std::unique_ptr<PlotRing> ring);
    void clearData();

    // The points appended; empty while a ring is shown.
    const PlotData& data() const { return m_data; }
    const PlotRing* ring() const { return m_ring.get(); }
    qsizetype pointCount() const { return m_ring ? m_ring->size() : m_data.size(); }
    // The i-th point shown, oldest first, whichever store holds it.
    double x(qsizetype i) const { return m_ring ? m_ring->x(i) : m_data.x(i); }
    double y(qsizetype i) const { return m_ring ? m_ring->y(i) : m_data.y(i); }
    // f(points) with the store that holds the points shown: a PlotData or a PlotRing.
    template <typename F> decltype(auto) visitPoints(F&& f) const
    {
        return m_ring ? f(std::as_const(*m_ring)) : f(m_data);
    }

    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // Used when rendering with line styles, for monochrome printing.
    Qt::PenStyle lineStyle() const { return m_lineStyle; }
    void setLineStyle(Qt::PenStyle style);

private:
    friend class CGraph;
    CGraphPlot(CGraph& graph, int index, qsizetype chartLength, const QColor& color);

    // Moves a shown ring's points into m_data, so that appends can follow them.
    void takeInRing();
    void dropPoints();
    void setChartLength(qsizetype length);

    CGraph& m_graph;
    int m_index;
    PlotData m_data;
    std::unique_ptr<PlotRing> m_ring;
    bool m_visible = true;
    QColor m_color;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;

    // The last line drawn and what it was drawn from: a repaint that changes neither data nor
    // view (a cursor dragged, a window uncovered) draws it again without walking the data.
    struct DrawnLine
    {
        quint64 version = ~quint64(0);
        AxisMap xMap, yMap;
        QRectF clip;
        Decimation mode = Decimation::MinMaxPerColumn;
        double breakGap = 0.0;
        PlotPolylines lines;
    };
    mutable DrawnLine m_drawn;
    const PlotPolylines& lines(const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                               Decimation mode) const;
};
