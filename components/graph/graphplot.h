#pragma once

#include "decimate.h"
#include "plotdata.h"

#include <QColor>

#include <span>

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
    void clearData();

    const PlotData& data() const { return m_data; }
    qsizetype pointCount() const { return m_data.size(); }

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

    CGraph& m_graph;
    int m_index;
    PlotData m_data;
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
        PlotPolylines lines;
    };
    mutable DrawnLine m_drawn;
    const PlotPolylines& lines(const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                               Decimation mode) const;
};
