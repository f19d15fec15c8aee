// Raw data export: separators, headings, the merged and resampled tables.
#include "files/rawexport.h"

#include "capture/channel.h"
#include "platform/locale.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The four channels live in owned for the fixture's lifetime. set holds pointers to all of them in
// index order and is what every export and heading call receives, so unbound channels are passed
// in too and must add no columns.
class RawExportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::array<std::unique_ptr<CChannel>, 4> owned;
    std::vector<const CChannel*> set;

    void SetUp() override
    {
        // The decimal mark is pinned to "." so the expected text holds whatever the machine's
        // locale is; TearDown clears the override again with an empty value.
        OverrideDecimalSeparator(".");
        for (auto& c : owned) {
            c = std::make_unique<CChannel>();
            c->Configure(8, 1024, 8);
            set.push_back(c.get());
        }
    }
    void TearDown() override { OverrideDecimalSeparator({}); }

    CChannel& bind(int i, int menu, int parameter, const QString& node, std::vector<Sample> samples)
    {
        CChannel& c = *owned[i];
        c.enabled = true;
        c.menu = menu;
        c.parameter = parameter;
        c.nodeAddr = node;
        for (const Sample& s : samples)
            c.Push(s.time, s.value);
        return c;
    }
    // EXPECT rather than ASSERT is used because the helper returns a value; a failed export or
    // open then shows up as mismatching bytes in the caller's check.
    QByteArray exported(const QString& name, const RawExport::Options& options)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(RawExport::ExportRawData(path, set, options).ok);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

} // namespace

TEST_F(RawExportTest, SeparatorFollowsTheExtensionAndTheLocale)
{
    struct Case
    {
        const char* name;
        const char* decimal;
        QChar separator;
    };
    // Text files take a tab whatever the case of the extension and the decimal mark. Otherwise the
    // comma is used, or a semicolon when the decimal mark is itself a comma, and a name without an
    // extension is treated like a csv one.
    for (const Case& c : {Case{"a.TXT", ".", '\t'}, Case{"a.txt", ",", '\t'}, Case{"a.csv", ".", ','},
                          Case{"a.csv", ",", ';'}, Case{"a", ".", ','}}) {
        OverrideDecimalSeparator(c.decimal);
        EXPECT_EQ(RawExport::Separator(c.name), c.separator) << c.name << " " << c.decimal;
    }
}

TEST_F(RawExportTest, MergedRowsHoldEachChannelsLastValue)
{
    // Rows fall at the union of both channels' times, 0, 5, 10, 15 and 20, and each column repeats
    // its channel's latest value; the second channel has nothing before 5, so its first row shows
    // 0.000.
    bind(0, 5, 3, "1", {{0, 1}, {10, 2}, {20, 3}});
    bind(1, 5, 4, "1", {{5, -1.5}, {15, -2.5}});
    RawExport::Options options;
    options.headings = true;
    EXPECT_EQ(exported("m.csv", options), QByteArray("X,#05.003,#05.004\r\n"
                                                     "0,1.000,0.000\r\n"
                                                     "5,1.000,-1.500\r\n"
                                                     "10,2.000,-1.500\r\n"
                                                     "15,2.000,-2.500\r\n"
                                                     "20,3.000,-2.500\r\n"));

    OverrideDecimalSeparator(",");
    // Only the leading rows are compared: with a comma decimal mark the txt file keeps its tab and
    // the csv file switches to semicolons.
    EXPECT_EQ(exported("m.TXT", {}).left(22), QByteArray("0\t1,000\t0,000\r\n5\t1,000"));
    EXPECT_EQ(exported("m2.csv", {}).left(14), QByteArray("0;1,000;0,000\r"));
}

TEST_F(RawExportTest, HeadingsNameNodesOnlyWhenTheyDifferAndTrimTrailingSeparators)
{
    // Channels 1 and 3 stay unbound and add no columns; the node suffix shows only while the two
    // bound channels sit on different nodes.
    bind(0, 5, 3, "1", {});
    bind(2, 5, 4, "2", {});
    EXPECT_EQ(RawExport::HeadingLine(set, ','), QStringLiteral("X,#05.003 {1},#05.004 {2}"));
    owned[2]->nodeAddr = "1";
    EXPECT_EQ(RawExport::HeadingLine(set, ','), QStringLiteral("X,#05.003,#05.004"));
    // With parameter 0 channel 2 has no label, and its empty column goes together with its
    // separator: "X\t#05.003", not a line ending in a tab.
    owned[2]->menu = 5;
    owned[2]->parameter = 0; // no label
    EXPECT_EQ(RawExport::HeadingLine(set, '\t'), QStringLiteral("X\t#05.003"));
    for (auto& c : owned)
        c->enabled = false;
    RawExport::Options options;
    options.headings = true;
    EXPECT_EQ(exported("none.csv", options), QByteArray("X\r\n"));
}

