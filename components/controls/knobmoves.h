#pragma once

#include <vector>

// The turn arithmetic of a knob, without a widget.
//
// A multi-turn (wrapping) knob has its minimum and maximum at the same angle, the end stop
// at the top of the dial. Callers count turns from the positions the knob reports: a jump
// of at least 90% of the range between two reports is a pass over the end stop (high to
// low one turn up, low to high one turn down). So every pass is reported as the two ends,
// in the order the pointer meets them, and no other step between reports is that long.

// The positions a knob at `from` reports, in order, when turned by `delta` single units
// within [min, max]. A wrapping knob going up past max reports max, then min, then goes
// on from there (down likewise: min, max); at max, going up first reports the wrap to
// min (and at min going down the wrap to max). A clamped knob stops at its ends. Empty
// when the position does not change. A leg longer than half the range is reported in
// halves, so that only the passes read as turns.
std::vector<int> KnobMoves(int from, int delta, int min, int max, bool wrapping);

// How a caller reads two successive reports of a wrapping knob: +1 when the pointer
// passed the end stop going up (high to low), -1 going down (low to high), 0 otherwise.
int KnobTurnStep(int last, int position, int min, int max);

// Follows a multi-turn knob's reports and counts its turns, so that a caller turning
// past the end stop keeps counting: total() is turns x range + (position - min).
class KnobTurns
{
public:
    KnobTurns(int min, int max, int position = 0) : m_min(min), m_max(max), m_last(position) {}

    // Takes one reported position; returns the turn step it made (see KnobTurnStep).
    int follow(int position);
    // Starts over at a total, e.g. when the value was typed: the turns and the knob
    // position that show it.
    void setTotal(long long total);

    long long total() const { return m_turns * range() + (m_last - m_min); }
    long long turns() const { return m_turns; }
    int position() const { return m_last; }
    int range() const { return m_max - m_min; }

private:
    int m_min;
    int m_max;
    int m_last;
    long long m_turns = 0;
};
