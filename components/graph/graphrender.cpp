/*
 * Draws a graph onto any painter. layout() settles pending autoscaling, measures labels with the
 * target device's font metrics, and returns the plot area with the X and Y tick values. render()
 * then paints the background, grid, traces, cursors and captions clipped to that area, and
 * afterwards the frame, ticks, labels and axis captions outside it. Traces go through QPainter or,
 * into a suitable 32-bit image, straight into its pixels by TraceRaster. Colours can be inverted
 * for printing on white.
 */
#include "graph.h"

#include "axisscale.h"
#include "captionstrip.h"
#include "parallel.h"
#include "traceraster.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Tick marks reach this far, in painter units, beyond the plot frame; the layout reserves the same
// room below and to the left.
constexpr double tickLength = 4.0;

// A colour as drawn: inverted for a print on white.
QColor Shown(const QColor& c, bool invert)
{
    // Alpha is kept; black becomes white and white becomes black.
    return invert ? QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha()) : c;
}

QPen CosmeticPen(const QColor& c)
{
    // Width 0 with cosmetic set draws one device pixel wide, whatever the painter's scale.
    QPen pen(c, 0);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// Computed once per render, so the grid, cursors and axes all use the same plot area and ticks.
struct CGraph::Layout
{
    QRectF plotArea;
    std::vector<double> xTicks;
    std::vector<double> yTicks;
    double lineHeight = 0.0;
};

CGraph::Layout CGraph::layout(const QRectF& target, const QPaintDevice* device) const
{
    // The axis fields are read directly below, not through minimum() and maximum(), so pending
    // autoscaling has to be settled here.
    ensureAutoscaled();
    Layout l;
    // Metrics follow the target device, so label sizes and margins match its resolution when
    // rendering to an image or a printer.
    const QFontMetricsF fm(m_labelFont, const_cast<QPaintDevice*>(device));
    l.lineHeight = fm.height();
    const double gap = l.lineHeight * 0.25;

    // Below the plot come a tick, a gap, a label line, an optional caption line and a gap. With a
    // line height of 16 the gap is 4, so bottom is 28, or 44 with a caption.
    const double bottom =
        tickLength + gap + l.lineHeight + (m_xAxis->m_caption.isEmpty() ? 0.0 : l.lineHeight) + gap;
    // Half a line on top leaves room for a Y label centred on the top edge.
    const double top = l.lineHeight * 0.5 + gap;
    const double plotHeight = std::max(target.height() - top - bottom, 1.0);
    // About one Y tick per line and a half of height, never fewer than 2: a 240-high plot with
    // 16-high lines asks for 10.
    l.yTicks = AxisTicks(m_yAxis->m_min, m_yAxis->m_max, m_yAxis->m_tickSpacing,
                         std::max(2, int(plotHeight / (l.lineHeight * 1.5))));
    // A floor on the label width keeps two graphs' plot areas aligned in the usual cases.
    double labelWidth = fm.horizontalAdvance(QStringLiteral("-00000.0"));
    for (const double t : l.yTicks)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(m_yAxis->labelText(t)));
    // Left margin: a gap, the rotated Y caption line if there is one, the widest label, a gap and
    // the tick.
    const double left =
        gap + (m_yAxis->m_caption.isEmpty() ? 0.0 : l.lineHeight + gap) + labelWidth + gap + tickLength;

    // X labels are spaced by their own width, so the ticks follow the font and the width.
    double right = fm.horizontalAdvance(QStringLiteral("00.0")) * 0.5 + gap;
    double plotWidth = std::max(target.width() - left - right, 1.0);
    // A first pass asks for one tick per 50 units of width, only to learn how wide the labels are.
    l.xTicks =
        AxisTicks(m_xAxis->m_min, m_xAxis->m_max, m_xAxis->m_tickSpacing, std::max(2, int(plotWidth / 50.0)));
    double widest = 0.0;
    for (const double t : l.xTicks)
        widest = std::max(widest, fm.horizontalAdvance(m_xAxis->labelText(t)));
    // Then as many ticks fit as one widest label plus a line height each: a 500-wide plot with
    // 40-wide labels and 16-high lines allows int(500/56), so 8.
    const int maxXTicks = std::max(2, int(plotWidth / (widest + l.lineHeight)));
    if (int(l.xTicks.size()) > maxXTicks)
        l.xTicks = AxisTicks(m_xAxis->m_min, m_xAxis->m_max, m_xAxis->m_tickSpacing, maxXTicks);
    // The right margin grows for a wide last label; the ticks chosen above are kept for the
    // narrower plot.
    right = std::max(right, widest * 0.5 + gap);
    plotWidth = std::max(target.width() - left - right, 1.0);

    l.plotArea = QRectF(target.left() + left, target.top() + top, plotWidth, plotHeight);
    return l;
}

