// Nothing recorded goes without the user's word: Save, Close, Exit, Open and Start on a
// scope in each state, answered Yes, No or Cancel, through the frame's own commands.
#include "app/childframe.h"
#include "app/framecommands.h"
#include "app/mainframe.h"
#include "app/qrlabapp.h"
#include "app/scopelist.h"
#include "comms/comms.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"
#include "simulatedchannels.h"
#include "waitfor.h"

#include <QAction>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace AppIds;
using Choice = UserPrompt::Choice;

namespace {

// The scope's condition just before the command; every state but Loaded leaves the document
// modified, as the check after setup demands.
enum class State
{
    Loaded,    // opened from its file, untouched
    Recorded,  // opened, then recorded and stopped
    Edited,    // opened, then a setting changed
    Recording, // opened, recording now
    Untitled   // never saved, recorded
};
// The command under test; its members must stay in the order of the names table in Name(Action),
// which is indexed by the member's integer value.
enum class Action
{
    Save,
    Close,
    Exit,
    Open,     // another file, through the Open dialog
    Recent,   // another file, from the recent files
    OpenJunk, // a file that cannot be read
    Start
};
// What fileA must hold afterwards: AsItWas compares it byte for byte with the copy read before the
// row, NewRecording needs more than the two samples WriteScope wrote, NewSettings needs the 2000
// that the Edited state sets.
enum class OnDisk
{
    AsItWas,
    NewRecording,
    NewSettings
};

// One case: with the scope in `state`, `command` is run, `answer` is given to the question
// expected, and the result is checked against `file` and `kept`.
struct Row
{
    State state;
    Action command;
    std::optional<Choice> answer; // none: no question is asked
    OnDisk file;
    bool kept; // the scope is still open (for Start: and not recording anew)
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scope file of channel 1 on the simulated drive 1, holding two samples.
void WriteScope(const QString& path)
{
    CChartRecorderDoc doc(std::make_unique<CComms>(nullptr), Clock::system());
    doc.EditChannel(ChannelId::analog(0), [](CChannel& c) {
        c.menu = 5;
        c.parameter = 1;
        c.enabled = true;
        c.Configure(8, 64, 8);
        // These two samples are the baseline: a file that took a new recording must hold more than
        // two.
        c.Push(0, 1);
        c.Push(10, 2);
    });
    ASSERT_TRUE(doc.SaveScope(path, true));
}

// Label for SCOPED_TRACE; the table needs one name per State in declaration order, since the enum
// value indexes it directly.
const char* Name(State s)
{
    static const char* names[] = {"loaded", "recorded", "edited", "recording", "untitled"};
    return names[int(s)];
}
const char* Name(Action c)
{
    static const char* names[] = {"Save", "Close", "Exit", "Open", "Recent", "Open junk", "Start"};
    return names[int(c)];
}

} // namespace

// Each row starts from a fresh copy of fileA and a freshly initialised app, sets up the state,
// runs the command with the scripted answer, then checks the prompts, the scope and the file.
TEST(Keeping, NothingRecordedGoesWithoutTheUsersWord)
{
    const QString root = testsupport::isolatedRoot();
    const QString fileA = root + QStringLiteral("/a.sco");
    const QString fileB = root + QStringLiteral("/b.sco");
    const QString junk = root + QStringLiteral("/junk.sco");
    WriteScope(fileB);
    {
        // Text that is not a scope file, so reading it fails for the OpenJunk row.
        QFile j(junk);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("not a scope");
    }
    // The discard question before Start is asked in every row.
    SettingsStore::instance().setDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog, false);

