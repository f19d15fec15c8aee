#include "decimate.h"

#include <algorithm>
#include <cmath>

namespace {

// Feeds points of one line and keeps only what lies inside the box, cutting segments at
// its edges; painters misbehave on coordinates far outside their device.
class ClippedLine
{
public:
    ClippedLine(const QRectF& box, PlotPolylines& out, double breakGap = 0.0)
        : m_box(box), m_out(out), m_breakGap(breakGap)
    {
    }

    // A point of the data at X `dataX`: across a gap the trace was not read, so the line ends.
    // `mayBreak` false joins it whatever the gap (the last point of a pixel column).
    void addAt(double dataX, double x, double y, bool mayBreak = true)
    {
        if (m_breakGap > 0.0) {
            if (mayBreak && m_hasDataX && IsTraceBreak(m_lastDataX, dataX, m_breakGap))
                m_hasPrev = m_open = false;
            m_lastDataX = dataX;
            m_hasDataX = true;
        }
        add(x, y);
    }

    void add(double x, double y)
    {
        if (!std::isfinite(y))
            return;
        const QPointF p(x, y);
        if (!m_hasPrev) {
            m_hasPrev = true;
            m_prev = p;
            m_open = false;
            if (m_box.contains(p))
                start(p);
            return;
        }
        if (m_open && m_box.contains(p)) {
            // The common case: both ends inside.
            m_out.points.push_back(p);
            m_prev = p;
            return;
        }
        double t0 = 0.0, t1 = 1.0;
        if (clip(m_prev, p, t0, t1)) {
            const QPointF a = m_prev + (p - m_prev) * t0;
            const QPointF b = m_prev + (p - m_prev) * t1;
            if (!m_open || t0 > 0.0)
                start(a);
            m_out.points.push_back(b);
            m_open = t1 >= 1.0;
        } else {
            m_open = false;
        }
        m_prev = p;
    }

private:
    void start(const QPointF& p)
    {
        m_out.starts.push_back(qsizetype(m_out.points.size()));
        m_out.points.push_back(p);
        m_open = true;
    }

    // Liang-Barsky: the part t0..t1 of the segment a->b inside the box.
    bool clip(const QPointF& a, const QPointF& b, double& t0, double& t1) const
    {
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - m_box.left(), m_box.right() - a.x(), a.y() - m_box.top(),
                             m_box.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        return true;
    }