TEST_F(RawExportTest, ResampledRowsAreOneSamplePeriodApart)
{
    // Resampled values are interpolated between the samples on either side: at 15, a third of the
    // way from (10, 10) to (25, 40), the value is 10 + 30/3 = 20, and at 20 it is 30.
    bind(0, 1, 1, "1", {{0, 0}, {10, 10}, {25, 40}});
    RawExport::Options options;
    options.mode = RawExport::Mode::Resampled;
    options.step = 5;
    EXPECT_EQ(exported("r.csv", options),
              QByteArray("0,0.000\r\n5,5.000\r\n10,10.000\r\n15,20.000\r\n20,30.000\r\n25,40.000\r\n"));
}

TEST_F(RawExportTest, TheDigitalTableIsAppendedAndAnUnopenableFileIsReported)
{
    bind(0, 1, 1, "1", {{0, 1}, {2, 2}});
    const QString path = dir.filePath("both.csv");
    ASSERT_TRUE(RawExport::ExportRawData(path, set, {}).ok);
    // The append option writes the table after what the file already holds, so the same two rows
    // appear twice; neither export writes headings.
    RawExport::Options append;
    append.append = true;
    ASSERT_TRUE(RawExport::ExportRawData(path, set, append).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0,1.000\r\n2,2.000\r\n0,1.000\r\n2,2.000\r\n"));

    // The missing directory makes the open fail; the error names the path and adds the system's
    // reason after a blank line.
    const QString bad = dir.filePath("missing/x.csv");
    const RawExport::Result r = RawExport::ExportRawData(bad, set, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error,
              QStringLiteral("Unable to open '%1' for writing.\n\nNo such file or directory").arg(bad));
}

TEST_F(RawExportTest, BetweenTheCursorsKeepsOnlyTheRowsInRangeUnderTheSameHeading)
{
    bind(0, 5, 3, "1", {{0, 1}, {10, 2}, {20, 3}, {30, 4}});
    bind(1, 5, 4, "1", {{5, -1.5}, {15, -2.5}});
    RawExport::Options options;
    options.headings = true;
    const QByteArray full = exported("full.csv", options);
    options.windowed = true;
    options.fromMs = 20; // the cursors swapped: the same range
    options.toMs = 10;
    // The rows keep the values held from before the range.
    EXPECT_EQ(exported("w.csv", options), QByteArray("X,#05.003,#05.004\r\n"
                                                     "10,2.000,-1.500\r\n"
                                                     "15,2.000,-2.500\r\n"
                                                     "20,3.000,-2.500\r\n"));
    // Resampled: the full table's rows at 10, 20 and 30 ms.
    options.mode = RawExport::Mode::Resampled;
    options.step = 10;
    options.windowed = false;
    const QList<QByteArray> resampled = exported("rfull.csv", options).split('\n');
    ASSERT_EQ(resampled.size(), 6); // heading, 0, 10, 20, 30, and the empty tail
    options.windowed = true;
    options.fromMs = 9.5;
    options.toMs = 30;
    // The window from 9.5 to 30 drops only the row at 0: the expected text is the heading, then
    // the full resampled rows from 10 on, with the empty tail after the last line end.
    EXPECT_EQ(exported("r.csv", options),
              resampled.mid(0, 1).join('\n') + '\n' + resampled.mid(2).join('\n'));
    // A range past the recording leaves the heading alone; without the range nothing changed.
    options.fromMs = 100;
    options.toMs = 200;
    EXPECT_EQ(exported("none.csv", options), QByteArray("X,#05.003,#05.004\r\n"));
    options = {};
    options.headings = true;
    EXPECT_EQ(exported("again.csv", options), full);
    // Seven line ends: the heading and rows at 0, 5, 10, 15, 20 and 30, so resetting the options
    // brought back the whole table.
    EXPECT_EQ(full.count("\r\n"), 7);
}
