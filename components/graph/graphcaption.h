#pragma once

#include <QColor>
#include <QString>

class CGraph;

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
