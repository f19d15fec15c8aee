/*
 * Drives the startup dialog, which has four radio buttons choosing what to do, a list of recent
 * files, a browse button, a do-not-show-again box and a sidebar picture. Each test builds the
 * dialog from kRecent and a sidebar path and runs it through runWith. It then checks exec()'s
 * result, action(), chosenPath() and the startup dialog's hidden flag in SettingsStore. Clicks go
 * where a user aims, at the radio indicator and the centre of a row. The fixture clears the hidden
 * flag before each test, and the do-not-show test calls SetUp itself between its cases.
 */
#include "dialogs/dlgstartup.h"
#include "platform/folders.h"
#include "platform/settingsstore.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Two recent paths in different folders: the list shows only the file names, in this order, and
// chosenPath returns the full path.
const QStringList kRecent = {QStringLiteral("/srv/scopes/pump run.sco"),
                             QStringLiteral("/home/op/older/fan start.sco")};

template <typename T> T* child(const QDialog& dialog, const char* name)
{
    // Records a failure with the child's name when none is found, and returns null all the same.
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Runs the dialog modally, letting `act` work on it once it is showing and active. `act`
// ends by closing it; a dialog still open after that is a failure, not a hang.
int runWith(CDlgStartup& dialog, const std::function<void()>& act)
{
    // Waits for the dialog to be the active window, since the tests send keys and Alt shortcuts to
    // its window handle.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(testsupport::waitFor([&] { return QApplication::activeWindow() == &dialog; }));
        act();
        // Done with -1, a result no button gives, so exec() still returns and the result checks
        // fail as well.
        if (!testsupport::waitFor([&] { return !dialog.isVisible(); })) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.done(-1);
        }
    });
    return dialog.exec();
}

// A click where the user aims: on the round indicator.
void clickRadio(QRadioButton* radio)
{
    // The style's indicator rectangle depends on the button's text and state, so the option is
    // filled from the button first.
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    QTest::mouseClick(radio, Qt::LeftButton, {}, indicator.center());
}

void clickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    // Clicks the viewport, which takes the list's mouse events, at the centre of the row's
    // rectangle in viewport coordinates.
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Each case starts with the dialog shown, whatever the case before it left in the store.
class DlgStartup : public ::testing::Test
{
protected:
    // The flag lives in the shared store and survives from one test to the next.
    void SetUp() override { SettingsStore::instance().setDialogHidden(CDlgStartup::kTemplate, false); }
};

} // namespace

TEST_F(DlgStartup, HiddenEndsAtOnceWithoutShowingOrChoosing)
{
    // Hidden before the dialog is built: exec() is expected to return Rejected at once, leaving
    // the action as None.
    SettingsStore::instance().setDialogHidden(CDlgStartup::kTemplate, true);
    CDlgStartup dialog(kRecent, QString());
    bool shown = false;
    // Should the dialog show after all, this notes it and ends the wait.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        // A dialog that did show would end as Accepted here, so the Rejected check below also
        // catches that case.
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.action(), CDlgStartup::Action::None);
    EXPECT_TRUE(dialog.chosenPath().isEmpty());
}

TEST_F(DlgStartup, OpensOnANewSingleChannelScopeWithTheRecentFilesListed)
{
    CDlgStartup dialog(kRecent, QString());
    QSignalSpy help(&dialog, &CDlgStartup::helpRequested);
    const int result = runWith(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Varnesk Startup");
        const std::pair<const char*, const char*> radios[] = {
            {"newSingleRadio", "Create a &new single channel scope..."},
            {"newMultiRadio", "Create a &new multi-channel scope..."},
            {"presetRadio", "Open a &pre-configured scope..."},
            {"existingRadio", "Open an &existing scope"}};
        for (const auto& [name, text] : radios)
            EXPECT_EQ(child<QRadioButton>(dialog, name)->text(), text);
        EXPECT_TRUE(child<QRadioButton>(dialog, "newSingleRadio")->isChecked());
        EXPECT_EQ(child<QPushButton>(dialog, "browseButton")->text(), "&Browse for file...");
        EXPECT_EQ(child<QCheckBox>(dialog, "dontShowCheck")->text(), "&Do not show this dialog again");

        auto* list = child<QTreeWidget>(dialog, "recentList");
        EXPECT_TRUE(list->isEnabled());
        EXPECT_EQ(list->columnCount(), 1);
        EXPECT_EQ(list->headerItem()->text(0), "Name");
        EXPECT_EQ(list->columnWidth(0), CDlgStartup::kNameColumnWidth);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "pump run.sco");
        EXPECT_EQ(list->topLevelItem(1)->text(0), "fan start.sco");
        // The first row starts selected; OK on Open existing would use it.
        EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(0)});

        // Help must not close the dialog; its topic number is checked after exec() returns.
        QTest::mouseClick(child<QPushButton>(dialog, "helpButton"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // Away from the buttons, Enter presses OK.
        clickRadio(child<QRadioButton>(dialog, "newSingleRadio"));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.action(), CDlgStartup::Action::NewSingleChannel);
    EXPECT_EQ(help.size(), 1);
    EXPECT_EQ(help.value(0).value(0).toInt(), 160);
    // The checkbox was never ticked, so the flag stays as the fixture set it.
    EXPECT_FALSE(SettingsStore::instance().isDialogHidden(CDlgStartup::kTemplate));
}

