#pragma once

#include "decimate.h"
#include "graphaxis.h"
#include "graphcaption.h"
#include "graphcursor.h"
#include "graphplot.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// How render() paints the graph onto another device (printer, PDF, SVG, image).
struct GraphRenderOptions
{
    // Paper form of a dark chart: the page and plot area white, the colours of grid, traces,
    // cursors and captions inverted (exclusive or with 0xFFFFFF), axes and labels black.
    bool invertColours = false;
    // Each trace in its plot's line style, for printers without colour.
    bool lineStyles = false;
    // Trace pen width in painter units; 0 draws one device pixel wide.
    double traceWidth = 0.0;
    // Paint the area around the plot area; off leaves it to the caller.
    bool fillBackground = true;
    Decimation decimation = Decimation::MinMaxPerColumn;
};

// The graph widget: axes, plots, cursors and captions of a chart recorder trace display,
// with chart append, track modes for cursor drag, pan and zoom, and pointer events.
class CGraph : public QWidget
{
    Q_OBJECT

public:
    // What a left-button drag on the plot area does.
    enum class TrackMode
    {
        PlotAreaEvents = 1, // nothing; pointer events only
        DragCursor = 2,
        Pan = 3,
        ZoomRect = 6,
    };

    explicit CGraph(QWidget* parent = nullptr);
    ~CGraph() override;

    // "XAxis" or "YAxis-1"; nullptr for any other name.
    CGraphAxis* axis(const QString& name);
    CGraphAxis& xAxis() { return *m_xAxis; }
    CGraphAxis& yAxis() { return *m_yAxis; }
    const CGraphAxis& xAxis() const { return *m_xAxis; }
    const CGraphAxis& yAxis() const { return *m_yAxis; }

    int plotCount() const { return int(m_plots.size()); }
    void setPlotCount(int count);
    // 1-based; nullptr outside 1..plotCount().
    CGraphPlot* plot(int index);
    const CGraphPlot* plot(int index) const;

    int cursorCount() const { return int(m_cursors.size()); }
    void setCursorCount(int count);
    CGraphCursor* cursor(int index);
    const CGraphCursor* cursor(int index) const;
    // "Cursor-1", "Cursor-2", ...
    CGraphCursor* cursor(const QString& name);

    // A vertical line of its own at `x` in axis units (a recording's trigger instant), drawn
    // dashed under the cursors; nothing hides it.
    std::optional<double> markerX() const { return m_markerX; }
    QColor markerColor() const { return m_markerColor; }
    void setMarker(std::optional<double> x, const QColor& color);

    int captionCount() const { return int(m_captions.size()); }
    void setCaptionCount(int count);
    CGraphCaption* caption(int index);
    const CGraphCaption* caption(int index) const;

    // Points every plot keeps; older points scroll out. Raising it keeps what is held.
    qsizetype chartLength() const { return m_chartLength; }
    void setChartLength(qsizetype length);
    // Empties every plot.
    void clearData();
    // Consecutive points further apart in X than this are not joined (IsTraceBreak); 0 joins all.
    double breakGap() const { return m_breakGap; }
    void setBreakGap(double gap);

    TrackMode trackMode() const { return m_trackMode; }
    void setTrackMode(TrackMode mode);

    QColor plotAreaColor() const { return m_plotAreaColor; }
    void setPlotAreaColor(const QColor& color);
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& font);
    // The decimal separator of axis labels, given by the caller (the user's locale).
    QString decimalSeparator() const { return m_separator; }
    void setDecimalSeparator(const QString& separator);

    // The plot area in widget coordinates, and the mapping between it and axis units.
    QRectF plotArea() const;
    QPointF valueToPosition(double x, double y) const;
    QPointF positionToValue(const QPointF& position) const;

    // Paints the whole graph (axes, grid, traces, captions, cursors) into `target` of any
    // painter, at any size.
    using QWidget::render;
    void render(QPainter& painter, const QRectF& target, const GraphRenderOptions& options = {}) const;

    QSize sizeHint() const override { return {480, 320}; }
    QSize minimumSizeHint() const override { return {120, 80}; }

signals:
    // A cursor dragged by the user: tracking is true while dragging, false on release.
    void cursorMoved(int cursorIndex, double x, double y, bool tracking);
    // Pointer on the plot area in track mode 1, in axis units.
    void plotAreaMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void plotAreaMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void plotAreaMouseUp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    // Pointer on a trace in track mode 1: the plot (1-based) and its point (0 = oldest held).
    void plotMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y,
                       int plotIndex, qsizetype pointIndex);
    void plotMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y,
                       int plotIndex, qsizetype pointIndex);
    // Any button on the widget, in widget pixels. mouseDown comes before the track mode is
    // read, so a handler may choose the mode of the drag that starts; mouseUp comes after
    // the drag has been applied.
    void mouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CGraphAxis;
    friend class CGraphPlot;
    friend class CGraphCursor;
    friend class CGraphCaption;

    struct Layout;
    struct Drag;

    void changed() { update(); }
    void dataChanged();
    void ensureAutoscaled() const;
    void autoscale(CGraphAxis& axis) const;
    MinMax visibleYRange() const;
    Layout layout(const QRectF& target, const QPaintDevice* device) const;
    // The steps of render, inside the painter state it sets up; the first three are clipped
    // to the plot area.
    void renderGrid(QPainter& painter, const Layout& l, bool invert) const;
    void renderTraces(QPainter& painter, const QRectF& area, const GraphRenderOptions& options,
                      bool callerClips) const;
    void renderCursorsAndCaptions(QPainter& painter, const Layout& l, bool invert) const;
    void renderAxes(QPainter& painter, const QRectF& target, const Layout& l, bool invert) const;
    AxisMap xMap(const QRectF& area) const;
    AxisMap yMap(const QRectF& area) const;
    int cursorNear(const QPointF& position, const QRectF& area) const;
    bool hitPlot(const QPointF& position, const QRectF& area, int& plotIndex, qsizetype& pointIndex) const;
    void dragTo(const QPointF& position);
    void finishDrag(const QPointF& position);

    std::unique_ptr<CGraphAxis> m_xAxis;
    std::unique_ptr<CGraphAxis> m_yAxis;
    std::vector<std::unique_ptr<CGraphPlot>> m_plots;
    std::vector<std::unique_ptr<CGraphCursor>> m_cursors;
    std::vector<std::unique_ptr<CGraphCaption>> m_captions;
    std::optional<double> m_markerX;
    QColor m_markerColor;
    qsizetype m_chartLength = 10000;
    double m_breakGap = 0.0;
    TrackMode m_trackMode = TrackMode::PlotAreaEvents;
    QColor m_plotAreaColor{Qt::black};
    QFont m_labelFont;
    QString m_separator = QStringLiteral(".");
    mutable bool m_autoscaleDirty = true;
    QImage m_frame;
    std::unique_ptr<Drag> m_drag;
};
