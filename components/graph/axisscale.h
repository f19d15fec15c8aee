#pragma once

#include "plotdata.h"

#include <QString>

#include <vector>

// How axis labels are written: a multiplier and a number of decimals.
struct LabelFormat
{
    double factor = 1.0;
    int minDecimals = 0;
    int maxDecimals = 8;
};

// Reads a label format: an optional multiplier "*<number>" ("*1E-3" shows milliseconds as
// seconds), then an optional number pattern whose decimal separator (the caller's, or ".")
// is followed by '0' (decimal always shown) and '#' (shown when not zero): ",########"
// shows up to eight decimals. Without a pattern labels show up to eight decimals.
LabelFormat ParseLabelFormat(const QString& format, const QString& separator);

// The label of one axis value, with the caller's decimal separator.
QString FormatAxisLabel(double value, const LabelFormat& format, const QString& separator);

// The smallest of 1, 2, 5 times a power of ten that is at least `rough`.
double NiceStep(double rough);

// Major tick positions in lo..hi: multiples of `spacing` (a nice automatic step when it is
// not positive), coarsened while there would be more than maxTicks and refined while fewer
// than two would show.
std::vector<double> AxisTicks(double lo, double hi, double spacing, int maxTicks);

// An automatic axis range around data: padded by 5% of the span on each side and rounded
// out to a nice step; flat data gets a span of its own. `empty` data gives lo..hi unchanged.
struct AxisRange
{
    double min = 0.0;
    double max = 0.0;
};
AxisRange AutoscaleRange(const MinMax& data, const AxisRange& current);

// lo..hi widened about its centre, when too narrow, to the smallest span whose ticks the
// labels of `format` still tell apart and the axis still maps to distinct pixels.
AxisRange LimitZoom(double lo, double hi, const LabelFormat& format);
