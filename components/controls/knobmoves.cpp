#include "knobmoves.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Adds the report of a leg from `cur` to `to` within one turn, split so that no step
// between reports exceeds half the range.
void AddLeg(std::vector<int>& out, int cur, int to, int range)
{
    const int half = std::max(1, range / 2);
    while (std::abs(to - cur) > half) {
        cur += to > cur ? half : -half;
        out.push_back(cur);
    }
    if (to != cur)
        out.push_back(to);
}

} // namespace

std::vector<int> KnobMoves(int from, int delta, int min, int max, bool wrapping)
{
    std::vector<int> out;
    if (max <= min || delta == 0)
        return out;
    from = std::clamp(from, min, max);
    if (!wrapping) {
        // In 64 bits, so that a huge delta cannot overflow past an end.
        const int to = int(std::clamp<long long>(static_cast<long long>(from) + delta, min, max));
        if (to != from)
            out.push_back(to);
        return out;
    }

    const int range = max - min;
    long long remaining = delta;
    int cur = from;
    if (remaining > 0) {
        if (cur == max) {
            out.push_back(min);
            cur = min;
        }
        while (cur + remaining > max) {
            remaining -= max - cur;
            AddLeg(out, cur, max, range);
            out.push_back(min);
            cur = min;
        }
    } else {
        if (cur == min) {
            out.push_back(max);
            cur = max;
        }
        while (cur + remaining < min) {
            remaining += cur - min;
            AddLeg(out, cur, min, range);
            out.push_back(max);
            cur = max;
        }
    }
    AddLeg(out, cur, int(cur + remaining), range);
    return out;
}

int KnobTurnStep(int last, int position, int min, int max)
{
    const long long range = static_cast<long long>(max) - min;
    const long long jump = static_cast<long long>(position) - last;
    if (range <= 0 || 10 * std::abs(jump) < 9 * range)
        return 0;
    return jump < 0 ? 1 : -1;
}

int KnobTurns::follow(int position)
{
    const int step = KnobTurnStep(m_last, position, m_min, m_max);
    m_turns += step;
    m_last = position;
    return step;
}

void KnobTurns::setTotal(long long total)
{
    const int r = range();
    if (r <= 0)
        return;
    // Floor division, so that negative totals count turns down and keep a position in range.
    long long turns = total / r;
    long long rest = total % r;
    if (rest < 0) {
        rest += r;
        --turns;
    }
    m_turns = turns;
    m_last = int(m_min + rest);
}
