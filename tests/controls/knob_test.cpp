#include "components/controls/knob.h"
#include "components/controls/knobmoves.h"

#include "tests/support/waitfor.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct MoveCase
{
    int from;
    int delta;
    int min;
    int max;
    bool wrapping;
    std::vector<int> reports;
};

std::vector<int> Reports(const QSignalSpy& spy)
{
    std::vector<int> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args.at(0).toInt());
    return out;
}

// A shown knob with the keyboard focus.
void ShowFocused(QWidget& w)
{
    w.resize(200, 200);
    w.show();
    w.activateWindow();
    w.setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return w.hasFocus(); }));
}

// Where the pointer points at `position` on a 0..100 multi-turn knob of no caption: the
// dial is centred in the widget with the end stop at the top.
QPoint DialPoint(const QWidget& w, double position, double radius = 60.0)
{
    const double a = position / 100.0 * 2 * std::numbers::pi;
    return QPoint(int(std::lround(w.width() / 2.0 + radius * std::sin(a))),
                  int(std::lround(w.height() / 2.0 - radius * std::cos(a))));
}

void Wheel(QWidget& w, int angleDelta)
{
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(KnobMoves, ReportsEachPassOverTheEndStopAsBothEnds)
{
    const MoveCase cases[] = {
        {99, 5, 0, 100, true, {100, 0, 4}},
        {2, -5, 0, 100, true, {0, 100, 97}},
        {100, 1, 0, 100, true, {0, 1}}, // 0 and 100 are one angle: leaving 100 upwards wraps first
        {0, -1, 0, 100, true, {100, 99}},
        {100, -1, 0, 100, true, {99}},
        {0, 1, 0, 100, true, {1}},
        {99, 1, 0, 100, true, {100}}, // reaching the stop is no pass yet
        {1, -1, 0, 100, true, {0}},
        {40, 7, 0, 100, true, {47}},
        {40, 0, 0, 100, true, {}},
        {9995, 10, 0, 10000, true, {10000, 0, 5}},
        {48, 5, -50, 50, true, {50, -50, -47}},
        // A whole turn and more: no leg between reports may read as a pass.
        {100, 100, 0, 100, true, {0, 50, 100}},
        {50, 250, 0, 100, true, {100, 0, 50, 100, 0, 50, 100}},
        {10, -80, 0, 100, true, {0, 100, 50, 30}},
        // A stop knob stops at its ends and reports nothing when it cannot move.
        {11, 5, 0, 12, false, {12}},
        {12, 1, 0, 12, false, {}},
        {0, -3, 0, 12, false, {}},
        {5, -2, 0, 12, false, {3}},
        {1, -1000000, 0, 2, false, {0}},
    };
    for (const MoveCase& c : cases) {
        EXPECT_EQ(KnobMoves(c.from, c.delta, c.min, c.max, c.wrapping), c.reports)
            << c.from << " by " << c.delta << " in " << c.min << ".." << c.max;
    }
}

// The reason for the reports: a caller that counts turns by the jump ends up with the
// knob's whole travel, from any position and by any amount.
TEST(KnobMoves, ACallerCountingTurnsByTheJumpFollowsEveryMove)
{
    for (int from = 0; from <= 100; ++from) {
        for (int delta = -350; delta <= 350; delta += 7) {
            KnobTurns turns(0, 100, from);
            for (const int position : KnobMoves(from, delta, 0, 100, true))
                turns.follow(position);
            ASSERT_EQ(turns.total(), from + delta) << from << " by " << delta;
        }
    }
}

TEST(KnobMoves, TurnStepsAndTotals)
{
    EXPECT_EQ(KnobTurnStep(100, 0, 0, 100), 1);
    EXPECT_EQ(KnobTurnStep(95, 4, 0, 100), 1);
    EXPECT_EQ(KnobTurnStep(0, 100, 0, 100), -1);
    EXPECT_EQ(KnobTurnStep(5, 95, 0, 100), -1); // 90% of the range is a pass
    EXPECT_EQ(KnobTurnStep(10, 95, 0, 100), 0);
    EXPECT_EQ(KnobTurnStep(10000, 0, 0, 10000), 1);

    // A typed total puts the knob where it shows that total, below zero too.
    KnobTurns turns(0, 100);
    turns.setTotal(-130);
    EXPECT_EQ(turns.turns(), -2);
    EXPECT_EQ(turns.position(), 70);
    EXPECT_EQ(turns.total(), -130);
    turns.follow(69);
    EXPECT_EQ(turns.total(), -131);
}

TEST(Knob, KeysAndWheelReportTheWrapOfAMultiTurnKnob)
{
    CKnob knob(CKnob::Kind::MultiTurn, 0, 100);
    QSignalSpy spy(&knob, &CKnob::positionChanged);
    ShowFocused(knob);

    knob.setPosition(99); // programmatic: no report
    knob.setSingleStep(5);
    EXPECT_EQ(knob.pageStep(), 10);
    QTest::keyClick(&knob, Qt::Key_Up);
    EXPECT_EQ(Reports(spy), (std::vector<int>{100, 0, 4}));
    spy.clear();
    QTest::keyClick(&knob, Qt::Key_PageDown);
    EXPECT_EQ(Reports(spy), (std::vector<int>{0, 100, 94}));
    spy.clear();
    QTest::keyClick(&knob, Qt::Key_Left);
    QTest::keyClick(&knob, Qt::Key_Right);
    QTest::keyClick(&knob, Qt::Key_PageUp);
    EXPECT_EQ(Reports(spy), (std::vector<int>{89, 94, 100, 0, 4}));
    spy.clear();
    // No ends to go to.
    QTest::keyClick(&knob, Qt::Key_Home);
    QTest::keyClick(&knob, Qt::Key_End);
    EXPECT_TRUE(spy.isEmpty());

    // One notch is one single step, and half notches add up.
    Wheel(knob, 120);
    EXPECT_EQ(Reports(spy), (std::vector<int>{9}));
    spy.clear();
    Wheel(knob, -60);
    EXPECT_TRUE(spy.isEmpty());
    Wheel(knob, -60);
    Wheel(knob, -120);
    EXPECT_EQ(Reports(spy), (std::vector<int>{4, 0, 100, 99}));
    EXPECT_EQ(knob.position(), 99);
}

TEST(Knob, ADragAcrossTheTopReportsTheWrapAsKeysDo)
{
    CKnob knob(CKnob::Kind::MultiTurn, 0, 100);
    QSignalSpy spy(&knob, &CKnob::positionChanged);
    ShowFocused(knob);

    knob.setPosition(97);
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, DialPoint(knob, 97));
    QTest::mouseMove(&knob, DialPoint(knob, 103));
    EXPECT_EQ(Reports(spy), (std::vector<int>{100, 0, 3}));
    spy.clear();
    // And back over the top, in small steps this time.
    QTest::mouseMove(&knob, DialPoint(knob, 101));
    QTest::mouseMove(&knob, DialPoint(knob, 99));
    QTest::mouseMove(&knob, DialPoint(knob, 97));
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, DialPoint(knob, 97));
    EXPECT_EQ(Reports(spy), (std::vector<int>{1, 0, 100, 99, 97}));
    spy.clear();

    // The keys' report of the same turn is the same.
    knob.setSingleStep(6);
    QTest::keyClick(&knob, Qt::Key_Up);
    EXPECT_EQ(Reports(spy), (std::vector<int>{100, 0, 3}));
    spy.clear();

    // Grabbed anywhere on the dial, the knob turns with the pointer from where it stands.
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, DialPoint(knob, 50, 40));
    QTest::mouseMove(&knob, DialPoint(knob, 60, 40));
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, DialPoint(knob, 60, 40));
    EXPECT_EQ(Reports(spy), (std::vector<int>{13}));
}

