/*
 * Declares a crosshair cursor that only CGraph can construct; its setters notify that graph, and
 * its position is kept in axis units.
 */
#pragma once

#include <QColor>
#include <QString>

class CGraph;

// A crosshair cursor, reached by name ("Cursor-1") or 1-based index, placed in axis units.
class CGraphCursor
{
public:
    int index() const { return m_index; }
    // The name is built from the index on each call, so cursor 2 is named "Cursor-2".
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
