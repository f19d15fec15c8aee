/*
 * setX and setY go through setPosition, which keeps the old coordinate for a non-finite value yet
 * still calls changed() for a redraw.
 */
#include "graph.h"

#include <cmath>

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
    // Each coordinate is checked on its own, so setPosition(NaN, 3) moves only Y.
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