TEST(Knob, AStopKnobIsClampedAtItsEnds)
{
    CKnob knob(CKnob::Kind::Stop, 0, 12);
    QSignalSpy spy(&knob, &CKnob::positionChanged);
    ShowFocused(knob);

    knob.setPosition(11);
    QTest::keyClick(&knob, Qt::Key_PageUp);
    QTest::keyClick(&knob, Qt::Key_Up);
    Wheel(knob, 240);
    EXPECT_EQ(Reports(spy), (std::vector<int>{12}));
    spy.clear();
    QTest::keyClick(&knob, Qt::Key_Home);
    QTest::keyClick(&knob, Qt::Key_Down);
    QTest::keyClick(&knob, Qt::Key_PageDown);
    EXPECT_EQ(Reports(spy), (std::vector<int>{0}));
    spy.clear();
    QTest::keyClick(&knob, Qt::Key_End);
    EXPECT_EQ(Reports(spy), (std::vector<int>{12}));
    spy.clear();

    // Programmatic positions are clamped and silent.
    knob.setPosition(40);
    EXPECT_EQ(knob.position(), 12);
    knob.setRange(0, 5);
    EXPECT_EQ(knob.position(), 5);
    EXPECT_TRUE(spy.isEmpty());

    // Named positions make a clamped switch over them.
    CKnob modes(CKnob::Kind::MultiTurn, 0, 100);
    modes.setPositionCaptions({"Continuous", "Start on:", "Start at time:"});
    EXPECT_EQ(modes.kind(), CKnob::Kind::Stop);
    EXPECT_EQ(modes.maximum(), 2);
    QSignalSpy modeSpy(&modes, &CKnob::positionChanged);
    modes.stepBy(5);
    modes.stepBy(1);
    modes.stepBy(-1);
    EXPECT_EQ(Reports(modeSpy), (std::vector<int>{2, 1}));
}
