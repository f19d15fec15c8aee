/*
 * Keeps the graph's axes, plots, cursors and captions as owned objects numbered from 1, and maps
 * axis values to pixels through AxisMap. Setters that alter data call dataChanged, which only
 * marks autoscaling dirty; the next xMap or yMap call runs ensureAutoscaled, X before Y, so ranges
 * are recomputed lazily when painting or hit-testing. A left press in a drag mode captures the
 * plot area and both maps in a Drag, moves go to dragTo against those maps, and release goes to
 * finishDrag. Painting goes into an owned image that is then copied to the widget, with the zoom
 * box drawn over it.
 */
#include "graph.h"

#include "axisscale.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Distinct colours for traces on a dark plot area, until the caller sets its own.
const QColor defaultPlotColours[] = {
    QColor(255, 255, 0), QColor(0, 255, 0),   QColor(255, 0, 0),     QColor(0, 255, 255),
    QColor(255, 0, 255), QColor(255, 128, 0), QColor(128, 128, 255), QColor(255, 255, 255),
};

// Pixel distance within which a press grabs a cursor; cursorNear starts its best distance here, so
// nothing farther is taken.
constexpr double grabPixels = 5.0;
// Side in pixels below which a zoom box leaves that axis unchanged.
constexpr double zoomMinimumPixels = 3.0;

} // namespace

// One left-button drag, built at the press and held in m_drag until release; the maps are those of
// the press, so pan and cursor moves are measured against where the drag began.
struct CGraph::Drag
{
    enum Kind
    {
        Cursor,
        Pan,
        Zoom,
    } kind;
    QRectF area;
    QPointF start;
    QPointF current;
    // 1-based, as returned by cursorNear.
    int cursorIndex = 0;
    // Cursor's pixel position minus the press point, added back on every move.
    QPointF grabOffset;
    AxisMap xMap;
    AxisMap yMap;
};

// The names given here are the only ones axis() matches.
CGraph::CGraph(QWidget* parent)
    : QWidget(parent), m_xAxis(new CGraphAxis(*this, QStringLiteral("XAxis"), false)),
      m_yAxis(new CGraphAxis(*this, QStringLiteral("YAxis-1"), true)), m_labelFont(font())
{
    // Tracking delivers moves with no button held, which plotAreaMouseMove needs.
    setMouseTracking(true);
    // paintEvent covers the whole widget with m_frame, so no erase is needed first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPlotCount(1);
    setCursorCount(2);
}

CGraph::~CGraph() = default;

CGraphAxis* CGraph::axis(const QString& name)
{
    if (name == m_xAxis->name())
        return m_xAxis.get();
    if (name == m_yAxis->name())
        return m_yAxis.get();
    return nullptr;
}

// Negative counts become 0. Shrinking drops the highest-numbered plots; growing appends at one
// past the last index, colours cycling through the table, so plot 9 gets plot 1's colour.
// dataChanged follows because the autoscaled ranges depend on which plots exist.
void CGraph::setPlotCount(int count)
{
    count = std::max(count, 0);
    while (plotCount() > count)
        m_plots.pop_back();
    while (plotCount() < count) {
        const int index = plotCount() + 1;
        m_plots.emplace_back(new CGraphPlot(*this, index, m_chartLength,
                                            defaultPlotColours[(index - 1) % std::size(defaultPlotColours)]));
    }
    dataChanged();
}

CGraphPlot* CGraph::plot(int index)
{
    return index >= 1 && index <= plotCount() ? m_plots[index - 1].get() : nullptr;
}

const CGraphPlot* CGraph::plot(int index) const
{
    return index >= 1 && index <= plotCount() ? m_plots[index - 1].get() : nullptr;
}

void CGraph::setCursorCount(int count)
{
    count = std::max(count, 0);
    while (cursorCount() > count)
        m_cursors.pop_back();
    // Odd-numbered cursors get one colour and even-numbered ones the other.
    while (cursorCount() < count) {
        const int index = cursorCount() + 1;
        m_cursors.emplace_back(
            new CGraphCursor(*this, index, index % 2 ? QColor(0xC8, 0, 0xC8) : QColor(0x64, 0xC8, 0xFA)));
    }
    changed();
}

CGraphCursor* CGraph::cursor(int index)
{
    return index >= 1 && index <= cursorCount() ? m_cursors[index - 1].get() : nullptr;
}

