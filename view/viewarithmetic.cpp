/*
 * Pure arithmetic for the scope view: scroll bar state from the visible X range and recording
 * time, scroll actions on that state, vertical layout of the graphs and their bars, cursor
 * placement and readouts, and hover text. All X values are in milliseconds.
 */
#include "viewarithmetic.h"

#include <algorithm>
#include <cmath>

ScrollBarState ScrollBarsFor(double axisMin, double axisMax, int elapsedMs, int timePerDiv)
{
    ScrollBarState bar;
    // The extent covers whichever is largest: elapsed time, ten divisions, or the axis end. For
    // example, 3000 ms elapsed at 200 ms per division with axisMax 2500 gives 3000.
    bar.extent = static_cast<int>(std::max({double(elapsedMs), 10.0 * timePerDiv, axisMax}));
    const double width = axisMax - axisMin;
    bar.page = width == 0 ? 1 : static_cast<int>(width);
    // An axis ending below zero, such as -500..-100, yields position -400.
    bar.position = static_cast<int>(axisMax < 0 ? axisMin - axisMax : axisMin);
    return bar;
}

int ScrollTarget(const ScrollBarState& bar, ScrollAction action, int thumbPosition)
{
    int position = bar.position;
    switch (action) {
    case ScrollAction::LineLeft:
        position -= 10;
        break;
    case ScrollAction::LineRight:
        position += 10;
        break;
    case ScrollAction::PageLeft:
        position -= bar.page;
        break;
    case ScrollAction::PageRight:
        position += bar.page;
        break;
    case ScrollAction::Thumb:
        position = thumbPosition;
        break;
    case ScrollAction::Left:
        position = 0;
        break;
    case ScrollAction::Right:
        position = bar.maxPosition();
        break;
    }
    // Extent 3000, page 1000 and position 1500 with PageRight gives 2500, clamped to 2000.
    return std::clamp(position, 0, bar.maxPosition());
}

ViewLayout LayoutFor(int clientHeight, int barHeight, bool analogShown, bool digitalShown)
{
    ViewLayout l;
    l.analogShown = analogShown;
    l.digitalShown = digitalShown;
    if (analogShown && digitalShown) {
        l.digitalTop = 0;
        // With both graphs, the digital graph gets a third of the height left after the bottom
        // bar, minus its own bar. For clientHeight 620 and barHeight 20, digital is 0..180, its
        // bar is at 180, analog is 200..600 and its bar is at 600.
        l.digitalHeight = (clientHeight - barHeight) / 3 - barHeight;
        l.digitalBarTop = l.digitalHeight;
        l.analogTop = l.digitalBarTop + barHeight;
        l.analogHeight = clientHeight - l.analogTop - barHeight;
        l.analogBarTop = clientHeight - barHeight;
    } else if (analogShown) {
        // A single graph starts at the top with its bar directly below it. The hidden graph's
        // fields stay zero.
        l.analogHeight = clientHeight - barHeight;
        l.analogBarTop = l.analogHeight;
    } else if (digitalShown) {
        l.digitalHeight = clientHeight - barHeight;
        l.digitalBarTop = l.digitalHeight;
    }
    return l;
}

std::array<QPointF, 2> CursorPlacement(double xMin, double xMax, double yMin, double yMax, bool digital)
{
    const double w = xMax - xMin;
    const double h = yMax - yMin;
    const double y1 = digital ? 0.25 : 0.05;
    const double y2 = digital ? 0.5 : 0.1;
    return {QPointF(xMin + 0.08 * w, yMin + y1 * h), QPointF(xMin + 0.16 * w, yMin + y2 * h)};
}

CursorReadouts ReadoutsFor(const QPointF& c1, const QPointF& c2, bool visible)
{
    if (!visible)
        return {};
    CursorReadouts r;
    // Milliseconds are divided by 1000 to give seconds. Cursors at 1500 and 2250 ms read 1.5 and
    // 2.25, with a period of 0.75.
    r.x1 = c1.x() / 1000.0;
    r.x2 = c2.x() / 1000.0;
    r.y1 = c1.y();
    r.y2 = c2.y();
    r.period = r.x2 - r.x1;
    r.amplitude = r.y2 - r.y1;
    return r;
}

QString HoverTooltipText(double xMs, double y)
{
    return QStringLiteral("Value = %1\nTime = %2 seconds")
        .arg(QString::asprintf("%.2f", y), QString::asprintf("%.3f", xMs / 1000.0));
}
