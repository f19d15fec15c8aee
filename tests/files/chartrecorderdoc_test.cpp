// The document's commands: save, save as, close, load and raw export, with their
// questions and messages answered by a scripted prompt.
#include "files/chartrecorderdoc.h"

#include "capture/recordingengine.h"
#include "comms/comms.h"
#include "components/address/addressbook.h"
#include "platform/clock.h"
#include "platform/initext.h"
#include "platform/locale.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing output file fails a content
// check instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QFile opened WriteOnly truncates, so each call replaces the whole file. The ASSERT_TRUE can only
// return from this helper, so the calling test carries on after a failed open.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fresh temporary folder, a scripted prompt and a document on the system clock.
// engine and addresses are declared after doc, so they are initialised from a document that
// already exists.
class DocTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Tests queue the replies here: files with their box states, choices and yes/no answers, each
    // taken in order. They read back what was shown through shown, texts() and fileRequests.
    ScriptedUserPrompt prompt;
    CChartRecorderDoc doc{std::make_unique<CComms>(nullptr), Clock::system()};
    RecordingEngine& engine = doc.engine();
    // Read once at construction. The loading test writes address entries into this file before
    // saving.
    QString addresses = doc.addressesFile();

    // Fixing the separator to "." keeps expectations such as "2.000" and "1.000" true in any
    // locale. The empty value in TearDown lifts the override.
    void SetUp() override { OverrideDecimalSeparator("."); }
    void TearDown() override { OverrideDecimalSeparator({}); }

    // Binds analog channel 0 as menu 5, parameter 3 with two samples: time 0, value 1 and time 10,
    // value 2. Other tests find these as NumElements="2", as <E1 X="10" Y="2.000" /> and as the
    // raw rows "0,1.000" and "10,2.000".
    void record()
    {
        CChannel& c = engine.channel(ChannelId::analog(0));
        c.enabled = true;
        c.menu = 5;
        c.parameter = 3;
        c.Configure(8, 64, 8);
        c.Push(0, 1);
        c.Push(10, 2);
    }
};

} // namespace

// The model's contract: every edit announces itself once, with the channel it touched,
// and the files the model keeps go with it.
TEST_F(DocTest, EditsAnnounceThemselvesAndTheKeptFilesGoWithTheModel)
{
    // The spies are attached before any edit, so each count below measures only this test's calls.
    QSignalSpy channels(&doc, &CChartRecorderDoc::channelSettingsChanged);
    QSignalSpy plots(&engine, &RecordingEngine::plotVisibilityChanged);
    QSignalSpy chart(&doc, &CChartRecorderDoc::chartDataChanged);
    QSignalSpy fileState(&doc, &CChartRecorderDoc::fileStateChanged);

    // One edit through the lambda gives one channelSettingsChanged carrying the id. It also gives
    // one plotVisibilityChanged from the engine with true, since the lambda enables the channel.
    doc.EditChannel(ChannelId::digital(2), [](CChannel& c) {
        c.menu = 10;
        c.parameter = 40;
        c.enabled = true;
    });
    ASSERT_EQ(channels.count(), 1);
    EXPECT_EQ(channels[0][0].value<ChannelId>(), ChannelId::digital(2));
    EXPECT_EQ(doc.channel(ChannelId::digital(2)).menu, 10);
    ASSERT_EQ(plots.count(), 1); // the engine hears of it too: the trace shows
    EXPECT_EQ(plots[0][0].value<ChannelId>(), ChannelId::digital(2));
    EXPECT_TRUE(plots[0][1].toBool());

    // The lambda flips whatever the grid flag held, so exactly one chartDataChanged follows either
    // way.
    doc.EditChartData([](ChartData& c) { c.showGrid = !c.showGrid; });
    EXPECT_EQ(chart.count(), 1);

    // A second setModified(true) changes nothing, and the count of 1 shows that only a real change
    // of state is announced.
    doc.setModified(true);
    doc.setModified(true);
    EXPECT_EQ(fileState.count(), 1);
    record();
    // A successful save clears the modified flag, which is the second fileStateChanged, and adopts
    // the path.
    ASSERT_TRUE(doc.SaveScope(dir.filePath("a.sco"), true));
    EXPECT_EQ(fileState.count(), 2);
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.pathName(), dir.filePath("a.sco"));

    // A protocol change re-addresses all twelve channels, each announced.
    channels.clear();
    // The count equals kScopeChannelCount, so each channel is announced once.
    doc.ReAddressChannels(1);
    EXPECT_EQ(channels.count(), kScopeChannelCount);

    // The second document loads the saved file into its own addresses and settings files, whose
    // paths differ from doc's.
    auto other = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
    ASSERT_TRUE(other->LoadScope(dir.filePath("a.sco")));
    const QString addressesFile = other->addressesFile();
    const QString settingsFile = other->settingsFile();
    ASSERT_TRUE(QFileInfo::exists(addressesFile));
    ASSERT_TRUE(QFileInfo::exists(settingsFile));
    EXPECT_NE(addressesFile, doc.addressesFile()); // two scopes never share their addresses
    // Destroying the document deletes both files, so they live exactly as long as the model.
    other.reset();
    EXPECT_FALSE(QFileInfo::exists(addressesFile));
    EXPECT_FALSE(QFileInfo::exists(settingsFile));
}