const CGraphCursor* CGraph::cursor(int index) const
{
    return index >= 1 && index <= cursorCount() ? m_cursors[index - 1].get() : nullptr;
}

CGraphCursor* CGraph::cursor(const QString& name)
{
    for (const auto& c : m_cursors) {
        if (c->name() == name)
            return c.get();
    }
    return nullptr;
}

void CGraph::setCaptionCount(int count)
{
    count = std::max(count, 0);
    while (captionCount() > count)
        m_captions.pop_back();
    while (captionCount() < count)
        m_captions.emplace_back(new CGraphCaption(*this, captionCount() + 1));
    changed();
}

CGraphCaption* CGraph::caption(int index)
{
    return index >= 1 && index <= captionCount() ? m_captions[index - 1].get() : nullptr;
}

const CGraphCaption* CGraph::caption(int index) const
{
    return index >= 1 && index <= captionCount() ? m_captions[index - 1].get() : nullptr;
}

void CGraph::setMarker(std::optional<double> x, const QColor& color)
{
    m_markerX = x;
    m_markerColor = color;
    changed();
}

void CGraph::setChartLength(qsizetype length)
{
    // Negative lengths become 0; every plot is given the same length.
    m_chartLength = std::max<qsizetype>(length, 0);
    for (const auto& p : m_plots)
        p->setChartLength(m_chartLength);
    dataChanged();
}

void CGraph::setBreakGap(double gap)
{
    // An unchanged gap returns without a repaint.
    if (gap == m_breakGap)
        return;
    m_breakGap = gap;
    changed();
}

void CGraph::clearData()
{
    for (const auto& p : m_plots)
        p->dropPoints();
    dataChanged();
}

void CGraph::setTrackMode(TrackMode mode)
{
    // No repaint; the mode is read at the next press, and a drag already running keeps its kind.
    m_trackMode = mode;
}

void CGraph::setPlotAreaColor(const QColor& color)
{
    m_plotAreaColor = color;
    changed();
}

void CGraph::setLabelFont(const QFont& font)
{
    m_labelFont = font;
    changed();
}

void CGraph::setDecimalSeparator(const QString& separator)
{
    // An empty separator falls back to ".".
    m_separator = separator.isEmpty() ? QStringLiteral(".") : separator;
    changed();
}

void CGraph::dataChanged()
{
    m_autoscaleDirty = true;
    changed();
}

// Runs only when marked dirty; the Y autoscale reads the X axis's fields directly, so X must be
// settled first.
void CGraph::ensureAutoscaled() const
{
    if (!m_autoscaleDirty)
        return;
    m_autoscaleDirty = false;
    // X first: the Y range follows the visible X range.
    if (m_xAxis->m_autoScale)
        autoscale(*m_xAxis);
    if (m_yAxis->m_autoScale)
        autoscale(*m_yAxis);
}

// Orders the X range with min/max so a reversed axis still works, then for each visible plot
// merges the Y range of the points inside lo..hi in each ordered run.
MinMax CGraph::visibleYRange() const
{
    const double lo = std::min(m_xAxis->m_min, m_xAxis->m_max);
    const double hi = std::max(m_xAxis->m_min, m_xAxis->m_max);
    MinMax mm;
    for (const auto& p : m_plots) {
        if (!p->m_visible)
            continue;
        p->visitPoints([&](const auto& d) {
            for (const PlotData::IndexRange& run : d.orderedRuns())
                mm.add(d.yRange(d.lowerBound(lo, run.begin, run.end), d.upperBound(hi, run.begin, run.end)));
        });
    }
    return mm;
}

// A vertical axis gets AutoscaleRange of the visible Y extremes, given its current range. A
// horizontal axis gets the union of visible plots' X extents; with no data it stays unchanged, and
// a single value such as all points at x = 5 becomes 4.5..5.5.
void CGraph::autoscale(CGraphAxis& axis) const
{
    if (axis.m_vertical) {
        const AxisRange r = AutoscaleRange(visibleYRange(), {axis.m_min, axis.m_max});
        axis.m_min = r.min;
        axis.m_max = r.max;
        return;
    }
    // Time runs edge to edge: X takes the data's extent without padding.
    MinMax mm;
    for (const auto& p : m_plots) {
        if (p->m_visible)
            mm.add(p->visitPoints([](const auto& d) { return d.xRange(); }));
    }
    if (mm.isEmpty())
        return;
    if (mm.max == mm.min) {
        mm.min -= 0.5;
        mm.max += 0.5;
    }
    axis.m_min = mm.min;
    axis.m_max = mm.max;
}

