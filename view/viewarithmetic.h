#pragma once

#include <QPointF>
#include <QString>

#include <array>

// The scope view's arithmetic, kept apart from its widgets so it is tested as plain functions.

// A horizontal scroll bar over recording time: the extent is 0..extent ms, the visible
// page is page ms wide and starts at position.
struct ScrollBarState
{
    int extent = 0;
    int page = 1;
    int position = 0;
    // The X range the reference axis is set to: position .. position + page.
    double axisMinimum() const { return position; }
    double axisMaximum() const { return double(position) + page; }
    // The largest position a thumb can reach.
    int maxPosition() const { return extent > page ? extent - page : 0; }
};

// The bars for an X axis showing axisMin..axisMax after elapsedMs of recording.
ScrollBarState ScrollBarsFor(double axisMin, double axisMax, int elapsedMs, int timePerDiv);

enum class ScrollAction
{
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    Thumb,
    Left,
    Right
};

// The new position after a scroll action: lines move 10 ms, pages one page, the thumb
// goes where it is dragged; clamped to the bar's extent.
int ScrollTarget(const ScrollBarState& bar, ScrollAction action, int thumbPosition = 0);

// Where the graphs and their scroll bars go in the view: top and height of each.
struct ViewLayout
{
    int digitalTop = 0, digitalHeight = 0, digitalBarTop = 0;
    int analogTop = 0, analogHeight = 0, analogBarTop = 0;
    bool analogShown = true, digitalShown = true;
};
ViewLayout LayoutFor(int clientHeight, int barHeight, bool analogShown, bool digitalShown);

// The two cursors placed in a visible range: fractions of the width and height from the
// minimum, the analog graph's lower than the digital graph's.
std::array<QPointF, 2> CursorPlacement(double xMin, double xMax, double yMin, double yMax, bool digital);

// The cursors panel's figures: X in seconds, Y in display units, the period X2 - X1 and
// the amplitude Y2 - Y1; all zero when the cursors are hidden.
struct CursorReadouts
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, period = 0, amplitude = 0;
    bool operator==(const CursorReadouts&) const = default;
};
CursorReadouts ReadoutsFor(const QPointF& cursor1Ms, const QPointF& cursor2Ms, bool visible);

// "Value = 1.23\nTime = 4.567 seconds" for a pointer at (xMs, y).
QString HoverTooltipText(double xMs, double y);