    using enum State;
    using enum Action;
    // Example: {Recorded, Close, Cancel, AsItWas, true} answers the save question Cancel, so the
    // scope stays open and fileA keeps its bytes; the same row with Yes closes it and writes the
    // recording.
    const Row rows[] = {
        {Loaded, Save, std::nullopt, OnDisk::AsItWas, true},
        {Loaded, Close, std::nullopt, OnDisk::AsItWas, false},
        {Loaded, Start, std::nullopt, OnDisk::AsItWas, false}, // nothing new to lose
        {Recorded, Save, Choice::Yes, OnDisk::NewRecording, true},
        {Recorded, Save, Choice::No, OnDisk::AsItWas, true},
        {Recorded, Save, Choice::Cancel, OnDisk::AsItWas, true},
        {Recorded, Close, Choice::Yes, OnDisk::NewRecording, false},
        {Recorded, Close, Choice::No, OnDisk::AsItWas, false},
        {Recorded, Close, Choice::Cancel, OnDisk::AsItWas, true},
        {Recorded, Exit, Choice::Yes, OnDisk::NewRecording, false},
        {Recorded, Exit, Choice::No, OnDisk::AsItWas, false},
        {Recorded, Exit, Choice::Cancel, OnDisk::AsItWas, true},
        {Recorded, Open, Choice::Yes, OnDisk::NewRecording, false},
        {Recorded, Open, Choice::No, OnDisk::AsItWas, false},
        {Recorded, Open, Choice::Cancel, OnDisk::AsItWas, true},
        {Recorded, Recent, Choice::No, OnDisk::AsItWas, false},
        {Recorded, Recent, Choice::Cancel, OnDisk::AsItWas, true},
        {Recording, Recent, Choice::Yes, OnDisk::NewRecording, false},
        {Recorded, OpenJunk, Choice::No, OnDisk::AsItWas, true}, // kept until the other file is read
        {Recorded, Start, Choice::No, OnDisk::AsItWas, true},    // "Discard it?" No
        {Recorded, Start, Choice::Yes, OnDisk::AsItWas, false},
        {Edited, Save, Choice::Yes, OnDisk::NewSettings, true},
        {Edited, Save, Choice::No, OnDisk::AsItWas, true},
        {Edited, Close, Choice::No, OnDisk::AsItWas, false},
        {Edited, Close, Choice::Cancel, OnDisk::AsItWas, true},
        {Recording, Close, Choice::Cancel, OnDisk::AsItWas, true},
        {Recording, Close, Choice::Yes, OnDisk::NewRecording, false},
        {Recording, Exit, Choice::No, OnDisk::AsItWas, false},
        {Untitled, Close, Choice::No, OnDisk::AsItWas, false}, // a scope never saved can be let go
        {Untitled, Close, Choice::Cancel, OnDisk::AsItWas, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(Name(row.state)) + ", " + Name(row.command));
        // Rewritten for every row, so a save made in an earlier row does not change the baseline
        // read next.
        WriteScope(fileA);
        const QByteArray original = ReadAll(fileA);
        // Declared before the app, so it is destroyed after the app and outlives every prompt the
        // app shows.
        ScriptedUserPrompt prompt;
        auto app = std::make_unique<CQRLabApp>(QStringList{QStringLiteral("/nosplash")});
        ASSERT_TRUE(app->InitInstance());
        CMainFrame& frame = *app->mainFrame();
        // Fires the frame's QAction for a command, the same path as a menu or toolbar pick.
        const auto trigger = [&](AppIds::Command command) { frame.commands().action(command)->trigger(); };
        using enum AppIds::Command;

        // A QPointer turns null when the frame is deleted, so the checks after Close, Exit or Open
        // can tell a closed scope from one still open.
        QPointer<CChildFrame> scope = frame.activeScope();
        testsupport::bindSimulatedChannels(*scope->document());
        // Untitled rows keep the empty scope the app starts with; every other row repoints `scope`
        // to the scope opened from fileA.
        if (row.state != Untitled) {
            scope = app->OpenScopeFile(fileA);
            ASSERT_TRUE(scope);
        }
        CChartRecorderDoc* doc = scope->document();
        // Waits until the document runs, holds more than 4 samples and a different count from
        // before; e.g. a scope loaded with 2 samples must reach at least 5.
        const auto recordSome = [&] {
            const std::uint32_t before = doc->channel(ChannelId::analog(0)).heldCount();
            trigger(kStartScope);
            ASSERT_TRUE(testsupport::waitFor([&] {
                return doc->runState() == RunState::Running &&
                       doc->channel(ChannelId::analog(0)).heldCount() > 4 &&
                       doc->channel(ChannelId::analog(0)).heldCount() != before;
            }));
        };
        if (row.state == Recorded || row.state == Untitled || row.state == Recording)
            recordSome();
        if (row.state == Recorded || row.state == Untitled) {
            trigger(kStopScope);
            // The command runs only after the app reports it is no longer recording.
            ASSERT_TRUE(testsupport::waitFor([&] { return !app->recording(); }));
        }
        if (row.state == Edited)
            ASSERT_TRUE(doc->setTimePerDiv(2000).applied());
        // The state set up must match its modified flag: Loaded false, every other state true.
        ASSERT_EQ(doc->isModified(), row.state != Loaded);
        // The held count before the command, compared after a Start answered No to show the
        // recording was kept.
        const std::uint32_t samples = doc->channel(ChannelId::analog(0)).heldCount();

        prompt.shown.clear();
        if (row.answer) {
            // Start asks a yes/no question, so it takes a boolean where true means discard; the
            // other commands take a three-way choice.
            if (row.command == Start) {
                prompt.answers = {*row.answer == Choice::Yes};
            } else {
                prompt.choices = {*row.answer};
            }
        }
        switch (row.command) {
        case Save:
            trigger(kFileSave);
            break;
        case Close:
            trigger(kFileClose);
            break;
        case Exit:
            frame.close();
            break;
        case Open:
        case OpenJunk:
            prompt.files = {UserPrompt::FileAnswer{row.command == Open ? fileB : junk, {}}};
            trigger(kFileOpen);
            break;
        case Recent: {
            // The File menu's entry of the other file, as the user picks it.
            SettingsStore::instance().addRecentFile(fileB);
            frame.UpdateCommandUI();
            QAction* entry = nullptr;
            // Entries carry their file in a "path" property; the last match found is the one
            // triggered.
            for (QAction* a : frame.findChildren<QAction*>())
                if (a->property("path").toString() == fileB)
                    entry = a;
            ASSERT_NE(entry, nullptr);
            entry->trigger();
            break;
        }
        case Start:
            trigger(kStartScope);
            break;
        }
        const QStringList asked = prompt.texts();
        // With no answer scripted, no prompt may contain a question mark; notices without one are
        // allowed.
        if (!row.answer) {
            EXPECT_TRUE(asked.filter(QStringLiteral("?")).isEmpty()) << asked.join(" | ").toStdString();
        } else {
            // Start must raise the discard question, every other command the save-changes
            // question.
            EXPECT_TRUE(asked.contains(row.command == Start ? CChartRecorderDoc::kDiscardRecordingQuestion
                                                            : CChartRecorderDoc::kSaveChangesQuestion))
                << asked.join(" | ").toStdString();
        }

        // For Start, kept means still stopped with the same samples; StopCommand then ends any
        // recording that Yes began.
        if (row.command == Start) {
            EXPECT_EQ(scope->document()->runState() == RunState::Stopped, row.kept);
            if (row.kept)
                EXPECT_EQ(scope->document()->channel(ChannelId::analog(0)).heldCount(), samples);
            scope->document()->StopCommand();
        } else {
            // A scope counts as open only while its frame exists and is still listed by the main
            // frame.
            const std::vector<CChildFrame*>& open = app->mainFrame()->scopeList().all();
            EXPECT_EQ(!scope.isNull() && std::find(open.begin(), open.end(), scope.data()) != open.end(),
                      row.kept);
        }
        if ((row.command == Open || row.command == Recent) && !row.kept)
            EXPECT_EQ(frame.activeScope()->document()->pathName(), fileB);

        // What the file on disk holds.
        const QByteArray now = ReadAll(fileA);
        switch (row.file) {
        case OnDisk::AsItWas:
            EXPECT_EQ(now, original);
            break;
        case OnDisk::NewRecording:
        case OnDisk::NewSettings: {
            CChartRecorderDoc saved(std::make_unique<CComms>(nullptr), Clock::system());
            ASSERT_TRUE(saved.LoadScope(fileA));
            if (row.file == OnDisk::NewRecording)
                EXPECT_GT(saved.channel(ChannelId::analog(0)).heldCount(), 2u);
            else
                EXPECT_EQ(saved.chartData().timePerDiv, 2000);
            break;
        }
        }
        // What is left goes without questions.
        for (CChildFrame* open : app->mainFrame()->scopeList().all()) {
            // Stopped first, so a Recording row answered Cancel is not still running when
            // discarded.
            open->document()->StopCommand();
            open->document()->DiscardChanges();
        }
    }
}