// The lower value always maps to the left edge, whatever the order of m_min and m_max. A zero span
// is widened by 1, e.g. 3..3 becomes 3..4, so toPixel never reaches its zero-span branch.
AxisMap CGraph::xMap(const QRectF& area) const
{
    ensureAutoscaled();
    const double lo = std::min(m_xAxis->m_min, m_xAxis->m_max);
    double hi = std::max(m_xAxis->m_min, m_xAxis->m_max);
    if (hi == lo)
        hi = lo + 1.0;
    return {lo, hi, area.left(), area.right()};
}

// Low values map to the bottom edge, so larger Y goes up.
AxisMap CGraph::yMap(const QRectF& area) const
{
    ensureAutoscaled();
    const double lo = std::min(m_yAxis->m_min, m_yAxis->m_max);
    double hi = std::max(m_yAxis->m_min, m_yAxis->m_max);
    if (hi == lo)
        hi = lo + 1.0;
    return {lo, hi, area.bottom(), area.top()};
}

// Each call takes plotArea and fresh maps, so it may trigger autoscaling.
QPointF CGraph::valueToPosition(double x, double y) const
{
    const QRectF area = plotArea();
    return {xMap(area).toPixel(x), yMap(area).toPixel(y)};
}

QPointF CGraph::positionToValue(const QPointF& position) const
{
    const QRectF area = plotArea();
    return {xMap(area).toValue(position.x()), yMap(area).toValue(position.y())};
}

// Distance is the smaller of the pointer's offset from the cursor's vertical line and from its
// horizontal line, so either line grabs it. With <= a later cursor wins ties: 3 px from cursor 1
// and 2 px from cursor 2 picks 2. Returns 0 when none is within grabPixels.
int CGraph::cursorNear(const QPointF& position, const QRectF& area) const
{
    const AxisMap xm = xMap(area), ym = yMap(area);
    int best = 0;
    double bestDistance = grabPixels;
    for (const auto& c : m_cursors) {
        if (!c->m_visible)
            continue;
        const double d = std::min(std::abs(position.x() - xm.toPixel(c->m_x)),
                                  std::abs(position.y() - ym.toPixel(c->m_y)));
        if (d <= bestDistance) {
            bestDistance = d;
            best = c->m_index;
        }
    }
    return best;
}

// The out parameters are written only when a hit is found. vLo..vHi is the X window of 4 pixels
// either side of the pointer; xMap keeps vLo below vHi.
bool CGraph::hitPlot(const QPointF& position, const QRectF& area, int& plotIndex, qsizetype& pointIndex) const
{
    const AxisMap xm = xMap(area), ym = yMap(area);
    const double tolerance = 4.0;
    double best = tolerance;
    bool found = false;
    const double vx = xm.toValue(position.x());
    const double vLo = xm.toValue(position.x() - tolerance), vHi = xm.toValue(position.x() + tolerance);
    for (const auto& p : m_plots) {
        if (!p->m_visible)
            continue;
        auto consider = [&](qsizetype i, double distance) {
            if (distance <= best) {
                best = distance;
                plotIndex = p->m_index;
                pointIndex = i;
                found = true;
            }
        };
        // Each run in order on its own: times that went back leave the others searchable.
        p->visitPoints([&](const auto& d) {
            for (const PlotData::IndexRange& run : d.orderedRuns()) {
                const qsizetype a = d.lowerBound(vLo, run.begin, run.end),
                                b = d.upperBound(vHi, run.begin, run.end);
                // More than 64 points in the window: a hit when the pointer lies within the
                // window's Y span plus tolerance, at distance 0, reporting the first point at or
                // after the pointer's X, clamped into the run.
                if (b - a > 64) {
                    // Many points under the pointer: the column's extremes tell whether the trace passes.
                    const MinMax mm = d.yRange(a, b);
                    const double top = ym.toPixel(mm.max), bottom = ym.toPixel(mm.min);
                    if (position.y() >= top - tolerance && position.y() <= bottom + tolerance)
                        consider(std::clamp(d.lowerBound(vx, run.begin, run.end), run.begin, run.end - 1),
                                 0.0);
                    continue;
                }
                // Few points: the nearest point, or the segment into which the pointer falls.
                for (qsizetype i = std::max(a - 1, run.begin); i < std::min(b + 1, run.end); ++i) {
                    const QPointF q(xm.toPixel(d.x(i)), ym.toPixel(d.y(i)));
                    consider(i, std::hypot(q.x() - position.x(), q.y() - position.y()));
                    if (i + 1 < run.end) {
                        const QPointF r(xm.toPixel(d.x(i + 1)), ym.toPixel(d.y(i + 1)));
                        const QPointF seg = r - q;
                        const double len2 = QPointF::dotProduct(seg, seg);
                        if (len2 > 0.0) {
                            // Projection of the pointer onto the segment, clamped to its ends; the
                            // reported point is the nearer end, i for t below 0.5.
                            const double t =
                                std::clamp(QPointF::dotProduct(position - q, seg) / len2, 0.0, 1.0);
                            const QPointF foot = q + seg * t;
                            consider(t < 0.5 ? i : i + 1,
                                     std::hypot(foot.x() - position.x(), foot.y() - position.y()));
                        }
                    }
                }
            }
        });
    }
    return found;
}

