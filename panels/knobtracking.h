#pragma once

// The turn arithmetic of a channel panel's offset and scaling knobs. Each is a multi-turn
// knob of positions 0..100 whose position adds to a base; the base moves by one turn
// each time the pointer passes the end stop, so one full turn changes the offset by 100
// and the scaling by 0.1, and the scaling never goes below 0.
//
// A tracker keeps the knob's last position and the base. Both start from the channel's
// value (when the controls are filled or a value is typed into the box): the base is the
// value truncated toward zero to a whole turn, the last position the remainder, which
// keeps the sign of the value. The knob shows a negative remainder one turn up.
namespace KnobTracking {

inline constexpr int kTurn = 100;

// The knob position that shows a remainder.
inline int PositionOf(int remainder)
{
    return remainder < 0 ? remainder + kTurn : remainder;
}

} // namespace KnobTracking

class OffsetKnobTracking
{
public:
    // Starts from an offset; the knob position that shows it.
    int setOffset(int offset);
    // The knob reported `position`: the offset after it, `offset` itself when the step
    // passed the end stop (the base moved a turn instead).
    int turnTo(int position, int offset);

    int base() const { return m_base; }
    int last() const { return m_last; }

private:
    int m_base = 0;
    int m_last = 0;
};

// The scaling in thousandths (1000 is a scaling of 1.000); the base a multiple of 100
// thousandths, held as a whole number so that ten turns make exactly 1.000.
class ScalingKnobTracking
{
public:
    // Starts from a scaling; the knob position that shows it.
    int setScaling(int scaling);
    // The scaling a value typed into the box stands for: rounded half up to thousandths.
    static int ScalingOfBoxValue(double value);

    struct Turn
    {
        int scaling = 0;
        // False once the base has gone below 0: the knob turned down past a scaling of 0,
        // and nothing is shown or announced.
        bool shown = true;
    };
    // The knob reported `position` while the channel's scaling was `scaling`.
    Turn turnTo(int position, int scaling);

    // In thousandths; -100 (a base of -0.1) while the knob is turned down below 0.
    int base() const { return m_base; }
    int last() const { return m_last; }

private:
    int m_base = 0;
    int m_last = 0;
};
