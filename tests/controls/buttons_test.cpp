/*
 * Widget tests for CSwitch, CStateButton and CSlide, plus the controls demo run as a separate
 * program. Each control test checks that the change signal fires only for user input (mouse, keys,
 * wheel) and never for setOn or setValue. The helpers show a widget, wait for it to gain keyboard
 * focus so key clicks reach it, and turn a QSignalSpy into the list of first arguments it
 * recorded. The demo test runs the program offscreen, has it save a PNG, and checks the image's
 * size and colours.
 */
#include "components/controls/slide.h"
#include "components/controls/statebutton.h"
#include "components/controls/switch.h"

#include "tests/support/waitfor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Key clicks sent before the window holds focus could be lost, so this waits for hasFocus.
void ShowFocused(QWidget& w)
{
    w.show();
    w.activateWindow();
    w.setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return w.hasFocus(); }));
}

std::vector<QVariant> Reports(const QSignalSpy& spy)
{
    std::vector<QVariant> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args.at(0));
    return out;
}

} // namespace

TEST(Switch, ReportsOnlyWhatTheUserDoes)
{
    CSwitch sw("Rising", "Falling");
    QSignalSpy spy(&sw, &CSwitch::toggled);
    sw.resize(sw.sizeHint());
    ShowFocused(sw);

    // Programmatic changes update the state but emit nothing.
    sw.setOn(true);
    EXPECT_TRUE(sw.isOn());
    EXPECT_TRUE(spy.isEmpty());

    // The lever flips; a caption or an arrow chooses its side, and a side already chosen
    // is no change.
    QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(6, sw.height() / 2));
    QTest::keyClick(&sw, Qt::Key_Space);
    QTest::keyClick(&sw, Qt::Key_Down);
    QTest::keyClick(&sw, Qt::Key_Up);
    QTest::keyClick(&sw, Qt::Key_Left);
    QTest::keyClick(&sw, Qt::Key_Right);
    EXPECT_EQ(Reports(spy), (std::vector<QVariant>{false, true, false, true}));
    EXPECT_TRUE(sw.isOn());
    spy.clear();
    // The "Rising" caption is on the top line, beside the lever.
    QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(sw.width() - 4, 6));
    QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(sw.width() - 4, 6));
    EXPECT_EQ(Reports(spy), (std::vector<QVariant>{false}));

    sw.setEnabled(false);
    // A disabled switch ignores the click, so the count stays at 1.
    QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(6, sw.height() / 2));
    EXPECT_EQ(spy.size(), 1);
}

TEST(StateButton, ReportsOnlyWhatTheUserDoes)
{
    CStateButton button("Enable");
    button.setColour(QColor(0x1E, 0x4B, 0x00));
    button.resize(button.sizeHint());
    QSignalSpy spy(&button, &CStateButton::toggled);
    ShowFocused(button);

    // Neither setOn call emits toggled.
    button.setOn(true);
    button.setOn(false);
    EXPECT_TRUE(spy.isEmpty());

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isOn());
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_FALSE(button.isOn());
    // Let go off the button: no click, as with any push button.
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseMove(&button, QPoint(button.width() + 20, 2));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(button.width() + 20, 2));
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(Reports(spy), (std::vector<QVariant>{true, false}));
    EXPECT_FALSE(button.isOn());
}

TEST(Slide, ReportsOnlyWhatTheUserDoes)
{
    CSlide slide;
    slide.setCaption("Max. samples (*10,000)");
    slide.setRange(1, 100);
    slide.resize(300, slide.sizeHint().height());
    QSignalSpy spy(&slide, &CSlide::valueChanged);
    ShowFocused(slide);

    // 500 is clamped to the range maximum 100, and none of these calls emits.
    slide.setValue(20);
    slide.setValue(500);
    EXPECT_EQ(slide.value(), 100);
    slide.setValue(20);
    EXPECT_TRUE(spy.isEmpty());

    // From 20: Right gives 21, PageUp 30, End 100, Up at the maximum nothing, Home 1, and one
    // wheel notch up 2.
    QTest::keyClick(&slide, Qt::Key_Right);
    QTest::keyClick(&slide, Qt::Key_PageUp);
    QTest::keyClick(&slide, Qt::Key_End);
    QTest::keyClick(&slide, Qt::Key_Up);
    QTest::keyClick(&slide, Qt::Key_Home);
    QWheelEvent wheel(QPointF(150, 20), slide.mapToGlobal(QPointF(150, 20)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slide, &wheel);
    EXPECT_EQ(Reports(spy), (std::vector<QVariant>{21, 30, 100, 1, 2}));
    spy.clear();

    // A click on the groove sets the value there; a drag carries it to the end and stops.
    const int grooveY = slide.fontMetrics().height() + 2 + 2 + 11;
    QTest::mousePress(&slide, Qt::LeftButton, Qt::NoModifier, QPoint(slide.width() / 2, grooveY));
    ASSERT_EQ(spy.size(), 1);
    // The middle of a 300 px slide over 1..100 should land within 2 of 50.
    EXPECT_NEAR(spy.at(0).at(0).toInt(), 50, 2);
    // Dragging 50 px past the right edge clamps at the maximum.
    QTest::mouseMove(&slide, QPoint(slide.width() + 50, grooveY));
    QTest::mouseRelease(&slide, Qt::LeftButton, Qt::NoModifier, QPoint(slide.width() + 50, grooveY));
    EXPECT_EQ(slide.value(), 100);
    EXPECT_EQ(spy.last().at(0).toInt(), 100);
}

// The demo window as a user starts it: it lays every control out, renders and exits
// cleanly.
TEST(ControlsDemo, RendersTheWindowAndExits)
{
    const QString png = QDir::temp().filePath(QStringLiteral("controlsdemo.png"));
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the demo render without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(VARNESK_CONTROLSDEMO), {QStringLiteral("--png"), png});
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    // On failure, the demo's stderr is shown with the exit code.
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 900);
    EXPECT_GE(image.height(), 600);
    // A black panel with lit amber labels on it.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    bool amber = false;
    // Scans every second pixel in both directions until one matches the amber label colour.
    for (int y = 0; y < image.height() && !amber; y += 2) {
        for (int x = 0; x < image.width() && !amber; x += 2)
            amber = image.pixelColor(x, y) == QColor(0xFF, 0xB4, 0x28);
    }
    EXPECT_TRUE(amber);
}