void CGraph::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    emit mouseDown(event->button(), event->modifiers(), int(pos.x()), int(pos.y()));
    const QRectF area = plotArea();
    // Outside the plot area only mouseDown is sent.
    if (!area.contains(pos))
        return;
    if (m_trackMode == TrackMode::PlotAreaEvents) {
        const QPointF v = positionToValue(pos);
        emit plotAreaMouseDown(event->button(), event->modifiers(), v.x(), v.y());
        int plotIndex = 0;
        qsizetype pointIndex = 0;
        if (hitPlot(pos, area, plotIndex, pointIndex))
            emit plotMouseDown(event->button(), event->modifiers(), v.x(), v.y(), plotIndex, pointIndex);
        return;
    }
    // Only the left button starts a drag.
    if (event->button() != Qt::LeftButton)
        return;
    auto drag = std::make_unique<Drag>();
    drag->area = area;
    drag->start = drag->current = pos;
    drag->xMap = xMap(area);
    drag->yMap = yMap(area);
    switch (m_trackMode) {
    case TrackMode::DragCursor: {
        const int index = cursorNear(pos, area);
        // No cursor near the press: no drag starts.
        if (index == 0)
            return;
        const CGraphCursor& c = *m_cursors[index - 1];
        drag->kind = Drag::Cursor;
        drag->cursorIndex = index;
        // Keep the grab point: a cursor taken by its vertical line must not jump in Y.
        drag->grabOffset = QPointF(drag->xMap.toPixel(c.m_x), drag->yMap.toPixel(c.m_y)) - pos;
        break;
    }
    case TrackMode::Pan:
        drag->kind = Drag::Pan;
        break;
    case TrackMode::ZoomRect:
        drag->kind = Drag::Zoom;
        break;
    // Any other mode value starts no drag.
    default:
        return;
    }
    m_drag = std::move(drag);
}

void CGraph::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // While a drag runs, every move goes to it, whatever the mode or pointer position.
    if (m_drag) {
        dragTo(pos);
        return;
    }
    const QRectF area = plotArea();
    if (m_trackMode != TrackMode::PlotAreaEvents || !area.contains(pos))
        return;
    const QPointF v = positionToValue(pos);
    emit plotAreaMouseMove(event->buttons(), event->modifiers(), v.x(), v.y());
    int plotIndex = 0;
    qsizetype pointIndex = 0;
    if (hitPlot(pos, area, plotIndex, pointIndex))
        emit plotMouseMove(event->buttons(), event->modifiers(), v.x(), v.y(), plotIndex, pointIndex);
}

void CGraph::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // Releasing another button during a drag neither ends it nor sends plotAreaMouseUp; mouseUp is
    // always sent.
    if (m_drag && event->button() == Qt::LeftButton) {
        finishDrag(pos);
    } else if (!m_drag && m_trackMode == TrackMode::PlotAreaEvents && plotArea().contains(pos)) {
        const QPointF v = positionToValue(pos);
        emit plotAreaMouseUp(event->button(), event->modifiers(), v.x(), v.y());
    }
    emit mouseUp(event->button(), event->modifiers(), int(pos.x()), int(pos.y()));
}

