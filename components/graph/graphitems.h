#pragma once

#include "plotdata.h"

#include <QColor>
#include <QString>

#include <span>

class CGraph;

// One axis of a graph, reached by name ("XAxis", "YAxis-1"). The range may be set with
// minimum above maximum for a moment (callers set the two one after the other); drawing
// uses the ordered pair.
class CGraphAxis
{
public:
    QString name() const { return m_name; }
    bool isVertical() const { return m_vertical; }

    double minimum() const;
    double maximum() const;
    // Setting a range by hand (or by pan or zoom) switches autoscale off.
    void setMinimum(double value);
    void setMaximum(double value);
    void setMinMax(double minimum, double maximum);

    // While on, X follows the whole of the data and Y the data in the visible X range.
    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool on);
    // Fits the range to the data once, leaving the autoscale setting as it is.
    void autoScaleNow();

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString labelFormat() const { return m_labelFormat; }
    void setLabelFormat(const QString& format);
    QString labelText(double value) const;

    // Axis units between major ticks; 0 or less picks a step by itself.
    double majorTickSpacing() const { return m_tickSpacing; }
    void setMajorTickSpacing(double spacing);

    bool gridVisible() const { return m_gridVisible; }
    void setGridVisible(bool visible);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color);
    // Axis line, ticks, labels and caption.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

private:
    friend class CGraph;
    CGraphAxis(CGraph& graph, const QString& name, bool vertical);
    void setRange(double minimum, double maximum); // without touching autoscale

    CGraph& m_graph;
    QString m_name;
    bool m_vertical;
    double m_min = 0.0;
    double m_max = 10.0;
    bool m_autoScale = false;
    QString m_caption;
    QString m_labelFormat;
    double m_tickSpacing = 0.0;
    bool m_gridVisible = true;
    QColor m_gridColor{0, 0x60, 0};
    QColor m_color{Qt::black};
};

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
};

// A crosshair cursor, reached by name ("Cursor-1") or 1-based index, placed in axis units.
class CGraphCursor
{
public:
    int index() const { return m_index; }
    QString name() const { return QStringLiteral("Cursor-%1").arg(m_index); }

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);

private:
    friend class CGraph;
    CGraphCursor(CGraph& graph, int index, const QColor& color);

    CGraph& m_graph;
    int m_index;
    double m_x = 0.0;
    double m_y = 0.0;
    QColor m_color;
    bool m_visible = false;
};

// A line of text over the plot area, reached by 1-based index; visible captions stack
// from the top left in index order.
class CGraphCaption
{
public:
    int index() const { return m_index; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);

private:
    friend class CGraph;
    CGraphCaption(CGraph& graph, int index);

    CGraph& m_graph;
    int m_index;
    QString m_text;
    QColor m_color{Qt::white};
    bool m_visible = false;
};
