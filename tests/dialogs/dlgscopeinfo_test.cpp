/*
 * Checks the scope information dialog, a text editor run modally with given text and closed by its
 * OK button, whose text() gives the result. Each test sets the text, runs the dialog with `act`
 * from a zero-delay timer, and reads text() after exec() returns. The cases cover where the caret
 * and scroll bar start, the help topic, the kMaxLength cut for set, typed and pasted text, and
 * that text accepted unchanged comes back exactly as it was given.
 */
#include "dialogs/dlgscopeinfo.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

int runWith(CDlgScopeInfo& dialog, const std::function<void()>& act)
{
    // Fires once exec() runs its loop; `act` must close the dialog, or exec() never returns.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

void pressOk(CDlgScopeInfo& dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
}

} // namespace

TEST(DlgScopeInfo, OpensWithTheCaretAtTheEndInViewAndFocused)
{
    QString text;
    // Three hundred lines, so the scroll bar has a range for the checks below.
    for (int line = 1; line <= 300; ++line)
        text += QStringLiteral("Run %1: ramp to rated speed\n").arg(line);
    text += QStringLiteral("last line");
    CDlgScopeInfo dialog;
    dialog.setText(text);
    QSignalSpy help(&dialog, &CDlgScopeInfo::helpRequested);
    const int result = runWith(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Scope Information");
        QPlainTextEdit* edit = dialog.edit();
        EXPECT_TRUE(edit->textCursor().atEnd());
        const QScrollBar* bar = edit->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        // Scrolled to the bottom, where the caret is.
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(dialog.focusWidget(), edit);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("helpButton")), Qt::LeftButton);
        // Typing goes where the caret is: the end.
        QTest::keyClicks(edit, "!");
        pressOk(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.text(), text + "!");
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help.value(0).value(0).toInt(), 175);
}

TEST(DlgScopeInfo, TextIsCutToTheLimitWhetherSetTypedOrPasted)
{
    CDlgScopeInfo dialog;
    // Five over the limit: setText must keep only the first kMaxLength.
    dialog.setText(QString(CDlgScopeInfo::kMaxLength + 5, QLatin1Char('a')));
    const int result = runWith(dialog, [&] {
        QPlainTextEdit* edit = dialog.edit();
        // Compared as flags: a failure would print ten thousand characters.
        EXPECT_TRUE(edit->toPlainText() == QString(CDlgScopeInfo::kMaxLength, QLatin1Char('a')));
        // At the limit, typed characters are dropped.
        QTest::keyClicks(edit, "bc");
        EXPECT_TRUE(edit->toPlainText() == QString(CDlgScopeInfo::kMaxLength, QLatin1Char('a')));

        // Twenty characters chosen at the front, fifty pasted over them: twenty fit.
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(QString(50, QLatin1Char('x')));
        // Pasting replaces the twenty selected characters, so only the room they free is
        // available: twenty of the fifty x's go in, and the caret ends after them at 20.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText().size(), CDlgScopeInfo::kMaxLength);
        EXPECT_EQ(edit->toPlainText().left(25), QString(20, QLatin1Char('x')) + QString(5, QLatin1Char('a')));
        EXPECT_EQ(edit->textCursor().position(), 20);
        pressOk(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dialog.text() ==
                QString(20, QLatin1Char('x')) + QString(CDlgScopeInfo::kMaxLength - 20, QLatin1Char('a')));
}

TEST(DlgScopeInfo, UnchangedTextComesBackAsItWasGiven)
{
    // One short of the limit, so an emoji, two UTF-16 units long, at the end would reach one past
    // it.
    const QString fitsWhole = QString(CDlgScopeInfo::kMaxLength - 1, QLatin1Char('a'));
    const struct
    {
        QString given;
        QString back;
    } cases[] = {
        // Windows line ends and a no-break space, which the edit box would rewrite.
        {QStringLiteral("Pump 3\r\nfirst run\u00a0after service"),
         QStringLiteral("Pump 3\r\nfirst run\u00a0after service")},
        // A character is not cut in half at the limit.
        {fitsWhole + QStringLiteral("\U0001F600"), fitsWhole},
    };
    for (const auto& c : cases) {
        CDlgScopeInfo dialog;
        dialog.setText(c.given);
        // Pressing OK at once leaves the editor's text untouched.
        EXPECT_EQ(runWith(dialog, [&] { pressOk(dialog); }), QDialog::Accepted);
        EXPECT_EQ(dialog.text(), c.back);
    }
}
