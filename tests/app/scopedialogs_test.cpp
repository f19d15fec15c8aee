/*
 * Runs the application object in-process with a scripted user prompt to check the progress box a
 * scope's document shows while loading and saving, and the file requests that preview a scope's
 * information. The fixture starts the app without splash, takes its active scope, sets its
 * information and saves it under the isolated root, so each test has a known file. BoxWatch hooks
 * the document's progressShown signal and records each box found on the frame with its text; the
 * tests then check the texts seen, whether one box was reused, and that none remains afterwards.
 */
#include "app/appids.h"
#include "app/appuserprompt.h"
#include "app/childframe.h"
#include "app/framecommands.h"
#include "app/framepanes.h"
#include "app/mainframe.h"
#include "app/qrlabapp.h"
#include "app/scopelist.h"
#include "dialogs/dlgsaving.h"
#include "dialogs/dlgscopefile.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "platform/userprompt.h"
#include "qtprinters.h"
#include "waitfor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The texts keep their carriage-return line-feed pairs, because the comparisons below are exact.
const QString kLoading = QStringLiteral(
    "Loading scope data, please wait... \r\nWARNING! Large scope files may take some time to load.");
const QString kSaving = QStringLiteral("\r\nSaving scope data, please wait...");

// Returns null when InitInstance fails, which SetUp turns into a failed assertion.
std::unique_ptr<CQRLabApp> startApp()
{
    auto app = std::make_unique<CQRLabApp>(QStringList{QStringLiteral("/nosplash")});
    if (!app->InitInstance())
        return nullptr;
    return app;
}

// The box as the scope's document announces its work, seen right after the frame has
// put it up.
struct BoxWatch
{
    QStringList texts;
    QList<CDlgSaving*> boxes;
    // Stays true only while every announcement found a box and that box was visible.
    bool allVisible = true;

    void watch(CChildFrame& frame)
    {
        // The frame is the connection's context, so the connection ends when the frame is
        // destroyed; the BoxWatch must outlive any signal sent before then.
        QObject::connect(frame.document(), &CChartRecorderDoc::progressShown, &frame, [this, &frame] {
            // findChild takes the first CDlgSaving under the frame; a null is recorded too,
            // showing up as an empty text.
            CDlgSaving* box = frame.findChild<CDlgSaving*>();
            boxes << box;
            texts << (box ? box->text() : QString());
            allVisible = allVisible && box && box->isVisible();
        });
    }
};

class ScopeDialogsApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = startApp();
        ASSERT_TRUE(app);
        scope = app->mainFrame()->activeScope();
        ASSERT_TRUE(scope);
        path = testsupport::isolatedRoot() + QStringLiteral("/rig.sco");
        scope->document()->setScopeInfo(QStringLiteral("Rig 4"));
        ASSERT_TRUE(scope->document()->SaveScope(path, false));
    }

    // Declared before app, so it is destroyed after the application.
    ScriptedUserPrompt prompt;
    std::unique_ptr<CQRLabApp> app;
    CChildFrame* scope = nullptr;
    QString path;
};

} // namespace

TEST_F(ScopeDialogsApp, LoadingBoxIsUpDuringTheLoadOnly)
{
    BoxWatch seen;
    seen.watch(*scope);
    // The load announces progress once, with the loading text, and the box is gone again by the
    // time LoadScope returns; no prompt is shown.
    ASSERT_TRUE(scope->document()->LoadScope(path));
    EXPECT_EQ(seen.texts, QStringList{kLoading});
    EXPECT_TRUE(seen.allVisible);
    EXPECT_FALSE(scope->findChild<CDlgSaving*>());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(ScopeDialogsApp, LoadRightAfterASaveTakesTheSavingBoxOver)
{
    BoxWatch seen;
    seen.watch(*scope);
    ASSERT_TRUE(scope->document()->SaveScope(path, true));
    // The saving box stays for two seconds; a load in that time uses the same box.
    ASSERT_TRUE(scope->document()->LoadScope(path));
    EXPECT_EQ(seen.texts, (QStringList{kSaving, kLoading}));
    ASSERT_EQ(seen.boxes.size(), 2);
    // The same pointer twice shows the load reused the saving box instead of opening its own.
    EXPECT_EQ(seen.boxes[0], seen.boxes[1]);
    EXPECT_TRUE(seen.allVisible);
    EXPECT_FALSE(scope->findChild<CDlgSaving*>());
}

TEST_F(ScopeDialogsApp, ClosingTheScopeWhileTheSavingBoxStaysTakesTheBoxAlong)
{
    ASSERT_TRUE(scope->document()->SaveScope(path, true));
    // A QPointer turns null when its object is deleted, which the checks below rely on.
    QPointer<CDlgSaving> box = scope->findChild<CDlgSaving*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    QPointer<CChartRecorderDoc> doc = scope->document(); // its timer ends the box
    ASSERT_TRUE(scope->close());
    // The closed frame is deleted later; outside an event loop that needs asking for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both null means the box went with the frame and the document rather than waiting for that
    // timer.
    EXPECT_FALSE(box);
    EXPECT_FALSE(doc);
}

TEST_F(ScopeDialogsApp, OpenRequestsPreviewTheScopeInformation)
{
    // The scripted prompt records the request made by File Open.
    app->mainFrame()->commands().action(AppIds::Command::kFileOpen)->trigger();
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    // Checks both the request File Open made and the preset request the document builds.
    const UserPrompt::FileRequest requests[] = {prompt.fileRequests[0],
                                                CChartRecorderDoc::OpenPresetRequest()};
    for (const UserPrompt::FileRequest& request : requests) {
        SCOPED_TRACE(request.title.toStdString());
        ASSERT_TRUE(request.preview);
        // The preview must read back the "Rig 4" saved in SetUp.
        EXPECT_EQ(request.preview(path), std::optional<QString>(QStringLiteral("Rig 4")));
    }
}

TEST(AppUserPrompt, OnlyRequestsWithAPreviewGetTheScopeFileDialog)
{
    AppUserPrompt prompt;
    // install returns the prompt it replaces, restored at the end.
    UserPrompt* previous = UserPrompt::install(&prompt);
    UserPrompt::FileRequest plain = CChartRecorderDoc::OpenScopeRequest();
    // The same request without a preview, which must get only the plain file dialog.
    plain.preview = nullptr;
    const struct
    {
        UserPrompt::FileRequest request;
        bool scopeDialog;
    } cases[] = {{CChartRecorderDoc::OpenScopeRequest(), true}, {plain, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scopeDialog);
        bool fileDialog = false;
        bool scopeDialog = false;
        QTimer answer; // looks until the dialog is up, then cancels it
        answer.setInterval(10);
        // The timer fires inside openFile's modal loop; it records which dialog is up and rejects
        // it, so openFile returns an empty path.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            // fileDialog is expected in both cases, so the scope dialog must itself be a
            // QFileDialog.
            fileDialog = qobject_cast<QFileDialog*>(dialog);
            scopeDialog = qobject_cast<CDlgScopeFile*>(dialog);
            dialog->reject();
        });
        answer.start();
        EXPECT_TRUE(UserPrompt::current().openFile(c.request).path.isEmpty());
        EXPECT_TRUE(fileDialog);
        EXPECT_EQ(scopeDialog, c.scopeDialog);
    }
    UserPrompt::install(previous);
}