    QRectF m_box;
    PlotPolylines& m_out;
    double m_breakGap;
    double m_lastDataX = 0.0;
    bool m_hasDataX = false;
    QPointF m_prev;
    bool m_hasPrev = false;
    bool m_open = false;
};

template <typename Points>
void addRaw(const Points& data, qsizetype begin, qsizetype end, const AxisMap& xMap, const AxisMap& yMap,
            ClippedLine& line)
{
    for (qsizetype i = begin; i < end; ++i) {
        const double x = data.x(i);
        line.addAt(x, xMap.toPixel(x), yMap.toPixel(data.y(i)));
    }
}

// One run of points in order, [begin, end), onto the line. Points beyond the view are left
// out, except that `joinIn` and `joinOut` keep the run's first and last point, so that the
// line steps back to the next run as drawing every point in order does.
template <typename Points>
void addOrderedRun(const Points& data, qsizetype begin, qsizetype end, bool joinIn, bool joinOut,
                   const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip, Decimation mode,
                   ClippedLine& line)
{
    const double left = std::floor(clip.left());
    const int columns = int(std::ceil(clip.right()) - left);
    const double xLo = std::min(xMap.toValue(left), xMap.toValue(left + columns));
    const double xHi = std::max(xMap.toValue(left), xMap.toValue(left + columns));
    const qsizetype i0 = data.lowerBound(xLo, begin, end);
    const qsizetype i1 = data.upperBound(xHi, begin, end);
    // One neighbour on each side so the line runs on to the edges of the view.
    const qsizetype first = std::max(i0 - 1, begin);
    const qsizetype last = std::min(i1 + 1, end);
    const auto addPoint = [&](qsizetype i) {
        const double x = data.x(i);
        line.addAt(x, xMap.toPixel(x), yMap.toPixel(data.y(i)));
    };
    if (joinIn && first > begin)
        addPoint(begin);

    if (mode == Decimation::EveryPoint || i1 - i0 <= 4 * qsizetype(columns) || xMap.p1 < xMap.p0) {
        addRaw(data, first, last, xMap, yMap, line);
    } else {
        if (first < i0)
            addPoint(first);
        qsizetype a = i0;
        qsizetype perColumn = (i1 - i0) / columns;
        // How many columns ahead the memory is asked for: far enough for it to arrive in time.
        constexpr qsizetype kAhead = 4;
        for (qsizetype k = 1; k < kAhead; ++k)
            data.prefetch(i0 + k * perColumn);
        for (int c = 0; c < columns && a < i1; ++c) {
            qsizetype b = i1;
            if (c + 1 < columns) {
                // Search by value, then settle the edge by the pixel each point maps to, so every
                // point is counted in the column the painter puts it in.
                const double edge = left + c + 1;
                b = data.lowerBoundFrom(xMap.toValue(edge), a, a + perColumn, i1);
                while (b > a && xMap.toPixel(data.x(b - 1)) >= edge)
                    --b;
                while (b < i1 && xMap.toPixel(data.x(b)) < edge)
                    ++b;
            }
            // Columns hold about as many points as the one before: guess the next edge from that,
            // and ask for the memory there now, so its cache misses overlap this column's work.
            if (b > a)
                perColumn = b - a;
            data.prefetch(b + kAhead * perColumn);
            if (b <= a)
                continue;
            // First and last keep their true X, so the joins between columns rasterise as the
            // full line's do; the extremes sit mid-column, where the full line reaches them too.
            const double px = left + c + 0.5;
            const MinMax mm = data.yRange(a, b);
            if (!mm.isEmpty()) {
                // Visit the extreme nearer the first point first: the same pixels, less overdraw.
                // A gap within one column is narrower than a pixel: only gaps between columns
                // show, so only the columns' ends are tested.
                const double firstY = data.y(a);
                const bool minFirst = std::abs(firstY - mm.min) <= std::abs(firstY - mm.max);
                line.addAt(data.x(a), xMap.toPixel(data.x(a)), yMap.toPixel(firstY));
                line.add(px, yMap.toPixel(minFirst ? mm.min : mm.max));
                line.add(px, yMap.toPixel(minFirst ? mm.max : mm.min));
                line.addAt(data.x(b - 1), xMap.toPixel(data.x(b - 1)), yMap.toPixel(data.y(b - 1)), false);
            }
            a = b;
        }
        if (last > i1)
            addPoint(i1);
    }
    if (joinOut && last < end)
        addPoint(end - 1);
}

template <typename Points>
void buildPolylines(const Points& data, const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                    Decimation mode, PlotPolylines& out, double breakGap)
{
    out.clear();
    if (data.isEmpty() || clip.isEmpty())
        return;
    ClippedLine line(clip, out, breakGap);
    // Times that went back (a restart) split the points into runs in order; each run is
    // searched and decimated on its own. With more runs than columns there is no order worth
    // searching: the points are drawn in their order.
    const std::vector<PlotData::IndexRange> runs = data.orderedRuns();
    if (qsizetype(runs.size()) > qsizetype(std::ceil(clip.width())) + 1) {
        addRaw(data, 0, data.size(), xMap, yMap, line);
        return;
    }
    for (size_t k = 0; k < runs.size(); ++k)
        addOrderedRun(data, runs[k].begin, runs[k].end, k > 0, k + 1 < runs.size(), xMap, yMap, clip, mode,
                      line);
}

} // namespace

void BuildPlotPolylines(const PlotData& data, const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                        Decimation mode, PlotPolylines& out, double breakGap)
{
    buildPolylines(data, xMap, yMap, clip, mode, out, breakGap);
}

void BuildPlotPolylines(const PlotRing& data, const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                        Decimation mode, PlotPolylines& out, double breakGap)
{
    buildPolylines(data, xMap, yMap, clip, mode, out, breakGap);
}
