/*
 * Implements the four kinds of item a graph owns: axes, plots, cursors and captions. None of them
 * draws itself. Each setter stores a value and tells the owning graph, through changed() for
 * appearance and through dataChanged() when points or their visibility change. Axis range reads
 * settle pending autoscaling first, and the manual range setters turn autoscale off before the
 * shared setRange. A plot's points are held in a PlotData sized by the chart length given at
 * construction.
 */
#include "graph.h"

#include "axisscale.h"

#include <cmath>

CGraphAxis::CGraphAxis(CGraph& graph, const QString& name, bool vertical)
    : m_graph(graph), m_name(name), m_vertical(vertical)
{
}

double CGraphAxis::minimum() const
{
    m_graph.ensureAutoscaled();
    return m_min;
}

double CGraphAxis::maximum() const
{
    m_graph.ensureAutoscaled();
    return m_max;
}

void CGraphAxis::setMinimum(double value)
{
    m_autoScale = false;
    setRange(value, m_max);
}

void CGraphAxis::setMaximum(double value)
{
    m_autoScale = false;
    setRange(m_min, value);
}

void CGraphAxis::setMinMax(double minimum, double maximum)
{
    m_autoScale = false;
    setRange(minimum, maximum);
}

void CGraphAxis::setRange(double minimum, double maximum)
{
    // Non-finite bounds leave the range and the graph untouched; the public setters have already
    // turned autoscale off by then.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    m_min = minimum;
    m_max = maximum;
    // Y autoscale follows the visible X range.
    if (!m_vertical)
        m_graph.m_autoscaleDirty = true;
    m_graph.changed();
}

void CGraphAxis::setAutoScale(bool on)
{
    m_autoScale = on;
    m_graph.m_autoscaleDirty = true;
    m_graph.changed();
}

void CGraphAxis::autoScaleNow()
{
    // Pending autoscaling is settled before the one-off fit, so a Y fit sees the X range as it now
    // stands.
    m_graph.ensureAutoscaled();
    m_graph.autoscale(*this);
    // A new X range moves the data an autoscaled Y follows.
    if (!m_vertical)
        m_graph.m_autoscaleDirty = true;
    m_graph.changed();
}

void CGraphAxis::setCaption(const QString& caption)
{
    m_caption = caption;
    m_graph.changed();
}

void CGraphAxis::setLabelFormat(const QString& format)
{
    m_labelFormat = format;
    m_graph.changed();
}

QString CGraphAxis::labelText(double value) const
{
    const QString separator = m_graph.decimalSeparator();
    return FormatAxisLabel(value, ParseLabelFormat(m_labelFormat, separator), separator);
}

void CGraphAxis::setMajorTickSpacing(double spacing)
{
    m_tickSpacing = spacing;
    m_graph.changed();
}

void CGraphAxis::setGridVisible(bool visible)
{
    m_gridVisible = visible;
    m_graph.changed();
}

void CGraphAxis::setGridColor(const QColor& color)
{
    m_gridColor = color;
    m_graph.changed();
}

void CGraphAxis::setColor(const QColor& color)
{
    m_color = color;
    m_graph.changed();
}

CGraphPlot::CGraphPlot(CGraph& graph, int index, qsizetype chartLength, const QColor& color)
    : m_graph(graph), m_index(index), m_data(chartLength), m_color(color)
{
}

bool CGraphPlot::chartAppend(std::span<const double> x, std::span<const double> y)
{
    // When m_data.append refuses the points, false is returned and the graph is not notified.
    if (!m_data.append(x, y))
        return false;
    // An empty append returns true without a change notice, so no redraw follows.
    if (!x.empty())
        m_graph.dataChanged();
    return true;
}

bool CGraphPlot::chartAppend(std::span<const double> block)
{
    if (block.size() % 2 != 0)
        return false;
    // A 6-value block gives n = 3: values 0..2 are X and 3..5 are Y. An odd size is refused before
    // anything is appended.
    const size_t n = block.size() / 2;
    return chartAppend(block.first(n), block.subspan(n));
}

void CGraphPlot::clearData()
{
    m_data.clear();
    // The graph is notified even when there were no points to clear.
    m_graph.dataChanged();
}

void CGraphPlot::setVisible(bool visible)
{
    m_visible = visible;
    // Visibility goes through dataChanged rather than changed, because the set of points shown
    // changes with it.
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

CGraphCursor::CGraphCursor(CGraph& graph, int index, const QColor& color)
    : m_graph(graph), m_index(index), m_color(color)
{
}

void CGraphCursor::setX(double x)
{
    setPosition(x, m_y);
}

void CGraphCursor::setY(double y)
{
    setPosition(m_x, y);
}

void CGraphCursor::setPosition(double x, double y)
{
    // Each coordinate is checked on its own, so setPosition(NaN, 3) moves only Y; changed() is
    // sent either way.
    if (std::isfinite(x))
        m_x = x;
    if (std::isfinite(y))
        m_y = y;
    m_graph.changed();
}

void CGraphCursor::setColor(const QColor& color)
{
    m_color = color;
    m_graph.changed();
}

void CGraphCursor::setVisible(bool visible)
{
    m_visible = visible;
    m_graph.changed();
}

CGraphCaption::CGraphCaption(CGraph& graph, int index) : m_graph(graph), m_index(index) {}

void CGraphCaption::setText(const QString& text)
{
    m_text = text;
    m_graph.changed();
}

void CGraphCaption::setColor(const QColor& color)
{
    m_color = color;
    m_graph.changed();
}

void CGraphCaption::setVisible(bool visible)
{
    m_visible = visible;
    m_graph.changed();
}
