#pragma once

#include "plotdata.h"
#include "plotring.h"

#include <QPointF>
#include <QRectF>

#include <vector>

// A linear map between axis values and painter coordinates: v0 maps to p0, v1 to p1.
struct AxisMap
{
    double v0 = 0.0;
    double v1 = 1.0;
    double p0 = 0.0;
    double p1 = 1.0;

    double toPixel(double v) const
    {
        const double span = v1 - v0;
        return p0 + (span != 0.0 ? (v - v0) / span : 0.5) * (p1 - p0);
    }
    double toValue(double p) const
    {
        const double span = p1 - p0;
        return v0 + (span != 0.0 ? (p - p0) / span : 0.0) * (v1 - v0);
    }
};

// Polylines in painter coordinates, already clipped to a box: points[starts[k]] up to
// the next start (or the end) is one polyline.
struct PlotPolylines
{
    std::vector<QPointF> points;
    std::vector<qsizetype> starts;

    void clear()
    {
        points.clear();
        starts.clear();
    }
    qsizetype lineLength(size_t k) const
    {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : qsizetype(points.size());
        return end - starts[k];
    }
};

enum class Decimation
{
    MinMaxPerColumn, // first, min, max and last point of every pixel column: looks the same as every point
    EveryPoint,      // every point in view; for comparison
};

// Whether a trace's line breaks between consecutive points at X x0 and x1: a gap wider than
// `breakGap` was not measured and is not drawn. A gap of 0 or less never breaks.
inline bool IsTraceBreak(double x0, double x1, double breakGap)
{
    return breakGap > 0.0 && x1 - x0 > breakGap;
}

// The line of one plot through the columns of `clip` (painter coordinates; X grows left to
// right). With MinMaxPerColumn the cost follows the width in pixels, not the number of
// points: each column's extremes come from the data's pyramid, so a one-sample spike stays.
// Points with a NaN or infinite Y are left out; the line joins their neighbours. Where
// IsTraceBreak holds between neighbours the line ends and a new one starts.
void BuildPlotPolylines(const PlotData& data, const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                        Decimation mode, PlotPolylines& out, double breakGap = 0.0);
void BuildPlotPolylines(const PlotRing& data, const AxisMap& xMap, const AxisMap& yMap, const QRectF& clip,
                        Decimation mode, PlotPolylines& out, double breakGap = 0.0);
