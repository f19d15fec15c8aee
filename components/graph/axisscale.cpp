#include "axisscale.h"

#include <algorithm>
#include <cmath>

LabelFormat ParseLabelFormat(const QString& format, const QString& separator)
{
    LabelFormat result;
    QString pattern = format.trimmed();
    if (pattern.startsWith(QLatin1Char('*'))) {
        // The multiplier is written the C way ("1E-3") whatever the user's separator.
        qsizetype end = 1;
        while (end < pattern.size() && QStringLiteral("0123456789.eE+-").contains(pattern[end]))
            ++end;
        bool ok = false;
        const double factor = pattern.mid(1, end - 1).toDouble(&ok);
        if (ok && std::isfinite(factor))
            result.factor = factor;
        pattern = pattern.mid(end).trimmed();
    }
    if (pattern.isEmpty())
        return result;

    qsizetype point = separator.isEmpty() ? -1 : pattern.indexOf(separator);
    qsizetype sepLength = separator.size();
    if (point < 0) {
        point = pattern.indexOf(QLatin1Char('.'));
        sepLength = 1;
    }
    result.minDecimals = 0;
    result.maxDecimals = 0;
    if (point < 0)
        return result;
    for (qsizetype i = point + sepLength; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('0')) {
            ++result.minDecimals;
            ++result.maxDecimals;
        } else if (pattern[i] == QLatin1Char('#')) {
            ++result.maxDecimals;
        } else {
            break;
        }
    }
    result.maxDecimals = std::min(result.maxDecimals, 15);
    result.minDecimals = std::min(result.minDecimals, result.maxDecimals);
    return result;
}

QString FormatAxisLabel(double value, const LabelFormat& format, const QString& separator)
{
    const double v = value * format.factor;
    if (!std::isfinite(v))
        return QString::number(v);
    QString text = QString::number(v, 'f', format.maxDecimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype keep = text.size();
        const qsizetype minEnd = point + 1 + format.minDecimals;
        while (keep > minEnd && text[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            keep = point;
        text.truncate(keep);
        if (keep > point)
            text.replace(point, 1, separator.isEmpty() ? QStringLiteral(".") : separator);
    }
    // Rounding may leave "-0": a label never shows a signed zero.
    if (text.startsWith(QLatin1Char('-')) && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('1') && c <= QLatin1Char('9');
        }))
        text.remove(0, 1);
    return text;
}

double NiceStep(double rough)
{
    if (!(rough > 0.0) || !std::isfinite(rough))
        return 1.0;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack so that 0.3 / 3 counts as 0.1, not 0.2.
        if (m * decade >= rough * (1.0 - 1e-9))
            return m * decade;
    }
    return 10.0 * decade;
}

namespace {

double tickCount(double lo, double hi, double step)
{
    return std::floor(hi / step + 1e-9) - std::ceil(lo / step - 1e-9) + 1.0;
}

// The next coarser (up) or finer (down) step in the 1, 2, 5 series from `step`.
double nextStep(double step, bool up)
{
    const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / decade;
    if (up)
        return m < 1.5 ? 2 * decade : m < 3.5 ? 5 * decade : 10 * decade;
    return m > 7.5 ? 5 * decade : m > 3.5 ? 2 * decade : m > 1.5 ? decade : 0.5 * decade;
}

} // namespace

std::vector<double> AxisTicks(double lo, double hi, double spacing, int maxTicks)
{
    std::vector<double> ticks;
    if (lo > hi)
        std::swap(lo, hi);
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return ticks;
    maxTicks = std::max(maxTicks, 2);
    // Each bound scaled on its own: the span of the widest ranges overflows.
    double step = spacing > 0.0 && std::isfinite(spacing) ? spacing : NiceStep(hi / 8.0 - lo / 8.0);
    // Both walks along the 1, 2, 5 series stop where the step stops changing or leaves the
    // finite range, so they end for any range; a NaN count counts as too many.
    while (!(tickCount(lo, hi, step) <= maxTicks)) {
        const double coarser = nextStep(step, true);
        if (!std::isfinite(coarser) || !(coarser > step))
            break;
        step = coarser;
    }
    while (tickCount(lo, hi, step) < 2) {
        const double finer = nextStep(step, false);
        if (!(finer > 0.0) || !(finer < step) || !(tickCount(lo, hi, finer) <= maxTicks))
            break;
        step = finer;
    }
    const double k0 = std::ceil(lo / step - 1e-9);
    const double k1 = std::floor(hi / step + 1e-9);
    if (!std::isfinite(k0) || !std::isfinite(k1) || k1 < k0)
        return ticks;
    // Counted by an integer: near 1e16 adding 1 to k no longer changes it.
    const int count = int(std::min(k1 - k0 + 1.0, double(maxTicks)));
    for (int i = 0; i < count; ++i) {
        const double t = (k0 + i) * step;
        if (std::isfinite(t) && (ticks.empty() || t > ticks.back()))
            ticks.push_back(t);
    }
    return ticks;
}

AxisRange AutoscaleRange(const MinMax& data, const AxisRange& current)
{
    if (data.isEmpty() || !std::isfinite(data.min) || !std::isfinite(data.max))
        return current;
    double lo = data.min, hi = data.max;
    if (hi - lo <= std::abs(hi) * 1e-12) {
        const double half = std::max(std::abs(hi) * 0.1, 1.0);
        lo -= half;
        hi += half;
    }
    const double pad = (hi - lo) * 0.05;
    lo -= pad;
    hi += pad;
    const double step = NiceStep((hi - lo) / 8.0);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

AxisRange LimitZoom(double lo, double hi, const LabelFormat& format)
{
    if (lo > hi)
        std::swap(lo, hi);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {lo, hi};
    // A label's last decimal in axis units; ten of them leave at least two ticks that differ.
    const double factor =
        std::isfinite(format.factor) && format.factor != 0.0 ? std::abs(format.factor) : 1.0;
    const double lastDecimal = std::pow(10.0, -format.maxDecimals) / factor;
    const double centre = lo / 2.0 + hi / 2.0;
    // Far above the rounding of a double there, so that ticks and pixel columns still differ.
    const double minimum = std::max(10.0 * lastDecimal, std::abs(centre) * 1e-11);
    if (hi - lo >= minimum)
        return {lo, hi};
    return {centre - minimum / 2.0, centre + minimum / 2.0};
}