TEST_F(DocTest, SaveAsProposesTheScopeNameOfADatFileAndSavesAsTheBoxSays)
{
    record();
    // The extension is upper case here, and it still counts as a .dat path. Save As proposes
    // "old.sco" in the same folder.
    doc.setPathName(dir.filePath("old.DAT"));
    // The queued reply chooses new.sco and answers the one box with false. The request itself
    // records the box as offered, checked.
    prompt.files.push_back({dir.filePath("new.sco"), {false}});
    // OnFileSave returns true once Save As has written the chosen file.
    EXPECT_TRUE(doc.OnFileSave()); // a .dat scope goes to Save As
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    const UserPrompt::FileRequest& r = prompt.fileRequests[0];
    EXPECT_EQ(r.title, QStringLiteral("Save Scope Data To File"));
    EXPECT_EQ(r.filter, QStringLiteral("Varnesk data files (*.sco) | *.sco||"));
    EXPECT_EQ(r.fileName, QStringLiteral("old.sco"));
    EXPECT_EQ(r.folder, dir.path());
    ASSERT_EQ(r.checkBoxes.size(), 1u);
    EXPECT_EQ(r.checkBoxes[0].text, QStringLiteral("Save the trace data to this file."));
    EXPECT_TRUE(r.checkBoxes[0].checked);
    EXPECT_TRUE(ReadAll(dir.filePath("new.sco")).endsWith("</Addresses>\n</Scope>"));
    EXPECT_EQ(doc.pathName(), dir.filePath("new.sco"));
    // The saved path heads the recent-files list in the settings store.
    EXPECT_EQ(SettingsStore::instance().recentFiles().value(0), dir.filePath("new.sco"));
}

// The question means what its words say: Yes saves everything, No saves nothing and leaves
// the file as it is, Cancel goes back.
TEST_F(DocTest, SaveAsksAboutSamplesOnlyWhenChangedAndDoesWhatTheAnswerSays)
{
    record();
    const QString path = dir.filePath("a.sco");
    WriteAll(path, "previous");
    doc.setPathName(path);
    // With the flag clear, OnFileSave returns true without asking or writing. "previous" survives.
    EXPECT_TRUE(doc.OnFileSave()); // unchanged: nothing written
    EXPECT_EQ(ReadAll(path), QByteArray("previous"));
    EXPECT_TRUE(prompt.shown.empty());

    doc.setModified(true);
    // The two choices are consumed in order. No makes the first save return true having written
    // nothing, and Cancel makes the second return false. Neither clears the modified flag.
    prompt.choices = {UserPrompt::Choice::No, UserPrompt::Choice::Cancel};
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_FALSE(doc.OnFileSave());
    EXPECT_EQ(ReadAll(path), QByteArray("previous"));
    EXPECT_TRUE(doc.isModified());

    // Clearing shown makes texts() below hold only this save's question.
    prompt.shown.clear();
    prompt.choices = {UserPrompt::Choice::Yes};
    QSignalSpy written(&doc, &CChartRecorderDoc::scopeFileWritten);
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_EQ(prompt.texts(), QStringList{"Do you wish to save changes to this scope file?"});
    // The second sample of record() is written, with its value printed to three decimals.
    EXPECT_TRUE(ReadAll(path).contains("<E1 X=\"10\" Y=\"2.000\" />"));
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(written.count(), 1);
}

