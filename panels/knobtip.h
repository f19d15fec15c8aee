#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class QWidget;
class CKnobTipBalloon;

// The balloon that tells a new user the channel panel's knobs are multi-turn knobs. It is
// attached to the knobs while "Settings"/"KnobMultiTurnTipShown" is 0 and shows while the
// pointer rests on one of them, for at most kShowMs. Every close counts in a counter shared
// by the whole process; at the third the key becomes 1 and the tip leaves the knobs, until
// Relearn() brings every tip back.
class CKnobTip : public QObject
{
    Q_OBJECT

public:
    static constexpr int kShowMs = 10000;
    static constexpr int kClosesToLearn = 3;
    static const char* const kTitle;
    static const char* const kText;

    // The balloon is a tool window of `owner`'s. The tip starts attached when Wanted().
    explicit CKnobTip(QWidget* owner);
    ~CKnobTip() override;

    // Whether the key asks for the tip: "KnobMultiTurnTipShown" is 0.
    static bool Wanted();
    // Closes of any tip in this process so far.
    static int closeCount();
    // The user asked for the tip again ("Default Window Layout"): the key goes back to 0,
    // the closes are counted anew, and every tip that exists attaches to its knobs again.
    static void Relearn();

    // The knob is the tip's for its life; it shows the tip while the tip is attached.
    void attach(QWidget* knob);
    // False once the tip has been closed often enough and left its knobs.
    bool isAttached() const { return m_attached; }
    bool isShowing() const;
    // The balloon widget, for a look at it; null once the tip has left.
    QWidget* balloon() const;

    // Shows the balloon at a knob (a pointer that comes to rest on it does this).
    void showAt(QWidget* knob);
    // Hides a showing balloon and counts the close.
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detach();
    void reattach();

    QPointer<CKnobTipBalloon> m_balloon;
    std::vector<QPointer<QWidget>> m_knobs;
    QTimer m_timer;
    bool m_attached = true;
};
