/*
 * Tests the drive database reader. It checks finding a model's XML file in a folder by part of its
 * name, listing the models, reading numbers and mode lists from attribute text, and parsing a
 * parameter file into menus, parameters, captions, units and option modules. Each test builds its
 * own input, either as files in a temporary folder or as XML text fed through an in-memory buffer
 * by readText, so the tests share no state. The last test checks that every read error leaves the
 * result's database empty.
 */
#include "drive/drivedatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace DriveDatabase;

// ASSERT_TRUE may only be used in a void function, and on failure it returns from this helper
// alone. The calling test goes on but is marked failed. The file is closed when the QFile goes out
// of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The text is copied into a local QByteArray because QBuffer needs a pointer to a mutable array
// that outlives the read. EXPECT_TRUE is used instead of ASSERT_TRUE because a function that
// returns a value cannot use ASSERT.
ReadResult readText(const QByteArray& text)
{
    QByteArray data = text;
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return read(buffer);
}

TEST(DriveDatabaseFolder, FileNameRuleAndModelList)
{
    QTemporaryDir dir;
    // The .txt file contains a stem that is looked up later, so the cases below can show that the
    // extension, not the name, rules it out.
    for (const char* name : {"Halvern_D4_V01.08.00.xml", "quell_s1_en.XML", "readme_osprin_k1.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "<QRParamInfo/>");
    // A folder named like a database file is no database file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Tarrow_SX.xml")));

    struct Case
    {
        const char* stem;
        const char* file;
    };
    // An empty expected file name means fileForModel found no match for that stem.
    const Case cases[] = {
        {"Halvern_D4", "Halvern_D4_V01.08.00.xml"},
        {"halvern_d4_v01", "Halvern_D4_V01.08.00.xml"}, // any part of the name, any case
        {"QUELL_S1", "quell_s1_en.XML"},                // the extension's case does not matter
        {"osprin_k1", ""},                              // only ".xml" files count
        {"Tarrow_SX", ""},
        {"Halvern_C1", ""},
    };
    // Streaming the stem into the failure message names the failing case, since the loop gives no
    // other label.
    for (const Case& c : cases)
        EXPECT_EQ(fileForModel(dir.path(), QString::fromLatin1(c.stem)), QString::fromLatin1(c.file))
            << c.stem;
    // A folder that does not exist gives an empty string, the same answer as no match, rather than
    // an error.
    EXPECT_EQ(fileForModel(dir.filePath(QStringLiteral("missing")), QStringLiteral("Halvern_D4")), QString());

    // Only the two .xml files are listed: the .txt file and the folder named like an XML file are
    // both left out.
    const std::vector<ModelFile> listed = models(dir.path());
    ASSERT_EQ(listed.size(), 2u);
    // The first entry's stem drops the version part of its file name, while the second keeps its
    // whole base name "quell_s1_en".
    EXPECT_EQ(listed[0].stem, QStringLiteral("Halvern_D4"));
    EXPECT_EQ(listed[0].fileName, QStringLiteral("Halvern_D4_V01.08.00.xml"));
    EXPECT_EQ(listed[1].stem, QStringLiteral("quell_s1_en"));

    // Only the tail of the path is checked, so the test does not depend on where the program is
    // installed.
    EXPECT_TRUE(defaultFolder().endsWith(QLatin1String("/paramdb/English/")));
}

TEST(DriveDatabaseText, NumbersAndModes)
{
    // toNumber reads a leading, optionally signed integer after leading spaces and ignores any
    // trailing text ("12abc" gives 12). Text that starts with no digit, or empty text, gives 0.
    const std::pair<const char*, int> numbers[] = {{"12", 12},    {" 7", 7}, {"-3", -3}, {"+4", 4},
                                                   {"12abc", 12}, {"x7", 0}, {"", 0}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(toNumber(QString::fromLatin1(text)), value) << text;

    // The wanted mode matches one space-separated word of the list: "RFC-A" is the first word of
    // "RFC-A RFC-S".
    EXPECT_TRUE(modeMatches(QStringLiteral("RFC-A"), QStringLiteral("RFC-A RFC-S")));
    // An empty mode or an empty list on either side counts as a match.
    EXPECT_TRUE(modeMatches(QString(), QStringLiteral("opl")));
    EXPECT_TRUE(modeMatches(QStringLiteral("opl"), QString()));
    // The comparison is case-sensitive, so "rfc-a" does not match "RFC-A".
    EXPECT_FALSE(modeMatches(QStringLiteral("rfc-a"), QStringLiteral("RFC-A")));
}

// The sample covers mode-specific captions and units, a parameter number with trailing letters, a
// menu tied to an option, a second parameter set that must be ignored, and an option whose
// parameters come both before and after its slot set.
const char* const kModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<QRParamInfo version="02.00.01">
  <parameterset>
    <menu num="5" mode="Open-Loop RFC-A"><caption mode="Open-Loop">Motor OL</caption><caption>Motor</caption>
      <parameter num="1" dp="2" min="-550" max="550" modes="Open-Loop"><caption>Output Frequency</caption>
        <units mode="Open-Loop">Hz</units><units mode="RFC-A">rpm</units></parameter>
      <parameter num="12abc"><caption mode="RFC-A">Status Word</caption><caption mode="Open-Loop"> Word OL </caption></parameter>
    </menu>
    <menu num="16" option="KM-Small IO"><caption>IO</caption>
      <parameter num="3"><caption>Input</caption><units>V</units></parameter></menu>
  </parameterset>
  <parameterset>
    <menu num="9"><caption>Only the first parameter set counts</caption></menu>
  </parameterset>
  <optionset>
    <option id="VX-Axis1">
      <parameter num="4"><caption>Axis speed</caption><units>rpm</units></parameter>
      <slotset>
        <slotmenu num="2"><caption> Setup </caption>
          <parameter num="3"><caption>Gain</caption><units>%</units></parameter></slotmenu>
      </slotset>
      <parameter num="9"><caption>After the slot set</caption></parameter>
    </option>
  </optionset>
</QRParamInfo>
)";

TEST(DriveDatabaseRead, MenusParametersAndOptions)
{
    const ReadResult result = readText(kModel);
    ASSERT_TRUE(result.ok());
    const Database& db = result.database;
    // The version comes from the root element's attribute.
    EXPECT_EQ(db.version, QStringLiteral("02.00.01"));
    // Menu 9 is not counted because it sits in the second parameter set.
    ASSERT_EQ(db.menus.size(), 2u);

    const Menu& menu = db.menus[0];
    EXPECT_EQ(menu.number, 5);
    EXPECT_EQ(menu.mode, QStringLiteral("Open-Loop RFC-A"));
    EXPECT_TRUE(menu.option.isEmpty());
    // The caption whose mode attribute matches wins; for "RFC-A", which has no caption of its own,
    // the caption without a mode is used.
    EXPECT_EQ(menu.captionFor(QStringLiteral("Open-Loop")), QStringLiteral("Motor OL"));
    EXPECT_EQ(menu.captionFor(QStringLiteral("RFC-A")), QStringLiteral("Motor"));
    EXPECT_EQ(db.menus[1].option, QStringLiteral("KM-Small IO"));
    // findMenu returns a pointer into db.menus, so it is compared with the element's address. The
    // predicate here selects the option menu.
    EXPECT_EQ(db.findMenu(16, [](const Menu& m) { return !m.option.isEmpty(); }), &db.menus[1]);
    // Menu 9 is not found even with a predicate that accepts every menu, because it was never
    // read.
    EXPECT_EQ(db.findMenu(9, [](const Menu&) { return true; }), nullptr);

    // One parameter with decimal places and a range, one without.
    struct Expected
    {
        int number;
        int decimals;
        bool ranged;
        double minimum, maximum;
        QString captionOL, captionRFC, unitsOL, unitsRFC;
    };
    // Parameter "12abc" reads as 12, decimals 0 and unranged with both limits 0, since it has no
    // dp, min or max. Its Open-Loop caption " Word OL " comes back trimmed, and it has no units
    // for either mode.
    const Expected expected[] = {
        {1, 2, true, -550, 550, "Output Frequency", "Output Frequency", "Hz", "rpm"},
        {12, 0, false, 0, 0, "Word OL", "Status Word", "", ""},
    };
    // ASSERT here stops the test before the loop could index past the end of the parameter list.
    ASSERT_EQ(menu.parameters.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Parameter& p = menu.parameters[i];
        const Expected& e = expected[i];
        EXPECT_EQ(p.number, e.number) << i;
        EXPECT_EQ(p.decimals, e.decimals) << i;
        EXPECT_EQ(p.ranged, e.ranged) << i;
        EXPECT_EQ(p.minimum, e.minimum) << i;
        EXPECT_EQ(p.maximum, e.maximum) << i;
        EXPECT_EQ(p.caption(QStringLiteral("Open-Loop")), e.captionOL) << i;
        EXPECT_EQ(p.caption(QStringLiteral("RFC-A")), e.captionRFC) << i;
        EXPECT_EQ(p.unitsText(QStringLiteral("Open-Loop")), e.unitsOL) << i;
        EXPECT_EQ(p.unitsText(QStringLiteral("RFC-A")), e.unitsRFC) << i;
    }
    // The modes attribute is kept exactly as written.
    EXPECT_EQ(menu.parameters[0].modes, QStringLiteral("Open-Loop"));
    // Without a filter the last entry counts.
    EXPECT_EQ(menu.parameters[1].caption(QString()), QStringLiteral("Word OL"));

    // Options are looked up by their id attribute; an unknown id gives nullptr.
    const Option* axis = db.findOption(QStringLiteral("VX-Axis1"));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(db.findOption(QStringLiteral("VX-Axis2")), nullptr);
    // Parameter 9, which follows the slot set, is not added to the option.
    ASSERT_EQ(axis->parameters.size(), 1u); // the slot set ends the module
    EXPECT_EQ(axis->parameters[0].number, 4);
    EXPECT_TRUE(axis->hasSlotSet);
    ASSERT_EQ(axis->slotMenus.size(), 1u);
    EXPECT_EQ(axis->slotMenus[0].number, 2);
    // The slot menu caption " Setup " is trimmed.
    EXPECT_EQ(axis->slotMenus[0].caption, QStringLiteral("Setup"));
    ASSERT_EQ(axis->slotMenus[0].parameters.size(), 1u);
    // With an empty mode and a single units entry, that entry's text is returned.
    EXPECT_EQ(axis->slotMenus[0].parameters[0].unitsText(QString()), QStringLiteral("%"));
}

TEST(DriveDatabaseRead, TextIsTheElementsFirstOwnText)
{
    // The input holds a caption of another mode before the parameter, a blank caption, padded
    // units, CDATA units, and a caption with a nested element.
    const ReadResult result = readText(R"(<QRParamInfo><parameterset><menu num="1">
        <caption mode="RFC-A">Other</caption><parameter num="2"><caption>  </caption>
        <units>  A  </units><units><![CDATA[ ]]></units><caption>A<b>nested</b>B</caption></parameter>
        </menu></parameterset></QRParamInfo>)");
    ASSERT_TRUE(result.ok());
    const Menu& menu = result.database.menus.at(0);
    // The element after a caption of another mode gives the caption; here a parameter without text.
    EXPECT_EQ(menu.captionFor(QStringLiteral("Open-Loop")), QString());
    const Parameter& p = menu.parameters.at(0);
    // Both units elements are kept, even the one holding only CDATA white space.
    ASSERT_EQ(p.units.size(), 2u);
    // Unlike captions, units text keeps its surrounding spaces.
    EXPECT_EQ(p.units[0].text, QStringLiteral("  A  "));
    EXPECT_EQ(p.units[1].text, QStringLiteral(" ")); // CDATA white space is text
    ASSERT_EQ(p.captions.size(), 2u);
    EXPECT_EQ(p.captions[0].text, QString()); // white space alone is no text
    // Only the text before the first child element counts; "B" after the nested element is
    // dropped.
    EXPECT_EQ(p.captions[1].text, QStringLiteral("A"));
}

// Checks that each failure gives its error code and an empty database.
TEST(DriveDatabaseRead, ErrorsLeaveTheDatabaseEmpty)
{
    QTemporaryDir dir;
    // A folder named like a database file cannot be opened as a file, so it gives CannotOpen just
    // as a missing file does.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("missing.xml"))).error, ReadError::CannotOpen);
    EXPECT_EQ(read(dir.filePath(QStringLiteral("folder.xml"))).error, ReadError::CannotOpen);

    // The cases are empty input, an unclosed element and two root elements, which are all not well
    // formed. A well-formed document with the wrong root gives NotADatabase even though its
    // content matches. A bare root with a version is a valid, empty database.
    const std::pair<const char*, ReadError> cases[] = {
        {"", ReadError::NotWellFormed},
        {"<QRParamInfo version=\"1\"><parameterset><menu num=\"1\">", ReadError::NotWellFormed},
        {"<QRParamInfo version=\"1\"/><QRParamInfo/>", ReadError::NotWellFormed},
        {"<OtherRoot version=\"2\"><parameterset><menu num=\"1\"/></parameterset></OtherRoot>",
         ReadError::NotADatabase},
        {"<QRParamInfo version=\"3\"/>", ReadError::None},
    };
    for (const auto& [text, error] : cases) {
        const ReadResult result = readText(text);
        EXPECT_EQ(result.error, error) << text;
        EXPECT_TRUE(result.database.menus.empty()) << text;
        // The version is kept only on success; an error clears it even when the root had a version
        // attribute.
        EXPECT_EQ(result.database.version, error == ReadError::None ? QStringLiteral("3") : QString())
            << text;
    }
}

} // namespace