TEST_F(DocTest, ClosingAChangedScope)
{
    record();
    const QString path = dir.filePath("c.sco");
    WriteAll(path, "previous");
    doc.setPathName(path);
    // An unmodified document closes at once: true and no prompt.
    EXPECT_TRUE(doc.SaveModified()); // unchanged: closes without a word
    EXPECT_TRUE(prompt.shown.empty());
    doc.setModified(true);
    // Cancel answers the first close, which returns false. No answers the second, which returns
    // true and leaves the file untouched.
    prompt.choices = {UserPrompt::Choice::Cancel, UserPrompt::Choice::No};
    EXPECT_FALSE(doc.SaveModified()); // Cancel: stays
    EXPECT_TRUE(doc.SaveModified());  // No: goes without saving
    EXPECT_EQ(ReadAll(path), QByteArray("previous"));
    prompt.choices = {UserPrompt::Choice::Yes};
    // Yes rewrites the existing path with both samples, hence NumElements="2".
    EXPECT_TRUE(doc.SaveModified()); // Yes: the existing file, with samples
    EXPECT_TRUE(ReadAll(path).contains("<Channel_1 NumElements=\"2\""));

    // A scope never saved can be let go; Yes goes through Save As, whose Cancel cancels.
    CChartRecorderDoc untitled(std::make_unique<CComms>(nullptr), Clock::system());
    // The untitled document has no path, so Yes must open a file request. No file is queued in the
    // prompt, and the test expects that request to end as a cancel, so SaveModified returns false.
    // The second call takes No and returns true.
    CChannel& held = untitled.engine().channel(ChannelId::analog(0));
    held.Configure(8, 64, 8);
    held.Push(0, 1);
    untitled.setModified(true);
    prompt.choices = {UserPrompt::Choice::Yes, UserPrompt::Choice::No};
    EXPECT_FALSE(untitled.SaveModified()); // Save As cancelled: stays open
    EXPECT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_TRUE(untitled.SaveModified());
}

TEST_F(DocTest, AFileThatCannotBeCreatedIsReportedAndNothingIsLost)
{
    record();
    // The folder "missing" is never created, so the file cannot be opened.
    prompt.files.push_back({dir.filePath("missing/x.sco"), {true}});
    EXPECT_FALSE(doc.OnFileSaveAs());
    // Where and why, in the system's words, once.
    EXPECT_EQ(prompt.texts(), QStringList{"File could not be opened: " + dir.filePath("missing/x.sco") +
                                          "\nNo such file or directory"});
    // The failed Save As leaves the document without a path.
    EXPECT_TRUE(doc.pathName().isEmpty());
}

// A file made under another protocol sets the program's, and says so in the status bar.
TEST_F(DocTest, AFileThatChangesTheProtocolSaysSo)
{
    const QString path = dir.filePath("tcp.sco");
    {
        // The inner scope destroys the writer, and the files it keeps, before doc loads its file.
        CChartRecorderDoc made(std::make_unique<CComms>(nullptr), Clock::system());
        made.setNodeAddress(ChannelId::analog(0), "(127.0.0.2)", 4);
        ASSERT_TRUE(made.SaveScope(path, false));
    }
    QSignalSpy status(&doc, &CChartRecorderDoc::statusTextChanged);
    ASSERT_TRUE(doc.LoadScope(path));
    ASSERT_FALSE(status.isEmpty());
    // Only the last status text is checked, since loading also posts other texts on the way.
    EXPECT_EQ(status.last().at(0).toString(), "Protocol set to Modbus TCP by the file");

    // A file of the program's own protocol says nothing of it.
    const QString same = dir.filePath("sim.sco");
    {
        // The test treats protocol 8 as the program's own. The last status text is therefore
        // empty, with no protocol notice.
        CChartRecorderDoc made(std::make_unique<CComms>(nullptr), Clock::system());
        made.setNodeAddress(ChannelId::analog(0), "1", 8);
        ASSERT_TRUE(made.SaveScope(same, false));
    }
    status.clear();
    ASSERT_TRUE(doc.LoadScope(same));
    EXPECT_EQ(status.last().at(0).toString(), QString());
}

