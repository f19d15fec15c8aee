// The multi-turn knob tip: learnt after its third close, and brought back to the panels
// that are open when the user asks for the default window layout.
#include "panels/knobtip.h"

#include "platform/settingsstore.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

int tipKey()
{
    return SettingsStore::instance().readInt(QStringLiteral("Settings"),
                                             QStringLiteral("KnobMultiTurnTipShown"), -1);
}

void enter(QWidget* knob)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(knob, &event);
}

} // namespace

TEST(KnobTip, RelearnBringsTheTipBackToEveryOpenPanel)
{
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("KnobMultiTurnTipShown"),
                                       0);
    QWidget panel;
    auto* knob = new QWidget(&panel);
    auto* laterKnob = new QWidget(&panel);
    knob->setGeometry(0, 0, 40, 40);
    laterKnob->setGeometry(50, 0, 40, 40);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    auto* tip = new CKnobTip(&panel);
    tip->attach(knob);
    for (int i = 0; i < CKnobTip::kClosesToLearn; ++i) {
        enter(knob);
        ASSERT_TRUE(tip->isShowing()) << i;
        tip->close();
    }
    EXPECT_FALSE(tip->isAttached());
    EXPECT_EQ(tipKey(), 1);
    enter(knob);
    EXPECT_FALSE(tip->isShowing());
    // A panel opened once the tip is learnt starts without it.
    auto* later = new CKnobTip(&panel);
    later->attach(laterKnob);
    EXPECT_FALSE(later->isAttached());

    CKnobTip::Relearn();
    EXPECT_EQ(tipKey(), 0);
    EXPECT_EQ(CKnobTip::closeCount(), 0);
    ASSERT_TRUE(tip->isAttached());
    ASSERT_TRUE(later->isAttached());
    enter(knob);
    EXPECT_TRUE(tip->isShowing());
    enter(laterKnob);
    EXPECT_TRUE(later->isShowing());

    // Learnt again the same way: three closes in all.
    tip->close();
    later->close();
    EXPECT_TRUE(tip->isAttached());
    enter(knob);
    tip->close();
    EXPECT_FALSE(tip->isAttached());
    EXPECT_EQ(tipKey(), 1);
}