void CGraph::dragTo(const QPointF& position)
{
    Drag& d = *m_drag;
    d.current = position;
    switch (d.kind) {
    case Drag::Cursor: {
        const QPointF p = position + d.grabOffset;
        // Clamped to the area of the press, so the cursor stays inside the range shown then.
        const double px = std::clamp(p.x(), d.area.left(), d.area.right());
        const double py = std::clamp(p.y(), d.area.top(), d.area.bottom());
        CGraphCursor& c = *m_cursors[d.cursorIndex - 1];
        c.m_x = d.xMap.toValue(px);
        c.m_y = d.yMap.toValue(py);
        changed();
        emit cursorMoved(c.m_index, c.m_x, c.m_y, true);
        break;
    }
    // Press at x 100 px, pointer now at 120, map 0..10 over 0..200 px: dx = 5 − 6 = −1, the range
    // becomes −1..9, and value 5 sits at 120 px again.
    case Drag::Pan: {
        // Shift the ranges held at the press, so the point under the pointer stays under it.
        const double dx = d.xMap.toValue(d.start.x()) - d.xMap.toValue(position.x());
        const double dy = d.yMap.toValue(d.start.y()) - d.yMap.toValue(position.y());
        m_xAxis->setMinMax(d.xMap.v0 + dx, d.xMap.v1 + dx);
        m_yAxis->setMinMax(d.yMap.v0 + dy, d.yMap.v1 + dy);
        break;
    }
    // Only a repaint, for the zoom box drawn in paintEvent.
    case Drag::Zoom:
        changed();
        break;
    }
}

void CGraph::finishDrag(const QPointF& position)
{
    // The release position is applied first, then the drag is taken out of m_drag, so handlers of
    // the signals below see no drag running.
    dragTo(position);
    const std::unique_ptr<Drag> d = std::move(m_drag);
    if (d->kind == Drag::Cursor) {
        const CGraphCursor& c = *m_cursors[d->cursorIndex - 1];
        emit cursorMoved(c.m_index, c.m_x, c.m_y, false);
    } else if (d->kind == Drag::Zoom) {
        // Clamped by hand: intersecting a rectangle of no height would lose its width.
        const QPointF a(std::clamp(d->start.x(), d->area.left(), d->area.right()),
                        std::clamp(d->start.y(), d->area.top(), d->area.bottom()));
        const QPointF b(std::clamp(position.x(), d->area.left(), d->area.right()),
                        std::clamp(position.y(), d->area.top(), d->area.bottom()));
        // Normalised so the box works whichever corner the drag started at.
        const QRectF r = QRectF(a, b).normalized();
        // A click or a sliver zooms nothing in that direction.
        // Zoomed no deeper than the labels can follow: repeated boxes would otherwise end
        // in a range the doubles can no longer split into ticks.
        const auto zoom = [this](CGraphAxis& axis, double lo, double hi) {
            const AxisRange range = LimitZoom(lo, hi, ParseLabelFormat(axis.m_labelFormat, m_separator));
            axis.setMinMax(range.min, range.max);
        };
        if (r.width() >= zoomMinimumPixels)
            zoom(*m_xAxis, d->xMap.toValue(r.left()), d->xMap.toValue(r.right()));
        // Bottom gives the low value because yMap maps low values to the bottom edge.
        if (r.height() >= zoomMinimumPixels)
            zoom(*m_yAxis, d->yMap.toValue(r.bottom()), d->yMap.toValue(r.top()));
        changed();
    }
}

void CGraph::paintEvent(QPaintEvent*)
{
    // Painted into an image of our own first: traces are written into its pixels directly,
    // far faster than the widget's painter draws lines.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels; the image is reallocated only when that pixel size changes.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_frame.size() != pixels) {
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
    }
    {
        QPainter framePainter(&m_frame);
        // The frame painter ends with this scope, before the image is copied to the widget.
        render(framePainter, QRectF(rect()));
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_frame);
    if (m_drag && m_drag->kind == Drag::Zoom) {
        // Inverse of the plot area colour so the box shows on it; pen width 0 draws one device
        // pixel wide, and the box is cut to the area of the press.
        QPen pen(
            QColor(255 - m_plotAreaColor.red(), 255 - m_plotAreaColor.green(), 255 - m_plotAreaColor.blue()),
            0, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(m_drag->start, m_drag->current).normalized().intersected(m_drag->area));
    }
}