TEST_F(DocTest, LoadFailuresShowTheirMessages)
{
    const QString bad = dir.filePath("bad.sco");
    // A well-formed header with the wrong root element, "Scop", is not a scope file.
    WriteAll(bad, "<?xml version=\"1.0\"?>\n<Scop>\n");
    QSignalSpy status(&doc, &CChartRecorderDoc::statusTextChanged);
    EXPECT_FALSE(doc.LoadScope(bad));
    EXPECT_FALSE(doc.LoadScope(dir.filePath("nothing.sco")));
    const QString dat = dir.filePath("bad.dat");
    // Eighty identical bytes fail the .dat checks, which gives the format message instead of the
    // .sco one.
    WriteAll(dat, QByteArray(80, '\1'));
    EXPECT_FALSE(doc.LoadScope(dat));
    // Each failure shows exactly one message, with the path after a blank line, in the order the
    // loads ran.
    EXPECT_EQ(prompt.texts(),
              (QStringList{"Error reading scope file header information or chart data.\n\n" + bad,
                           "Error reading scope file header information or chart data.\n\n" +
                               dir.filePath("nothing.sco"),
                           "Error reading Corvex .dat file: invalid file format.\n\n" + dat}));
    ASSERT_FALSE(status.isEmpty());
    // Loading first posts a progress text and finally clears the status bar.
    EXPECT_EQ(status.first().at(0).toString(), QStringLiteral("Loading scope file..."));
    EXPECT_EQ(status.last().at(0).toString(), QString());
}

TEST_F(DocTest, LoadingPutsTheAddressesInPlaceAndTheFirstProtocolEverywhere)
{
    record();
    doc.setScopeInfo("Test rig");
    // Two channels with different protocols, 4 and then 3. The first entry's protocol is the one
    // the loaded scope applies.
    AddressBook::SaveAddress(addresses, "CH1", {"(127.0.0.2)", 4, {}});
    AddressBook::SaveAddress(addresses, "CH2", {"3", 3, {}});
    const QString path = dir.filePath("l.sco");
    ASSERT_TRUE(doc.SaveScope(path, true));

    const QString profile = dir.filePath("profile.ini");
    CChartRecorderDoc loaded(std::make_unique<CComms>(nullptr), Clock::system());
    const RecordingEngine& other = loaded.engine();
    const QString otherAddresses = loaded.addressesFile();
    // The profile and handler are set before loading, so the protocol reaches both.
    loaded.setSettingsProfile(profile);
    std::vector<int> applied;
    loaded.setProtocolHandler([&](int p) { applied.push_back(p); });
    QSignalSpy read(&loaded, &CChartRecorderDoc::scopeFileRead);
    ASSERT_TRUE(loaded.LoadScope(path));
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_EQ(read.count(), 1);
    // The handler runs once, with the first entry's 4, not once per entry.
    EXPECT_EQ(applied, std::vector<int>{4});
    // The default of -1 makes a missing key fail rather than pass.
    EXPECT_EQ(IniText::fromFile(profile).readInt("port", "Protocol", -1), 4);
    AddressEntry entry;
    // CH2 is copied into the loaded document's own addresses file with its own protocol 3. Only
    // the program-wide protocol takes the first entry's value.
    ASSERT_TRUE(AddressBook::LoadAddress(otherAddresses, "CH2", entry));
    EXPECT_EQ(entry.address, QStringLiteral("3"));
    EXPECT_EQ(entry.protocol, 3);
    EXPECT_EQ(loaded.scopeInfo(), QStringLiteral("Test rig"));
    EXPECT_EQ(other.channel(ChannelId::analog(0)).heldCount(), 2u);
    EXPECT_EQ(other.channel(ChannelId::analog(0)).menu, 5);
    EXPECT_TRUE(IniText::fromFile(loaded.settingsFile()).contains("Channel 1 Settings", "Menu"));
}

