/*
 * Runs the one-line entry dialog modally, works on it from a zero-delay timer by typing and
 * pressing OK, then checks the value it returns and the prompts it raised. The first case checks
 * that blank text disables OK, and that accepting blank text anyway brings one warning and keeps
 * the dialog open; the second checks an allowed blank, the starting text, the window title and the
 * length cut.
 */
#include "dialogs/dlgentersomething.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the dialog modally, letting `act` work on it once it is showing.
int runWith(CDlgEnterSomething& dialog, const std::function<void()>& act)
{
    // The timer fires only once exec() below runs its event loop, so `act` works on the open
    // dialog and must end it, or exec() never returns.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

} // namespace

TEST(DlgEnterSomething, BlankValuesAreRefusedUnlessAllowed)
{
    // Collects the prompts the dialog raises; they are read back below as texts and icons.
    ScriptedUserPrompt prompt;
    CDlgEnterSomething dialog;
    dialog.setPrompt("Name:");
    bool okAtOpen = true;
    const int result = runWith(dialog, [&] {
        QPushButton* ok = dialog.buttons()->button(QDialogButtonBox::Ok);
        okAtOpen = ok->isEnabled();
        QTest::keyClicks(dialog.edit(), "x");
        EXPECT_TRUE(ok->isEnabled());
        QTest::keyClick(dialog.edit(), Qt::Key_Backspace);
        EXPECT_FALSE(ok->isEnabled());
        dialog.accept(); // as Enter would: refused with the message, the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(dialog.edit(), "abc");
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_FALSE(okAtOpen);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.value(), "abc");
    EXPECT_EQ(prompt.texts(), QStringList{"The field cannot be blank."});
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
}

TEST(DlgEnterSomething, YAxisCaptionAllowsEmptyAndKeepsTheLengthLimit)
{
    CDlgEnterSomething dialog;
    dialog.setPrompt("Please enter a caption for the Y-Axis:");
    dialog.setEmptyAllowed(true);
    dialog.setValue("Speed");
    dialog.setMaximumLength(8);
    const int result = runWith(dialog, [&] {
        EXPECT_EQ(dialog.edit()->text(), "Speed");
        EXPECT_EQ(dialog.windowTitle(), QCoreApplication::applicationName());
        dialog.edit()->clear();
        QTest::keyClicks(dialog.edit(), "0123456789");
        // Eight of the ten typed characters stay, because the maximum length set above drops the
        // rest.
        EXPECT_EQ(dialog.edit()->text(), "01234567");
        dialog.edit()->clear();
        EXPECT_TRUE(dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.value(), "");
}
