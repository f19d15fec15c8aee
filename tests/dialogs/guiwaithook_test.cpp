/*
 * Tests that a GuiWaitHook, installed as the wait hook, shows a named progress box during a long
 * WaitHook::await. Under the box, other windows keep running their timers and repainting. Pressing
 * Cancel ends the wait as Cancelled; otherwise the bound ends it as TimedOut, and either way the
 * box goes with it. Each test installs the hook and puts the previous one back. A QTimer polls for
 * the box from inside the wait's own event loop.
 */
#include "dialogs/guiwaithook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window that repaints itself on a timer, as the scope does while it records.
class BusyWindow : public QWidget
{
public:
    int ticks = 0;
    int paints = 0;

    BusyWindow()
    {
        resize(200, 100);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            ++ticks;
            update();
        });
        m_timer.start(20);
    }

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }

private:
    QTimer m_timer;
};

// Returns the visible top-level widget carrying the hook's box name, or null when none is visible,
// so a null after the wait shows the box has gone.
QProgressDialog* waitBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(GuiWaitHook::kBoxName) && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

} // namespace

TEST(GuiWaitHook, ALongWaitShowsTheBoxKeepsPaintingAndEndsOnCancel)
{
    BusyWindow window;
    window.show();
    GuiWaitHook hook(&window);
    WaitHook* previous = WaitHook::install(&hook);

    // Watches the wait from inside its event loop, as the user would, and presses Cancel
    // once the window has gone on painting under the box for a while.
    int ticksWhenShown = -1;
    int paintsWhenShown = -1;
    QString text;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QProgressDialog* box = waitBox();
        if (!box)
            return;
        // The first sighting records the counts. Cancel is pressed only once ticks and paints have
        // both grown by five, which proves the window went on repainting under the box.
        if (ticksWhenShown < 0) {
            ticksWhenShown = window.ticks;
            paintsWhenShown = window.paints;
            text = box->labelText();
        } else if (window.paints >= paintsWhenShown + 5 && window.ticks >= ticksWhenShown + 5) {
            box->findChild<QPushButton*>()->click();
        }
    });
    user.start(10);

    QElapsedTimer elapsed;
    elapsed.start();
    // The condition never holds and the bound is 60 s, so only Cancel can end the wait early; the
    // 30 s check below confirms it did.
    const WaitHook::End end = WaitHook::await([] { return false; }, 60000);
    WaitHook::install(previous);

    EXPECT_EQ(end, WaitHook::End::Cancelled);
    EXPECT_LT(elapsed.elapsed(), 30000);
    EXPECT_GE(ticksWhenShown, 0) << "the box never showed";
    EXPECT_EQ(text, QStringLiteral("Waiting for the drive..."));
    EXPECT_EQ(waitBox(), nullptr); // gone with the wait
}

TEST(GuiWaitHook, ItsBoundEndsALongWaitAndTakesTheBoxAway)
{
    GuiWaitHook hook;
    WaitHook* previous = WaitHook::install(&hook);
    bool boxSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { boxSeen = boxSeen || waitBox(); });
    watch.start(5);
    // The bound exceeds kGraceMs by 300 ms, leaving time for the box to show before the wait times
    // out.
    EXPECT_EQ(WaitHook::await([] { return false; }, GuiWaitHook::kGraceMs + 300), WaitHook::End::TimedOut);
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(waitBox(), nullptr);
    WaitHook::install(previous);
}