TEST_F(DocTest, SaveRawDataAsksForTheFileAndKeepsTheHeadingsChoice)
{
    record();
    // The digital channel holds time 0, value 1 and time 10, value 0. Those appear as the second
    // table of the export.
    engine.channel(ChannelId::digital(0)).enabled = true;
    engine.channel(ChannelId::digital(0)).Configure(8, 8, 0);
    engine.channel(ChannelId::digital(0)).Push(0, 1);
    engine.channel(ChannelId::digital(0)).Push(10, 0);
    // Both boxes are ticked: column headings and raw digital data.
    prompt.files.push_back({dir.filePath("raw.csv"), {true, true}});
    EXPECT_TRUE(doc.OnFileSaveRawData());
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    const UserPrompt::FileRequest& r = prompt.fileRequests[0];
    EXPECT_EQ(r.title, QStringLiteral("Save Raw Data As"));
    EXPECT_EQ(r.filter,
              QStringLiteral("Comma delimited file (*.csv)|*.csv|Tab delimited file (*.txt)|*.txt||"));
    ASSERT_EQ(r.checkBoxes.size(), 2u);
    EXPECT_EQ(r.checkBoxes[0].text, QStringLiteral("Save with column &headings"));
    // The headings box starts from the stored setting, unchecked here. The reply then stores 1,
    // and the next request offers it checked.
    EXPECT_FALSE(r.checkBoxes[0].checked);
    EXPECT_EQ(r.checkBoxes[1].text, QStringLiteral("Save raw digital data"));
    EXPECT_TRUE(r.checkBoxes[1].checked);
    EXPECT_EQ(SettingsStore::instance().readInt("Settings", "HeadingsInRawOutput", 0), 1);
    // Each table has a heading row and rows in CRLF form. The digital table follows the analog
    // one, and its heading is the bare "X".
    const QByteArray analog("X,#05.003\r\n0,1.000\r\n10,2.000\r\n");
    EXPECT_EQ(ReadAll(dir.filePath("raw.csv")), analog + "X\r\n0,1.000\r\n10,0.000\r\n");

    // Without the digital box the file holds the analog table alone.
    prompt.files.push_back({dir.filePath("raw.csv"), {true, false}});
    EXPECT_TRUE(doc.OnFileSaveRawData());
    EXPECT_TRUE(prompt.fileRequests[1].checkBoxes[0].checked);
    EXPECT_EQ(ReadAll(dir.filePath("raw.csv")), analog);

    // With the cursors shown the dialog offers the rows between them, and leaves the full
    // export as it was when not chosen.
    prompt.files.push_back({dir.filePath("raw.csv"), {true, false, false}});
    // The cursor pair is passed larger first. Unticked, the third box leaves the full export as
    // before.
    EXPECT_TRUE(doc.OnFileSaveRawData(std::pair(10.0, 5.0)));
    ASSERT_EQ(prompt.fileRequests[2].checkBoxes.size(), 3u);
    EXPECT_EQ(prompt.fileRequests[2].checkBoxes[2].text, QStringLiteral("Only between the &cursors"));
    EXPECT_FALSE(prompt.fileRequests[2].checkBoxes[2].checked);
    EXPECT_EQ(ReadAll(dir.filePath("raw.csv")), analog);
    prompt.files.push_back({dir.filePath("raw.csv"), {true, true, true}});
    EXPECT_TRUE(doc.OnFileSaveRawData(std::pair(10.0, 5.0)));
    // Only the rows at time 10 remain in both tables. So the limit 10 counts as inside, while time
    // 0 is dropped.
    EXPECT_EQ(ReadAll(dir.filePath("raw.csv")), QByteArray("X,#05.003\r\n10,2.000\r\nX\r\n10,0.000\r\n"));

    // No rows are written to the missing folder, and the call returns false.
    EXPECT_FALSE(doc.SaveRawData(dir.filePath("no/raw.csv"), false, true));
    EXPECT_EQ(prompt.texts().size(), 2); // analog and digital tables each report it
}