QRectF CGraph::plotArea() const
{
    return layout(QRectF(rect()), this).plotArea;
}

void CGraph::render(QPainter& painter, const QRectF& target, const GraphRenderOptions& options) const
{
    const Layout l = layout(target, painter.device());
    const bool inv = options.invertColours;
    // This is read before this function sets its own clip, so it tells only whether the caller
    // clips, and a clipping caller rules out writing pixels directly.
    const bool callerClips = painter.hasClipping();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(m_labelFont);
    if (options.fillBackground)
        painter.fillRect(target, inv ? QColor(Qt::white) : palette().color(QPalette::Window));
    painter.fillRect(l.plotArea, inv ? QColor(Qt::white) : m_plotAreaColor);

    // Grid, traces and cursors stay inside the plot area.
    painter.save();
    // The call order sets the stacking: grid under traces under cursors and captions. The restore
    // below drops the clip before the axes, which lie outside the plot area.
    painter.setClipRect(l.plotArea);
    renderGrid(painter, l, inv);
    renderTraces(painter, l.plotArea, options, callerClips);
    renderCursorsAndCaptions(painter, l, inv);
    painter.restore();

    renderAxes(painter, target, l, inv);
    painter.restore();
}

void CGraph::renderGrid(QPainter& painter, const Layout& l, bool invert) const
{
    const QRectF& area = l.plotArea;
    if (m_xAxis->m_gridVisible) {
        const AxisMap xm = xMap(area);
        painter.setPen(CosmeticPen(Shown(m_xAxis->m_gridColor, invert)));
        for (const double t : l.xTicks) {
            const double x = xm.toPixel(t);
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
    }
    if (m_yAxis->m_gridVisible) {
        const AxisMap ym = yMap(area);
        painter.setPen(CosmeticPen(Shown(m_yAxis->m_gridColor, invert)));
        for (const double t : l.yTicks) {
            const double y = ym.toPixel(t);
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }
}

void CGraph::renderTraces(QPainter& painter, const QRectF& area, const GraphRenderOptions& options,
                          bool callerClips) const
{
    // These maps are in painter units; device-pixel copies follow for direct writing.
    const AxisMap xm = xMap(area), ym = yMap(area);
    // The line is clipped to the plot area grown a little, so the pen's ends are never cut.
    const QRectF lineBox = area.adjusted(-2, -2, 2, 2);
    // Into a 32-bit image under no rotation, thin solid traces are written straight into
    // its pixels, in device pixels so that a scaled painter still gets a column per pixel.
    QImage* image = painter.device() && painter.device()->devType() == QInternal::Image
                        ? static_cast<QImage*>(painter.device())
                        : nullptr;
    const QTransform toDevice = painter.deviceTransform();
    // Direct writing needs a pixel format TraceRaster accepts, no caller clip (the raster is given
    // only the plot area to clip to), a cosmetic pen, a transform of at most positive scaling and
    // translation, and plain source-over blending.
    const bool direct = image && TraceRaster::supports(*image) && !callerClips && options.traceWidth <= 0.0 &&
                        toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0 &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const QRectF deviceArea = toDevice.mapRect(area);
    // The Y map runs from the bottom pixel to the top, so larger values land higher.
    const AxisMap xmDevice{xm.v0, xm.v1, deviceArea.left(), deviceArea.right()};
    const AxisMap ymDevice{ym.v0, ym.v1, deviceArea.bottom(), deviceArea.top()};
    // QRect's point form includes both corners, hence ceil minus one: a device area from 10.5 to
    // 100.2 covers columns 10 to 100.
    const QRect deviceClip(
        QPoint(int(std::floor(deviceArea.left())), int(std::floor(deviceArea.top()))),
        QPoint(int(std::ceil(deviceArea.right())) - 1, int(std::ceil(deviceArea.bottom())) - 1));
    const QRectF deviceLineBox = deviceArea.adjusted(-2, -2, 2, 2);
    struct Trace
    {
        const CGraphPlot* plot;
        QColor colour;
        Qt::PenStyle style;
        bool direct;
    };
    std::vector<Trace> traces;
    qsizetype points = 0;
    for (const auto& p : m_plots) {
        if (!p->m_visible || p->pointCount() == 0)
            continue;
        const QColor c = Shown(p->m_color, options.invertColours);
        const Qt::PenStyle style = options.lineStyles ? p->m_lineStyle : Qt::SolidLine;
        // Only solid, fully opaque traces are written directly; dashed or translucent ones go
        // through the painter.
        traces.push_back({p.get(), c, style, direct && style == Qt::SolidLine && c.alpha() == 255});
        points += p->pointCount();
    }
    // Both passes below call this with the same arguments, so the drawing pass finds each plot's
    // cached lines already built.
    const auto linesOf = [&](const Trace& t) -> const PlotPolylines& {
        return t.direct ? t.plot->lines(xmDevice, ymDevice, deviceLineBox, options.decimation)
                        : t.plot->lines(xm, ym, lineBox, options.decimation);
    };
    // The lines of all traces first, several at once when there are millions of points to
    // walk: each plot keeps its own, so the walks share nothing but the points they read.
    constexpr qsizetype kWorthThreads = 1'000'000;
    // When the traces hold fewer than a million points in all, RunInParallel is told not to spread
    // the work.
    RunInParallel(traces.size(), points >= kWorthThreads, [&](size_t k) { linesOf(traces[k]); });
    for (const Trace& t : traces) {
        const QColor& c = t.colour;
        const Qt::PenStyle style = t.style;
        if (t.direct) {
            const PlotPolylines& lines = linesOf(t);
            TraceRaster raster(*image, deviceClip);
            for (size_t k = 0; k < lines.starts.size(); ++k)
                raster.drawPolyline(lines.points.data() + lines.starts[k], lines.lineLength(k), c.rgb());
            continue;
        }
        QPen pen(c, options.traceWidth);
        // A width of 0 or less gives a one-pixel cosmetic pen; a positive width scales with the
        // painter.
        pen.setCosmetic(options.traceWidth <= 0.0);
        pen.setStyle(style);
        painter.setPen(pen);
        const PlotPolylines& lines = linesOf(t);
        for (size_t k = 0; k < lines.starts.size(); ++k) {
            const qsizetype n = lines.lineLength(k);
            const QPointF* first = lines.points.data() + lines.starts[k];
            // A line of a single point is drawn as a point so that it still shows.
            if (n == 1)
                painter.drawPoint(*first);
            else
                painter.drawPolyline(first, int(n));
        }
    }
}

void CGraph::renderCursorsAndCaptions(QPainter& painter, const Layout& l, bool invert) const
{
    const QRectF& area = l.plotArea;
    const AxisMap xm = xMap(area), ym = yMap(area);
    // The dashed marker spans the plot's full height, and the clip keeps it inside when it lies
    // beyond the X range.
    if (m_markerX) {
        QPen pen = CosmeticPen(Shown(m_markerColor, invert));
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        const double x = xm.toPixel(*m_markerX);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (const auto& c : m_cursors) {
        if (!c->m_visible)
            continue;
        painter.setPen(CosmeticPen(Shown(c->m_color, invert)));
        const double x = xm.toPixel(c->m_x), y = ym.toPixel(c->m_y);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    // The captions keep to a strip of a quarter of the plot at the top, wrapped to its width.
    std::vector<CaptionText> captions;
    for (const auto& c : m_captions)
        if (c->m_visible && !c->m_text.isEmpty())
            captions.push_back({c->m_text, Shown(c->m_color, invert)});
    if (captions.empty())
        return;
    const QFontMetricsF fm(painter.font(), painter.device());
    // This leaves half a line height of margin on each side: text starts half a line in and is a
    // full line narrower than the plot.
    const double width = area.width() - l.lineHeight;
    // A 320-high plot with 16-high lines allows int(80/16) = 5 caption lines.
    const int maxLines = int(area.height() * 0.25 / l.lineHeight);
    double captionY = area.top() + l.lineHeight * 0.25;
    // CaptionStrip is given the width, the line limit and a measure in this painter's font.
    for (const CaptionText& line : CaptionStrip(
             captions, width, maxLines, [&fm](const QString& t) { return fm.horizontalAdvance(t); })) {
        painter.setPen(line.colour);
        painter.drawText(QRectF(area.left() + l.lineHeight * 0.5, captionY, width, l.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
        captionY += l.lineHeight;
    }
}

// Frame, ticks, labels and captions.
void CGraph::renderAxes(QPainter& painter, const QRectF& target, const Layout& l, bool invert) const
{
    const QRectF& area = l.plotArea;
    const AxisMap xm = xMap(area), ym = yMap(area);
    // A print gets black axes rather than inverted axis colours.
    const QColor xColour = invert ? QColor(Qt::black) : m_xAxis->m_color;
    const QColor yColour = invert ? QColor(Qt::black) : m_yAxis->m_color;
    const double gap = l.lineHeight * 0.25;
    painter.setPen(CosmeticPen(xColour));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topLeft(), area.topRight());
    for (const double t : l.xTicks) {
        const double x = xm.toPixel(t);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + tickLength));
        // The box is twice the plot width and centred on the tick, so the label stays centred on
        // the tick whatever its width.
        const QRectF box(x - area.width(), area.bottom() + tickLength + gap, 2 * area.width(), l.lineHeight);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_xAxis->labelText(t));
    }
    if (!m_xAxis->m_caption.isEmpty()) {
        const QRectF box(area.left(), area.bottom() + tickLength + gap + l.lineHeight, area.width(),
                         l.lineHeight);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_xAxis->m_caption);
    }
    painter.setPen(CosmeticPen(yColour));
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.drawLine(area.topRight(), area.bottomRight());
    for (const double t : l.yTicks) {
        const double y = ym.toPixel(t);
        painter.drawLine(QPointF(area.left() - tickLength, y), QPointF(area.left(), y));
        // The box runs from the target's left edge to just short of the tick, right-aligned, so
        // all labels end at the same place.
        const QRectF box(target.left(), y - l.lineHeight * 0.5,
                         area.left() - tickLength - gap - target.left(), l.lineHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_yAxis->labelText(t));
    }
    if (!m_yAxis->m_caption.isEmpty()) {
        painter.save();
        // After a turn of -90 degrees about a point at the left margin and the plot's vertical
        // centre, the box spans the plot height centred there and one line to the right, so the
        // caption reads bottom to top.
        painter.translate(target.left() + gap, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-area.height() / 2, 0, area.height(), l.lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_yAxis->m_caption);
        painter.restore();
    }
}
