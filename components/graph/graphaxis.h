#pragma once

#include <QColor>
#include <QString>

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
