/*
 * Tests the platform layer: folders taken from environment variables, kept temporary files, the
 * cached decimal separator, the clocks and their move subscriptions, plugin lookup, the scripted
 * user prompt and file-dialog filter conversion. The tests share process state: qputenv changes
 * stay set for later tests in the same run, and XDG_DATA_HOME, VARNESK_COMMON_DIR and TMPDIR are
 * read here but never set here, so the run must supply them.
 */
#include "platform/clock.h"
#include "platform/componentfactory.h"
#include "platform/folders.h"
#include "platform/locale.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Folders, FollowTheEnvironmentAndCreateLanguageLevels)
{
    QTemporaryDir dir;
    // The install folder follows VARNESK_INSTALL_DIR exactly, with no trailing slash added.
    qputenv("VARNESK_INSTALL_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(Folders::installFolder(), dir.path());

    // Asking for a language's user folder also creates it, as the isDir check shows; an empty
    // language gives the level above the language folders.
    const QString user = Folders::userFolder("English");
    EXPECT_TRUE(user.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_TRUE(user.endsWith("Dornwick/Varnesk/English"));
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_TRUE(Folders::userFolder("").endsWith("Dornwick/Varnesk"));

    const QString common = Folders::commonFolder("English");
    EXPECT_EQ(common, qEnvironmentVariable("VARNESK_COMMON_DIR") + "/English");
    EXPECT_TRUE(QFileInfo(common).isDir());

    // Help falls back to english when the language has no help folder.
    EXPECT_EQ(Folders::helpFolder("Deutsch"), dir.path() + "/help/english/");
    // Once help/Deutsch exists it is chosen over the english fallback; both results end with a
    // slash.
    QDir(dir.path()).mkpath("help/Deutsch");
    EXPECT_EQ(Folders::helpFolder("Deutsch"), dir.path() + "/help/Deutsch/");
    // The temp folder is TMPDIR with redundant separators removed.
    EXPECT_EQ(Folders::tempFolder(), QDir::cleanPath(qEnvironmentVariable("TMPDIR")));
}

TEST(TempFile, IsCreatedUniqueAndKept)
{
    // Each call makes a new file under the temp folder that stays after the call, so the test
    // deletes both; a prefix in a folder that does not exist yields an empty string instead of a
    // file.
    const QString a = CreateKeptTempFile();
    const QString b = CreateKeptTempFile();
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).isFile());
    EXPECT_TRUE(a.startsWith(Folders::tempFolder()));
    EXPECT_TRUE(QFile::remove(a));
    EXPECT_TRUE(QFile::remove(b));
    EXPECT_TRUE(CreateKeptTempFile("/nonexistent-folder/x").isEmpty());
}

TEST(Locale, DecimalSeparatorIsCachedAndCanBeOverridden)
{
    // The first value comes from the locale; an override replaces it, and an empty QString
    // restores that first value.
    const QString first = DecimalSeparator();
    EXPECT_FALSE(first.isEmpty());
    OverrideDecimalSeparator(",");
    EXPECT_EQ(DecimalSeparator(), ",");
    OverrideDecimalSeparator(QString());
    EXPECT_EQ(DecimalSeparator(), first);
}

TEST(Clock, SystemClockIsMonotonicAndManualClockMovesOnlyWhenTold)
{
    const double a = Clock::system().nowMs();
    const double b = Clock::system().nowMs();
    EXPECT_LE(a, b);
    ManualClock manual(100.0);
    manual.advanceMs(12.7);
    EXPECT_DOUBLE_EQ(manual.nowMs(), 112.7);
}

// What wakes a comms lane asleep until a time on a test's clock.
TEST(Clock, AManualClockTellsItsListenersWhenMovedUntilTheyLetGo)
{
    auto manual = std::make_unique<ManualClock>(0.0);
    int moves = 0;
    // Every setMs or advanceMs call fires each listener once, so the two calls count 2; resetting
    // the handle unsubscribes, so the move to 20 adds nothing. The system clock gives no
    // subscription.
    Clock::Subscription handle = manual->onMoved([&] { ++moves; });
    EXPECT_EQ(Clock::system().onMoved([&] { ++moves; }), nullptr); // the steady clock moves by itself
    manual->setMs(10.0);
    manual->advanceMs(5.0);
    EXPECT_EQ(moves, 2);
    EXPECT_DOUBLE_EQ(manual->nowMs(), 15.0);
    handle.reset();
    manual->setMs(20.0);
    EXPECT_EQ(moves, 2);
    // A handle may outlive its clock.
    handle = manual->onMoved([&] { ++moves; });
    // The clock is destroyed first, and the later handle reset must still work.
    manual.reset();
    handle.reset();
}

TEST(ComponentFactory, UnknownClassIdentifierIsNotFound)
{
    QTemporaryDir empty;
    // With the plugin folder pointed at an empty directory no plugins load, so the lookup finds
    // nothing.
    qputenv("VARNESK_PLUGIN_DIR", QFile::encodeName(empty.path()));
    EXPECT_TRUE(ComponentFactory::plugins().empty());
    EXPECT_EQ(ComponentFactory::instance("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST(UserPrompt, ScriptedPromptRecordsTextsAndAnswersFromItsQueue)
{
    {
        // While a ScriptedUserPrompt exists it is the current prompt: it records each text with
        // its icon and answers questions from answers in order, No once empty; after its scope
        // ends the headless prompt is current again.
        ScriptedUserPrompt prompt;
        prompt.answers = {true};
        EXPECT_EQ(&UserPrompt::current(), &prompt);
        UserPrompt::current().message("Scope file does not exist", UserPrompt::Icon::Warning);
        EXPECT_TRUE(UserPrompt::current().question("Save?"));
        EXPECT_FALSE(UserPrompt::current().question("Again?")); // empty queue answers No
        EXPECT_EQ(prompt.texts(), QStringList({"Scope file does not exist", "Save?", "Again?"}));
        EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
    }
    EXPECT_NE(dynamic_cast<HeadlessUserPrompt*>(&UserPrompt::current()), nullptr);
}

TEST(UserPrompt, FilterTextBecomesDialogNameFilters)
{
    // Each description and pattern pair is split at '|'; in the first example the comma list
    // inside the parentheses becomes space-separated, and a description without parentheses gets
    // its pattern appended in them.
    EXPECT_EQ(UserPrompt::filterToNameFilters("Varnesk and Corvex data files (*.sco, *.dat) | *.sco;*.dat||"),
              QStringList({"Varnesk and Corvex data files (*.sco *.dat)"}));
    EXPECT_EQ(UserPrompt::filterToNameFilters("A (*.a)|*.a|B|*.b||"), QStringList({"A (*.a)", "B (*.b)"}));
}