// "Do not ask again" before discarding a recording is kept with the hidden dialogs.
TEST(Keeping, TheDiscardQuestionCanBeToldNotToAskAgain)
{
    // The hidden flag lives in the shared settings store, so it is cleared first and cleared again
    // at the end for other tests.
    SettingsStore::instance().setDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog, false);
    ScriptedUserPrompt prompt;
    auto app = std::make_unique<CQRLabApp>(QStringList{QStringLiteral("/nosplash")});
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& frame = *app->mainFrame();
    CChartRecorderDoc* doc = frame.activeDocument();
    testsupport::bindSimulatedChannels(*doc);
    const auto record = [&] {
        frame.commands().action(AppIds::Command::kStartScope)->trigger();
        ASSERT_TRUE(testsupport::waitFor([&] { return doc->channel(ChannelId::analog(0)).heldCount() > 2; }));
        frame.commands().action(AppIds::Command::kStopScope)->trigger();
        ASSERT_TRUE(testsupport::waitFor([&] { return !app->recording(); }));
    };
    // The first recording has nothing before it to discard, so it asks nothing; the list checked
    // below holds one question only.
    record();
    prompt.answers = {true};
    prompt.doNotAskAgain = {true};
    record();
    // The second start asked exactly once, and ticking the box set the hidden flag.
    EXPECT_EQ(prompt.texts(), QStringList{CChartRecorderDoc::kDiscardRecordingQuestion});
    EXPECT_TRUE(SettingsStore::instance().isDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog));
    record(); // not asked again
    EXPECT_EQ(prompt.texts().size(), 1);
    doc->DiscardChanges();
    SettingsStore::instance().setDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog, false);
}
