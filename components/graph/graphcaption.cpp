/*
 * Each setter stores its value and asks the owning graph to redraw through changed(), even when
 * the value is unchanged.
 */
#include "graph.h"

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