TEST_F(DocTest, EachSaveFailureShowsOnlyItsOwnMessage)
{
    record();
    const QString readOnly = dir.filePath("ro.sco");
    WriteAll(readOnly, "previous");
    // The file is made readable only, so saving must first ask whether to overwrite it.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString question =
        "Scope " + readOnly + " graph data file is read only.\nDo you want to overwrite it?";
    const QString saveChanges = "Do you wish to save changes to this scope file?";
    const QString missing = dir.filePath("missing/x.sco");
    const QString cannotOpen = "File could not be opened: " + missing + "\nNo such file or directory";

    // Declining to overwrite is no failure, on Save or Save As.
    doc.setPathName(readOnly);
    doc.setModified(true);
    prompt.choices = {UserPrompt::Choice::Yes};
    // Each save takes the next yes/no answer. False refuses the overwrite, the call returns false
    // and no error message follows.
    prompt.answers = {false};
    EXPECT_FALSE(doc.OnFileSave());
    prompt.files.push_back({readOnly, {true}});
    prompt.answers = {false};
    // Save As does not ask about saving changes. The texts show one save question followed by two
    // overwrite questions.
    EXPECT_FALSE(doc.OnFileSaveAs());
    EXPECT_EQ(prompt.texts(), (QStringList{saveChanges, question, question}));
    EXPECT_EQ(ReadAll(readOnly), QByteArray("previous"));

    // A file that cannot be opened says so once on Save and on Close.
    prompt.shown.clear();
    // The path's folder does not exist. Yes leads to one cannot-open message and no second report.
    doc.setPathName(missing);
    prompt.choices = {UserPrompt::Choice::Yes};
    EXPECT_FALSE(doc.OnFileSave());
    // The name is 250 characters long, so it can be created. The longer side file the save makes
    // beside it is refused by the system. The message names the document's path, not that side
    // file.
    const QString longName = dir.filePath(QString(250, u'n'));
    WriteAll(longName, "previous"); // exists, but the file written beside it cannot be named
    doc.setPathName(longName);
    prompt.choices = {UserPrompt::Choice::Yes};
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(prompt.texts(),
              (QStringList{saveChanges, cannotOpen, saveChanges,
                           "File could not be opened: " + longName + "\nFile name too long"}));
    prompt.shown.clear();
    // Save As to the missing folder reports only the open failure, without a save question first.
    prompt.files.push_back({missing, {true}});
    EXPECT_FALSE(doc.OnFileSaveAs());
    EXPECT_EQ(prompt.texts(), (QStringList{cannotOpen}));

    // Yes makes the file writable and saves.
    prompt.shown.clear();
    prompt.choices = {UserPrompt::Choice::Yes};
    // Answering true clears the read-only state, and the samples are then written over "previous".
    prompt.answers = {true};
    doc.setPathName(readOnly);
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_EQ(prompt.texts(), (QStringList{saveChanges, question}));
    EXPECT_TRUE(ReadAll(readOnly).contains("<Channel_1 NumElements=\"2\""));
}

TEST_F(DocTest, SavingThroughALinkWritesItsTargetAndKeepsTheLink)
{
    record();
    QDir(dir.path()).mkdir("real");
    const QString target = dir.filePath("real/t.sco");
    const QString link = dir.filePath("link.sco");
    WriteAll(target, "previous");
    // The link target is relative, so it resolves against the link's own folder.
    ASSERT_TRUE(QFile::link("real/t.sco", link));
    ASSERT_TRUE(doc.SaveScope(link, true));
    // The save writes through the link rather than replacing it. Reading the link and the target
    // gives the same bytes.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(ReadAll(target).contains("<Channel_1 NumElements=\"2\""));
    EXPECT_EQ(ReadAll(link), ReadAll(target));
    // A link to a file not there yet makes that file.
    const QString dangling = dir.filePath("dangling.sco");
    // The dangling link points at a file that does not exist yet. Saving creates it, and the saved
    // file ends at its closing tag.
    ASSERT_TRUE(QFile::link("real/new.sco", dangling));
    ASSERT_TRUE(doc.SaveScope(dangling, false));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_TRUE(ReadAll(dir.filePath("real/new.sco")).endsWith("</Scope>"));
}