TEST_F(DlgStartup, OkFollowsTheRadioButton)
{
    // Only Open existing takes a path: the row selected at open, which is the first recent file.
    const std::pair<const char*, CDlgStartup::Action> cases[] = {
        {"newSingleRadio", CDlgStartup::Action::NewSingleChannel},
        {"newMultiRadio", CDlgStartup::Action::NewMultiChannel},
        {"presetRadio", CDlgStartup::Action::OpenPreset},
        {"existingRadio", CDlgStartup::Action::OpenExisting}};
    for (const auto& [radio, action] : cases) {
        CDlgStartup dialog(kRecent, QString());
        const int result = runWith(dialog, [&] {
            clickRadio(child<QRadioButton>(dialog, radio));
            EXPECT_TRUE(child<QRadioButton>(dialog, radio)->isChecked()) << radio;
            QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted) << radio;
        EXPECT_EQ(dialog.action(), action) << radio;
        EXPECT_EQ(dialog.chosenPath(), action == CDlgStartup::Action::OpenExisting ? kRecent[0] : QString())
            << radio;
    }
}

TEST_F(DlgStartup, DoNotShowAgainHidesTheDialogOnlyOnOk)
{
    struct Case
    {
        const char* button;
        int result;
        CDlgStartup::Action action;
        bool hidden;
    };
    // Ticking the checkbox writes nothing by itself; only OK stores it. Browse ends the dialog as
    // rejected while still reporting its action.
    const Case cases[] = {{"cancelButton", QDialog::Rejected, CDlgStartup::Action::None, false},
                          {"browseButton", QDialog::Rejected, CDlgStartup::Action::Browse, false},
                          {"okButton", QDialog::Accepted, CDlgStartup::Action::NewSingleChannel, true}};
    for (const Case& c : cases) {
        // Clears the flag the OK case sets, since the fixture runs SetUp only once per test.
        SetUp();
        CDlgStartup dialog(kRecent, QString());
        const int result = runWith(dialog, [&] {
            // Alt+D is the checkbox's mnemonic from its '&Do' text; the tick arrives through
            // events, hence the wait.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_D, Qt::AltModifier);
            EXPECT_TRUE(
                testsupport::waitFor([&] { return child<QCheckBox>(dialog, "dontShowCheck")->isChecked(); }));
            EXPECT_FALSE(SettingsStore::instance().isDialogHidden(CDlgStartup::kTemplate));
            QTest::mouseClick(child<QPushButton>(dialog, c.button), Qt::LeftButton);
        });
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(dialog.action(), c.action) << c.button;
        EXPECT_EQ(SettingsStore::instance().isDialogHidden(CDlgStartup::kTemplate), c.hidden) << c.button;
    }
}

TEST_F(DlgStartup, ClickingARowChoosesOpenExistingAndDoubleClickingOpensIt)
{
    CDlgStartup dialog(kRecent, QString());
    const int result = runWith(dialog, [&] {
        auto* list = child<QTreeWidget>(dialog, "recentList");
        auto* existing = child<QRadioButton>(dialog, "existingRadio");
        // The row already selected: a click still chooses what it is for.
        clickRow(list, 0);
        EXPECT_TRUE(existing->isChecked());
        EXPECT_TRUE(dialog.isVisible());

        // Moves the choice away, so the double-click has to bring Open existing back.
        clickRadio(child<QRadioButton>(dialog, "presetRadio"));
        ASSERT_FALSE(existing->isChecked());
        // A double-click, as the mouse sends it: a click, then the second press.
        clickRow(list, 1);
        // Double-clicking the second row ends the dialog as accepted, with that row's full path.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->topLevelItem(1)).center());
        EXPECT_TRUE(existing->isChecked());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.action(), CDlgStartup::Action::OpenExisting);
    EXPECT_EQ(dialog.chosenPath(), kRecent[1]);
}

TEST_F(DlgStartup, OkOnOpenExistingWithoutARowBehavesAsBrowse)
{
    // No recent files: the list cannot be used at all.
    {
        // An empty recent list, and an empty sidebar path too.
        CDlgStartup dialog({}, QString());
        const int result = runWith(dialog, [&] {
            auto* list = child<QTreeWidget>(dialog, "recentList");
            EXPECT_FALSE(list->isEnabled());
            EXPECT_EQ(list->topLevelItemCount(), 0);
            // Alt+E, the Open existing mnemonic, since the disabled list offers no row to click.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_E, Qt::AltModifier);
            EXPECT_TRUE(testsupport::waitFor(
                [&] { return child<QRadioButton>(dialog, "existingRadio")->isChecked(); }));
            QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        // With no row to open, OK reports Browse and the dialog is rejected, as the Browse button
        // does.
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dialog.action(), CDlgStartup::Action::Browse);
        EXPECT_TRUE(dialog.chosenPath().isEmpty());
    }
    // Recent files, but the user took the selection away.
    {
        CDlgStartup dialog(kRecent, QString());
        const int result = runWith(dialog, [&] {
            auto* list = child<QTreeWidget>(dialog, "recentList");
            // A Ctrl-click on the selected row deselects it, yet still switches the choice to Open
            // existing.
            clickRow(list, 0, Qt::ControlModifier);
            EXPECT_TRUE(list->selectedItems().isEmpty());
            EXPECT_TRUE(child<QRadioButton>(dialog, "existingRadio")->isChecked());
            QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dialog.action(), CDlgStartup::Action::Browse);
        EXPECT_TRUE(dialog.chosenPath().isEmpty());
    }
}

TEST_F(DlgStartup, SidebarDrawsThePictureIntoItsAreaOrLeavesItEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sidebar.bmp"));
    // An 8 by 16 single-colour picture; the sidebar area has its own size, so the checks below
    // show that the picture was scaled to fill it.
    QImage picture(8, 16, QImage::Format_RGB32);
    const QColor colour(200, 30, 90);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "BMP"));

    for (const bool present : {true, false}) {
        // The missing case gives a path to no file, so the sidebar must stay without the colour.
        CDlgStartup dialog(kRecent, present ? path : dir.filePath(QStringLiteral("missing.bmp")));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* sidebar = child<QWidget>(dialog, "sidebar");
        // The grab is at the device pixel ratio, so points are scaled by that ratio before pixels
        // are read.
        const QImage drawn = sidebar->grab().toImage();
        const QRect area = sidebar->contentsRect();
        EXPECT_EQ(area.size(), QSize(CDlgStartup::kSidebarWidth, CDlgStartup::kSidebarHeight));
        // Scaled to the whole area: its corners and middle all show the picture.
        for (const QPoint at :
             {area.topLeft() + QPoint(1, 1), area.center(), area.bottomRight() - QPoint(1, 1)})
            EXPECT_EQ(drawn.pixelColor(at * drawn.devicePixelRatio()) == colour, present) << present;
    }
}

TEST_F(DlgStartup, ShippedSidebarPictureReads)
{
    // Reads the picture the sidebar uses from the install folder, reporting the reader's error
    // text on failure.
    QImageReader reader(Folders::installFolder() + QStringLiteral("/sidebar.bmp"), "bmp");
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), QSize(CDlgStartup::kSidebarWidth, CDlgStartup::kSidebarHeight));
    // Dark blue, lighter towards the bottom: what a wrongly decoded file would not be.
    const QColor top = picture.pixelColor(2, 2);
    const QColor bottom = picture.pixelColor(2, picture.height() - 3);
    for (const QColor& c : {top, bottom}) {
        EXPECT_GT(c.blue(), c.red());
        EXPECT_GT(c.blue(), c.green());
    }
    // Lighter towards the bottom, measured as more blue in the bottom pixel than in the top.
    EXPECT_GT(bottom.blue(), top.blue());
}
