/*
 * Stores an axis's settings and reports each change to the owning graph through changed(). Range
 * reads call ensureAutoscaled() first, so any pending autoscale is applied before a value is
 * returned. The public range setters switch autoscale off and then share setRange. When an X range
 * moves, setRange also marks the graph's autoscale dirty, because an autoscaled Y follows the
 * visible X data.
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
    // A NaN or infinite bound leaves both ends, and the graph, untouched; the public setters have
    // already switched autoscale off by then.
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
    // Any pending autoscale is settled before this axis is fitted once, so a Y fit sees the X
    // range as it now stands.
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
    // The format string is parsed again on every call with the graph's current decimal separator,
    // so a changed separator shows on the next label.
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