TEST_F(DocTest, FilesOpenIntoChannelsAtTheirDefaults)
{
    // What a new scope gives its user: channels bound and enabled.
    const auto bindStarters = [this] {
        for (const int i : {0, 1, 2, 8, 9}) {
            CChannel& c = engine.channel(ChannelId::fromScopeIndex(i));
            c.menu = 10;
            c.parameter = 40;
            c.bitNumber = i >= 8 ? i - 7 : 0;
            c.enabled = true;
            c.offset = 9;
            c.colour = 0x123456;
        }
    };
    // The default is worked out from i % 8. Digital channels get offset 2 * index, so index 9
    // expects offset 2 and colour DefaultColour(1). Analog channels keep offset 0.
    const auto expectDefaults = [this](const std::vector<int>& channels) {
        for (const int i : channels) {
            const CChannel& c = engine.channel(ChannelId::fromScopeIndex(i));
            const int index = i % 8;
            EXPECT_FALSE(c.enabled) << i;
            EXPECT_EQ(c.menu, 0) << i;
            EXPECT_EQ(c.parameter, 0) << i;
            EXPECT_EQ(c.bitNumber, 0) << i;
            EXPECT_EQ(c.colour, CChannel::DefaultColour(index)) << i;
            EXPECT_EQ(c.offset, i >= 8 ? 2 * index : 0) << i;
            EXPECT_EQ(c.heldCount(), 0u) << i;
        }
    };

    // A ".sco" without channel or digital sections.
    const QString sco = dir.filePath("bare.sco");
    // The file names only Channel 1 and the chart data. Channel 0 takes enabled and menu 5 from it
    // with the default colour, and the channels that bindStarters bound fall back to defaults.
    WriteAll(sco, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scope>\n  <Settings>\n<![CDATA[\n"
                  "[Channel 1 Settings]\r\nEnabled=1\r\nMenu=5\r\nParameter=3\r\n"
                  "[Chart Data]\r\nShow Grid=1\r\n]]>\n  </Settings>\n</Scope>");
    bindStarters();
    ASSERT_TRUE(doc.LoadScope(sco));
    EXPECT_TRUE(engine.channel(ChannelId::analog(0)).enabled);
    EXPECT_EQ(engine.channel(ChannelId::analog(0)).menu, 5);
    EXPECT_EQ(engine.channel(ChannelId::analog(0)).colour, CChannel::DefaultColour(0));
    expectDefaults({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});

    // A ".dat" holding no samples: nothing is bound.
    QByteArray dat(80, '\0');
    // The image follows the DatImage layout: a big-endian total length at offset 0 and the address
    // table's offset at 52. So bytes 3 and 55 carry the low bytes of 80 and 64.
    dat[3] = 80;  // total length
    dat[55] = 64; // address table at 64, all zero
    const QString empty = dir.filePath("empty.dat");
    WriteAll(empty, dat);
    bindStarters();
    ASSERT_TRUE(doc.LoadScope(empty));
    // Unlike the .sco case, channel 0 is reset as well.
    expectDefaults({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});

    // A save of the loaded scope writes none of what the scope held before.
    prompt.files.push_back({dir.filePath("out.sco"), {true}});
    ASSERT_TRUE(doc.OnFileSaveAs());
    // The first digital section is written with the default enabled and menu values. It does not
    // keep bindStarters' colour 0x123456, enabled or menu 10.
    EXPECT_TRUE(ReadAll(dir.filePath("out.sco"))
                    .contains("[DigiChannel 1 Settings]\r\nColour=65535\r\nEnabled=0\r\nMenu=0"));
}

TEST_F(DocTest, OpeningAsksBeforeAFileOfMoreThan500000LineBreaks)
{
    // A missing file is reported and refused.
    EXPECT_FALSE(CChartRecorderDoc::ConfirmOpen(dir.filePath("none.sco")));
    const QString exact = dir.filePath("exact.sco");
    // Only '\n' bytes are counted. Exactly 500000 opens without a question, and 500001 asks.
    WriteAll(exact, QByteArray(500000, '\n'));
    EXPECT_TRUE(CChartRecorderDoc::ConfirmOpen(exact));
    const QString more = dir.filePath("more.sco");
    WriteAll(more, QByteArray(500001, '\n'));
    prompt.answers.push_back(false);
    EXPECT_FALSE(CChartRecorderDoc::ConfirmOpen(more));
    EXPECT_EQ(prompt.texts(),
              (QStringList{
                  "Scope file does not exist",
                  "Chosen scope file is very large and may take a long time to load.\nDo you really want to "
                  "do this?"}));
}

TEST_F(DocTest, TheOpenDialogPreviewsTheSavedInformationText)
{
    doc.setScopeInfo(QStringLiteral("Rig 4, \u00b5 drive"));
    const QString path = dir.filePath("p.sco");
    ASSERT_TRUE(doc.SaveScope(path, false));
    EXPECT_EQ(CChartRecorderDoc::InfoPreview(path),
              std::optional<QString>(QStringLiteral("Rig 4, \u00b5 drive")));
    // A folder or a missing file gives no value at all.
    EXPECT_EQ(CChartRecorderDoc::InfoPreview(dir.path()), std::nullopt);
    EXPECT_EQ(CChartRecorderDoc::InfoPreview(dir.filePath("none.sco")), std::nullopt);
    const QString noInfo = dir.filePath("q.sco");
    doc.setScopeInfo({});
    ASSERT_TRUE(doc.SaveScope(noInfo, false));
    // A scope saved without text gives an empty string, which is kept apart from "not a readable
    // scope".
    EXPECT_EQ(CChartRecorderDoc::InfoPreview(noInfo), std::optional<QString>(QString()));
}
