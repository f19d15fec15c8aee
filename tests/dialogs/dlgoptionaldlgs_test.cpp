/*
 * Checks the optional-dialogs list against the shared SettingsStore; its two checkable entries
 * show whether the startup dialog and the discard question appear. Each case opens the dialog
 * modally, works on it from a zero-delay timer, toggles an entry with Space and closes it with a
 * button or Escape. The store is read both while the dialog is open and after exec() returns. The
 * store outlives each dialog, so a case that does not set a flag first reads whatever the case
 * before it left.
 */
#include "dialogs/dlgoptionaldlgs.h"
#include "dialogs/dlgstartup.h"
#include "files/chartrecorderdoc.h"
#include "platform/settingsstore.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

bool startupHidden()
{
    // True when the store says the startup dialog is not to show; its entry is checked when this
    // is false.
    return SettingsStore::instance().isDialogHidden(CDlgStartup::kTemplate);
}

} // namespace

TEST(DlgOptionalDlgs, TogglingWritesAtOnceAndCancelPutsTheFlagBack)
{
    struct Case
    {
        bool hiddenAtOpen;
        const char* button;
        bool hiddenAfter;
    };
    // Each start state with each closing button: OK keeps the toggled flag, and Cancel puts back
    // the one the dialog opened with.
    const Case cases[] = {{false, "cancelButton", false},
                          {false, "okButton", true},
                          {true, "cancelButton", true},
                          {true, "okButton", false}};
    for (const Case& c : cases) {
        // Set before the dialog is built, so the first entry's check state at open must reflect
        // it.
        SettingsStore::instance().setDialogHidden(CDlgStartup::kTemplate, c.hiddenAtOpen);
        CDlgOptionalDlgs dialog;
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), "Optional Dialogs");
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("optionalList"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 2);
            QListWidgetItem* entry = list->item(0);
            EXPECT_EQ(entry->text(), "Display Startup Dialog");
            EXPECT_EQ(list->item(1)->text(), "Ask before discarding a recording not saved");
            EXPECT_EQ(entry->checkState(), c.hiddenAtOpen ? Qt::Unchecked : Qt::Checked);

            list->setFocus();
            // Space toggles the current item, which the test expects to be the first entry when no
            // row has been chosen.
            QTest::keyClick(list, Qt::Key_Space);
            EXPECT_EQ(entry->checkState(), c.hiddenAtOpen ? Qt::Checked : Qt::Unchecked);
            EXPECT_EQ(startupHidden(), !c.hiddenAtOpen) << "written while the dialog is open";
            QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(c.button)), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_EQ(startupHidden(), c.hiddenAfter) << c.hiddenAtOpen << ' ' << c.button;
    }
}

TEST(DlgOptionalDlgs, EscapeRestoresAndHelpAsksForItsTopic)
{
    CDlgOptionalDlgs dialog;
    // Help requests leave as a signal carrying a topic number; the spy counts them and keeps the
    // number.
    QSignalSpy help(&dialog, &CDlgOptionalDlgs::helpRequested);
    QTimer::singleShot(0, &dialog, [&] {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("optionalList"));
        ASSERT_NE(list, nullptr);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_TRUE(startupHidden());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("helpButton")), Qt::LeftButton);
        // Escape rejects the dialog, which must also undo the toggle made above, as Cancel does.
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // This case does not set the flag first: it expects the store to start with the startup dialog
    // shown.
    EXPECT_FALSE(startupHidden());
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help.value(0).value(0).toInt(), 177);
}

// The discard question's "Do not ask again" is undone here, by the second entry.
TEST(DlgOptionalDlgs, TheDiscardQuestionCanBeAskedAgain)
{
    SettingsStore::instance().setDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog, true);
    CDlgOptionalDlgs dialog;
    QTimer::singleShot(0, &dialog, [&] {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("optionalList"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        list->setFocus();
        // The second row must be made current, or Space would toggle the first entry instead.
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(SettingsStore::instance().isDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog));
    EXPECT_FALSE(startupHidden()); // the other entry untouched
}
