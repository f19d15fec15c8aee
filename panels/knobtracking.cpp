#include "knobtracking.h"

#include "components/controls/knobmoves.h"

#include <cmath>

using KnobTracking::kTurn;

namespace {

// +1 when the pointer passed the end stop going up, -1 going down, 0 within the turn: the
// knob's own rule for a multi-turn knob of one turn.
int EndStopPass(int last, int position)
{
    return KnobTurnStep(last, position, 0, kTurn);
}

} // namespace

int OffsetKnobTracking::setOffset(int offset)
{
    m_last = offset % kTurn; // C++ remainders keep the sign of the offset
    m_base = offset - m_last;
    return KnobTracking::PositionOf(m_last);
}

int OffsetKnobTracking::turnTo(int position, int offset)
{
    const int pass = EndStopPass(m_last, position);
    if (pass == 0)
        offset = m_base + position;
    else
        m_base += pass * kTurn;
    m_last = position;
    return offset;
}

int ScalingKnobTracking::setScaling(int scaling)
{
    m_last = scaling % kTurn;
    m_base = scaling - m_last;
    return KnobTracking::PositionOf(m_last);
}

int ScalingKnobTracking::ScalingOfBoxValue(double value)
{
    return static_cast<int>(std::trunc(value * 1000.0 + 0.5));
}

ScalingKnobTracking::Turn ScalingKnobTracking::turnTo(int position, int scaling)
{
    const int pass = EndStopPass(m_last, position);
    if (pass == 0) {
        scaling = m_base + position;
        if (scaling < 0) {
            scaling = 0;
            m_base = -kTurn;
        }
    } else {
        m_base += pass * kTurn;
    }
    m_last = position;
    if (m_base < 0) {
        m_base = -kTurn;
        return {scaling, false};
    }
    return {scaling, true};
}
