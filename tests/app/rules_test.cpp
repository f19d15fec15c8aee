/*
 * Checks the pure start-up rules and two helpers by calling them directly, without starting the
 * program: which command-line texts register or unregister, how the command line yields a file,
 * automation and splash, how a language library is chosen by description and version, the comms
 * server messages, the activation file's text, the layout file's named sections and the shipped
 * help set. The activation and layout tests write under testsupport::isolatedRoot() and read their
 * own files back.
 */
#include "app/helpset.h"
#include "app/layoutfile.h"
#include "app/startuprules.h"
#include "isolatedfolders.h"
#include "qtprinters.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace StartupRules;

// Only the four exact all-upper or all-lower forms count; mixed case, a dash prefix, trailing text
// or an empty string all give None.
TEST(StartupRules, OnlyTheExactRegistrationTextsRegister)
{
    const struct
    {
        const char* text;
        Registration expected;
    } cases[] = {
        {"/REGSERVER", Registration::Register},
        {"/regserver", Registration::Register},
        {"/UNREGSERVER", Registration::Unregister},
        {"/unregserver", Registration::Unregister},
        {"/RegServer", Registration::None},
        {"/UnregServer", Registration::None},
        {"-regserver", Registration::None},
        {"/regserver x.sco", Registration::None},
        {"", Registration::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyRegistration(QString::fromLatin1(c.text)), c.expected) << c.text;
    // The text built from two arguments is no longer an exact switch, so it gives None as well.
    EXPECT_EQ(classifyRegistration(commandLineText({QStringLiteral("/regserver"), QStringLiteral("x")})),
              Registration::None);
}

TEST(StartupRules, CommandLineFileAutomationAndSplash)
{
    // A single argument that is no switch is the file to open, spaces included, with automation
    // and no-splash left off.
    CommandLine plain = parseCommandLine({QStringLiteral("/data/run 1.sco")});
    EXPECT_EQ(plain.fileToOpen, QStringLiteral("/data/run 1.sco"));
    EXPECT_FALSE(plain.automation);
    EXPECT_FALSE(plain.noSplash);

    // Both dash and slash prefixes and both spellings of Automation and Embedding are covered;
    // each sets automation, with noSplash following from it, and leaves no file.
    for (const char* s : {"-Automation", "/Automation", "-embedding", "/Embedding"}) {
        const CommandLine c = parseCommandLine({QString::fromLatin1(s)});
        EXPECT_TRUE(c.automation) << s;
        EXPECT_TRUE(c.noSplash) << s; // automation starts show no splash
        EXPECT_TRUE(c.fileToOpen.isEmpty()) << s;
    }
    // The argument after --smoke-test is taken as its output folder, not as a file to open.
    const CommandLine smoke = parseCommandLine({QStringLiteral("--smoke-test"), QStringLiteral("/tmp/out")});
    EXPECT_EQ(smoke.smokeTestOutput, QStringLiteral("/tmp/out"));
    EXPECT_TRUE(smoke.fileToOpen.isEmpty());
}

namespace {

// Builds the three metadata keys the choice is judged on; Comments carries the name the chosen
// language reports.
LanguageCandidate candidate(const char* path, const char* description, const char* version, const char* name)
{
    return {QString::fromLatin1(path),
            QJsonObject{{QStringLiteral("FileDescription"), QString::fromLatin1(description)},
                        {QStringLiteral("FileVersion"), QString::fromLatin1(version)},
                        {QStringLiteral("Comments"), QString::fromLatin1(name)}}};
}

} // namespace

TEST(StartupRules, LanguageSelection)
{
    const QString program = QStringLiteral("2.6.5.0");
    // Comma-separated versions with stray blanks must normalise to the dotted form, so "2, 6, 5,
    // 0" equals the program's 2.6.5.0.
    EXPECT_EQ(normaliseVersion(QStringLiteral("2, 6, 5, 0")), program);
    EXPECT_EQ(normaliseVersion(QStringLiteral(" 2 ,6 ,5, 0 ")), program);

    // With no candidates the choice is English with an empty path.
    const LanguageChoice none = chooseLanguage({}, program);
    EXPECT_EQ(none.name, QStringLiteral("English"));
    EXPECT_TRUE(none.path.isEmpty());

    // Two qualify: the one listed last wins; the misfits in between change nothing.
    const LanguageChoice two =
        chooseLanguage({candidate("/a.so", "Varnesk Language DLL", "2, 6, 5, 0", "German"),
                        candidate("/b.so", "varnesk language dll", "2.6.5.0", "French"),
                        candidate("/c.so", "Varnesk Language DLL", "2, 6, 4, 0", "Old"),
                        candidate("/d.so", "Some Other DLL", "2, 6, 5, 0", "Other")},
                       program);
    EXPECT_EQ(two.name, QStringLiteral("French"));
    EXPECT_EQ(two.path, QStringLiteral("/b.so"));

    const LanguageChoice wrongVersion =
        chooseLanguage({candidate("/a.so", "Varnesk Language DLL", "2, 6, 5, 1", "German")}, program);
    // A version differing only in its last part still disqualifies, leaving English.
    EXPECT_EQ(wrongVersion.name, QStringLiteral("English"));
}

TEST(StartupRules, CommsServerMessages)
{
    // Versions are packed one byte per part, major highest: 0x10200 is 1.2.0 and 0x010105 is
    // 1.1.5. Not installed gives the missing message; an older install names its own version.
    EXPECT_EQ(commsServerProblem(false, 0, 0x10200).value_or(QString()),
              QStringLiteral("ERROR: The QRCommsServer component could not be found on this system. "
                             "Please install QRCommsServer V1.2.0 or later."));
    EXPECT_EQ(commsServerProblem(true, 0x010105, 0x10200).value_or(QString()),
              QStringLiteral("ERROR: The installed QRCommsServer component is V1.1.5. "
                             "Please install QRCommsServer V1.2.0 or later."));
    // An installed version equal to the minimum or above it, here 0x010300 or 1.3.0, gives no
    // message.
    EXPECT_FALSE(commsServerProblem(true, 0x10200, 0x10200).has_value());
    EXPECT_FALSE(commsServerProblem(true, 0x010300, 0x10200).has_value());
    // 0x0A0B0C splits into the bytes 0x0A, 0x0B and 0x0C, read as 10.11.12.
    EXPECT_EQ(versionText(0x0A0B0C), QStringLiteral("10.11.12"));
}

TEST(StartupRules, ActivationFileWrittenAndRemoved)
{
    const QString folder = testsupport::isolatedRoot() + QStringLiteral("/services");
    ASSERT_TRUE(writeActivationFile(folder, QStringLiteral("/opt/v/bin/varnesk")));
    QFile file(activationFilePath(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[D-BUS Service]\n"));
    EXPECT_TRUE(text.contains("\nName=Varnesk.AutoScope\n"));
    // The executable is quoted and followed by -Automation, so a bus start runs the program as an
    // automation server.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/v/bin/varnesk\" -Automation\n"));
    file.close();
    EXPECT_TRUE(removeActivationFile(folder));
    EXPECT_FALSE(QFile::exists(activationFilePath(folder)));
    EXPECT_TRUE(removeActivationFile(folder)); // nothing left to remove is fine
}

TEST(LayoutFile, SectionsRoundTripAndKeepEachOther)
{
    const QString path = testsupport::isolatedRoot() + QStringLiteral("/deep/folder/Varnesk Layout.xml");
    // The dock state holds a zero byte; the explicit length 7 keeps the bytes after it, which a
    // C-string constructor would drop.
    const LayoutFile::Layout user{{61440, 61442}, QByteArray("\x00\x01state", 7)};
    const LayoutFile::Layout other{{61441}, QByteArray("other")};
    ASSERT_TRUE(LayoutFile::write(path, QStringLiteral("MyLayout"), user));
    // Writing a second section into the same file must keep the first, as the reads below check.
    ASSERT_TRUE(LayoutFile::write(path, QStringLiteral("DefaultLayout"), other));

    const auto back = LayoutFile::read(path, QStringLiteral("MyLayout"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->paneIds, user.paneIds);
    EXPECT_EQ(back->dockState, user.dockState);
    EXPECT_TRUE(back->hasPane(61442));
    EXPECT_EQ(LayoutFile::read(path, QStringLiteral("DefaultLayout"))->dockState, QByteArray("other"));
    // A section never written reads as nullopt, as do an unparsable file and a missing file below.
    EXPECT_FALSE(LayoutFile::read(path, QStringLiteral("ProjectLayout")).has_value());

    QFile garbage(path);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("<not a layout");
    garbage.close();
    EXPECT_FALSE(LayoutFile::read(path, QStringLiteral("MyLayout")).has_value());
    EXPECT_FALSE(LayoutFile::read(path + QStringLiteral(".missing"), QStringLiteral("MyLayout")).has_value());

    // The project layout sits beside the scope file, its .sco replaced by .xml.
    EXPECT_EQ(LayoutFile::projectLayoutPath(QStringLiteral("/d/run.sco")), QStringLiteral("/d/run.xml"));
}

TEST(HelpSet, ShippedSetHasTopicsIndexAndSearch)
{
    // Reads the help installed under VARNESK_INSTALL_DIR, so this test needs the installed help
    // files.
    const HelpSet set(qEnvironmentVariable("VARNESK_INSTALL_DIR") + QStringLiteral("/help/english"));
    ASSERT_FALSE(set.contents().isEmpty());
    // Each listed topic number must map to a page whose file exists.
    for (int topic : {160, 163, 167, 175, 177, 217}) {
        const QString page = set.topicPage(topic);
        EXPECT_FALSE(page.isEmpty()) << topic;
        EXPECT_TRUE(QFile::exists(set.pagePath(page))) << topic;
    }
    for (const HelpSet::Entry& e : set.index())
        EXPECT_TRUE(QFile::exists(set.pagePath(e.page))) << e.page.toStdString();
    // Every word must appear, in any case; markup does not count as text.
    QStringList pages;
    for (const HelpSet::Entry& e : set.search(QStringLiteral("RIGHT control")))
        pages << e.page;
    // Only layouts.html holds both words, whatever their case.
    EXPECT_EQ(pages, QStringList{QStringLiteral("layouts.html")});
    // href occurs only in markup, so no page matches; a query of blanks matches nothing.
    EXPECT_TRUE(set.search(QStringLiteral("href")).isEmpty());
    EXPECT_TRUE(set.search(QStringLiteral("   ")).isEmpty());
}
