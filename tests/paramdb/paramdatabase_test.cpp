/*
 * Checks how ParamDatabase turns a drive-model XML file into a QStandardItemModel tree, and the
 * DriveModels table that tells it which modes and option modules each row has. The fixture writes
 * a model into a temporary folder, then sets folder, model row and mode filter before LoadMenuList
 * builds a "Parameters" root with one item per listed menu. OpenItem fills a menu or option module
 * on demand, and Select, address, units and caption read back the parameters of opened items.
 * Three models cover numbered menus with option modules, letter menus, and a legacy format.
 */
#include "paramdb/drivemodels.h"
#include "paramdb/paramdatabase.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A current-generation model (row 5) with every menu feature the list and expansion have.
const char* const kCurrentModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<QRParamInfo version="01.02.03">
  <parameterset>
    <menu num="1"><caption>Speed Reference</caption>
      <parameter num="5"><caption>Jog Reference</caption><units>rpm</units></parameter>
      <parameter num="123" modes="RFC-A RFC-S"><caption>Closed Loop Only</caption><units>ms</units></parameter>
      <parameter num="7"><caption mode="Open-Loop">Slip OL</caption><caption mode="RFC-A">Slip RFC</caption>
        <units mode="Open-Loop">Hz</units><units mode="RFC-A">rpm</units></parameter>
    </menu>
    <menu num="3" mode="Open-Loop"><caption>Frequency Slaving</caption>
      <parameter num="1"><caption>Final Frequency</caption><units>Hz</units></parameter>
    </menu>
    <menu num="3" mode="RFC-A RFC-S"><caption>Speed Feedback</caption>
      <parameter num="2"><caption>Speed Feedback</caption><units>rpm</units></parameter>
    </menu>
    <menu num="4"><caption mode="Open-Loop">Current OL</caption><caption mode="RFC-A">Current RFC</caption>
      <parameter num="1"><caption>Trimmed</caption><units>  A  </units></parameter>
      <parameter num="2"><caption>Blank</caption><units></units></parameter>
      <parameter num="3"><caption>Unknown</caption><units>?</units></parameter>
      <parameter num="4"><caption>Ohm sign</caption><units>&#x2126;</units></parameter>
      <parameter num="5"><caption>Omega</caption><units>&#x3A9;</units></parameter>
      <parameter num="6"><caption>No units</caption></parameter>
      <parameter num="x7"><caption>Bad number</caption><units>V</units></parameter>
    </menu>
    <menu num="15"><caption>Option Not Fitted</caption></menu>
    <menu num="16"><caption>Option Not Fitted</caption></menu>
    <menu num="17"><caption>Option Not Fitted</caption></menu>
    <menu num="15" option="VX-Resolver"><caption>Resolver</caption></menu>
    <menu num="24"><caption>Ethernet Setup</caption></menu>
    <menu num="25"><caption>VX-Resolver Data</caption>
      <parameter num="2"><caption>Resolver Angle</caption><units>deg</units></parameter></menu>
    <menu num="26" alpha="AA"><caption>Hidden</caption></menu>
  </parameterset>
  <optionset>
    <option id="VX-Resolver"><caption>Resolver</caption>
      <parameter num="1"><caption>Module ID</caption><units></units></parameter>
      <parameter num="10"><caption>Turns</caption><units>turns</units></parameter>
    </option>
    <option id="VX-Axis1"><caption>Axis controller</caption>
      <parameter num="1"><caption>Module ID</caption></parameter>
      <parameter num="4"><caption>Axis speed</caption><units>rpm</units></parameter>
      <slotset>
        <slotmenu num="2"><caption>Setup</caption>
          <parameter num="3"><caption>Gain</caption><units>%</units></parameter>
          <parameter num="123"><caption>Filter</caption><units>ms</units></parameter>
        </slotmenu>
        <slotmenu num="7"><caption>Scope</caption>
          <parameter num="1"><caption>Sample</caption><units>us</units></parameter>
        </slotmenu>
      </slotset>
    </option>
  </optionset>
</QRParamInfo>
)";

// A letter-menu model (row 22).
const char* const kLetterModel = R"(<?xml version="1.0"?>
<QRParamInfo version="L1">
  <parameterset>
    <menu num="0" alpha="A"><caption>Basic</caption>
      <parameter num="5"><caption>Speed</caption><units>rpm</units></parameter></menu>
    <menu num="27" alpha="AB"><caption>Extended</caption>
      <parameter num="123"><caption>Deep</caption><units>s</units></parameter></menu>
    <menu num="26" alpha="AA"><caption>Never listed</caption></menu>
    <menu num="2"><caption>Numbered</caption></menu>
    <menu num="15" alpha="P"><caption>Option Not Fitted</caption></menu>
    <menu num="1" alpha="B"><caption>Ramps</caption></menu>
  </parameterset>
  <optionset>
    <option id="VX-Serial"><caption>Serial</caption>
      <parameter num="5"><caption>Baud</caption><units>baud</units></parameter></option>
  </optionset>
</QRParamInfo>
)";

// A legacy model (row 30) with the option menus of its menu 16.
const char* const kLegacyModel = R"(<?xml version="1.0"?>
<QRParamInfo version="legacy 3">
  <parameterset>
    <menu num="1"><caption>Speed</caption>
      <parameter num="5"><caption>Jog</caption><units>rpm</units></parameter>
      <parameter num="21" modes="clv ser"><caption>Preset</caption><units>rpm</units></parameter></menu>
    <menu num="16"><caption>Small option</caption></menu>
    <menu num="16" option="KM-Small IO"><caption>IO</caption>
      <parameter num="3"><caption>Input</caption><units>V</units></parameter></menu>
    <menu num="16" option="KM-Small Serial"><caption>Serial</caption>
      <parameter num="4"><caption>Address</caption></parameter></menu>
  </parameterset>
</QRParamInfo>
)";

// Collects direct child texts in row order; tests compare whole lists, so order is checked as well
// as content.
QStringList childTexts(const QStandardItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->rowCount(); ++i)
        texts << item->child(i)->text();
    return texts;
}

// Returns the first direct child with exactly this text, or null; only one level is searched.
QStandardItem* childNamed(QStandardItem* item, const QString& text)
{
    for (int i = 0; i < item->rowCount(); ++i)
        if (item->child(i)->text() == text)
            return item->child(i);
    return nullptr;
}

class Database : public ::testing::Test
{
protected:
    // An ASSERT in a helper returns only from the helper, so the test itself goes on after a
    // failed write.
    void write(const QString& name, const char* content)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every load uses this order: folder, row, filter, then LoadMenuList. Calling it again
    // rebuilds the tree, which the case loops rely on to start each case afresh.
    void open(int row, const QString& filter)
    {
        db.setFolder(dir.path());
        db.setModelRow(row);
        db.setFilter(filter);
        db.LoadMenuList();
    }

    // Reports a missing item, otherwise lets OpenItem fill it; the item or null is returned so
    // callers can ASSERT on it.
    QStandardItem* openItem(QStandardItem* parent, const QString& text)
    {
        QStandardItem* item = childNamed(parent, text);
        EXPECT_NE(item, nullptr) << text.toStdString();
        if (item)
            db.OpenItem(item);
        return item;
    }

    QTemporaryDir dir;
    QStandardItemModel tree;
    // Declared after tree, so tree already exists when db is built around it.
    ParamDatabase db{tree};
};

// Row 5's stem matches any name containing HALVERN_D4 in any case, so two files match and
// Halvern_D2 does not. The first match in unsorted listing order wins, so the expected name is
// computed from the same listing rather than fixed.
TEST_F(Database, StemIsFoundWithoutRegardToCaseAndTheFirstListedFileWins)
{
    write(QStringLiteral("X_HALVERN_D4_A.xml"), R"(<QRParamInfo version="first"/>)");
    write(QStringLiteral("y_halvern_d4_b.XML"), R"(<QRParamInfo version="second"/>)");
    write(QStringLiteral("Halvern_D2.xml"), R"(<QRParamInfo version="other"/>)");
    const QStringList listed =
        QDir(dir.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Unsorted);
    QString expected;
    for (const QString& name : listed)
        if (name.toUpper().contains(QLatin1String("HALVERN_D4")) && expected.isEmpty())
            expected = name;

    open(5, QStringLiteral("Open-Loop"));
    EXPECT_EQ(db.fileName(), expected);
    // The version comes from whichever file won, "first" for the X_ file and "second" otherwise.
    EXPECT_EQ(db.version(), expected.startsWith(u'X') ? QStringLiteral("first") : QStringLiteral("second"));
}

// Four cases are tried: no file, a truncated document, an empty file, and a wrong root element.
// Each leaves just the root with no menus and an empty version.
TEST_F(Database, MissingOrBrokenFileLeavesOnlyTheRootAndNoVersion)
{
    const char* const contents[] = {nullptr, "<QRParamInfo version=\"1\"><parameterset>", "",
                                    "<OtherRoot version=\"2\"><parameterset/></OtherRoot>"};
    for (const char* content : contents) {
        // Wiping and recreating the folder keeps one case's file from being found by the next; the
        // nullptr case leaves no file at all.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (content)
            write(QStringLiteral("Halvern_D4.xml"), content);
        open(5, QStringLiteral("Open-Loop"));
        // A row count of 1 shows each load replaces the root rather than adding another.
        ASSERT_EQ(tree.rowCount(), 1);
        EXPECT_EQ(db.root()->text(), QStringLiteral("Parameters"));
        EXPECT_EQ(db.root()->rowCount(), 0);
        EXPECT_EQ(db.version(), QString());
    }
}

// Under Open-Loop, menu 3 shows only its Open-Loop variant and menu 4 takes its mode-specific
// caption. The "Option Not Fitted" menus 15 to 17 become "Slot N setup", the option="VX-Resolver"
// menu 15 gets no entry of its own, and the AA menu is left out. Menu numbers are padded to two
// digits.
TEST_F(Database, MenuListFollowsTheModeFilter)
{
    write(QStringLiteral("Halvern_D4.xml"), kCurrentModel);
    open(5, QStringLiteral("Open-Loop"));
    // The version is the root element's version attribute.
    EXPECT_EQ(db.version(), QStringLiteral("01.02.03"));
    EXPECT_EQ(childTexts(db.root()),
              (QStringList{"menu 01 - Speed Reference", "menu 03 - Frequency Slaving", "menu 04 - Current OL",
                           "menu 15 - Slot 15 setup", "menu 16 - Slot 16 setup", "menu 17 - Slot 17 setup",
                           "menu 24 - Ethernet Setup", "menu 25 - VX-Resolver Data"}));
    // An unopened menu holds a single "Child" placeholder until OpenItem fills it.
    EXPECT_EQ(childTexts(db.root()->child(0)), QStringList{"Child"});

    open(5, QStringLiteral("RFC-A"));
    EXPECT_EQ(
        childTexts(db.root()).mid(0, 3),
        (QStringList{"menu 01 - Speed Reference", "menu 03 - Speed Feedback", "menu 04 - Current RFC"}));
}

// Parameters with a modes list appear only under those modes, and per-mode captions follow the
// filter. Rows keep file order, so #01.123 sits between 005 and 007, and parameter numbers are
// padded to three digits.
TEST_F(Database, SameNumberedMenusExpandByMode)
{
    write(QStringLiteral("Halvern_D4.xml"), kCurrentModel);
    struct Case
    {
        const char* filter;
        const char* item;
        QStringList parameters;
    };
    const Case cases[] = {
        {"Open-Loop", "menu 03 - Frequency Slaving", {"#03.001 - Final Frequency"}},
        {"RFC-A", "menu 03 - Speed Feedback", {"#03.002 - Speed Feedback"}},
        {"Open-Loop", "menu 01 - Speed Reference", {"#01.005 - Jog Reference", "#01.007 - Slip OL"}},
        {"RFC-A",
         "menu 01 - Speed Reference",
         {"#01.005 - Jog Reference", "#01.123 - Closed Loop Only", "#01.007 - Slip RFC"}},
    };
    for (const Case& c : cases) {
        // Each case reloads with its own filter before opening, so no case sees the previous
        // case's tree.
        open(5, QString::fromLatin1(c.filter));
        QStandardItem* menu = openItem(db.root(), QString::fromLatin1(c.item));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(childTexts(menu), c.parameters) << c.filter;
    }
    // With an empty filter every menu is listed and the first of a number is expanded.
    open(5, QString());
    QStandardItem* first = childNamed(db.root(), QStringLiteral("menu 03 - Frequency Slaving"));
    ASSERT_NE(first, nullptr);
    db.OpenItem(first);
    EXPECT_EQ(childTexts(first), QStringList{"#03.001 - Final Frequency"});
}

// Units are trimmed, and blank, "?" or missing units become one space. U+2126 becomes "Ohms",
// while the Greek U+03A9 is kept as it is. The unparsable number "x7" is still listed, as #04.000,
// with its units.
TEST_F(Database, UnitsRules)
{
    write(QStringLiteral("Halvern_D4.xml"), kCurrentModel);
    open(5, QStringLiteral("Open-Loop"));
    QStandardItem* menu = openItem(db.root(), QStringLiteral("menu 04 - Current OL"));
    ASSERT_NE(menu, nullptr);
    struct Case
    {
        const char* label;
        QString units;
    };
    const Case cases[] = {
        {"#04.001 - Trimmed", "A"},
        {"#04.002 - Blank", " "},
        {"#04.003 - Unknown", " "},
        {"#04.004 - Ohm sign", "Ohms"},
        {"#04.005 - Omega", QString(QChar(0x03A9))},
        {"#04.006 - No units", " "},
        {"#04.000 - Bad number", "V"},
    };
    // All seven parameters are listed, the bad number included.
    ASSERT_EQ(menu->rowCount(), 7);
    for (const Case& c : cases) {
        EXPECT_NE(childNamed(menu, QString::fromLatin1(c.label)), nullptr) << c.label;
        const ParamDatabase::Selection s = db.Select(QString::fromLatin1(c.label));
        EXPECT_TRUE(s.isParameter) << c.label;
        EXPECT_EQ(s.units, c.units) << c.label;
    }
    const ParamDatabase::Selection s = db.Select(QStringLiteral("#04.001 - Trimmed"));
    EXPECT_EQ(s.parameterText, QStringLiteral("#04.001"));
    EXPECT_EQ(s.description, QStringLiteral("Trimmed"));
    // caption takes a parameter number, as address(10) returning #15.010 in the slot test also
    // shows.
    EXPECT_EQ(db.caption(1), QStringLiteral("Trimmed"));
    // A menu label selects as a non-parameter.
    EXPECT_FALSE(db.Select(QStringLiteral("menu 04 - Current OL")).isParameter);
}

// Menus 15 to 17 of row 5 list option module names taken from DriveModels::SlotSetup, and menu 24
// lists "Ethernet". Menu 25 is an ordinary menu, though its caption names a module. Opening a
// module lists its optionset parameters under the slot's menu number: #15.001 and #15.010.
TEST_F(Database, SlotSetupMenusListOptionModulesAndOpenThem)
{
    write(QStringLiteral("Halvern_D4.xml"), kCurrentModel);
    open(5, QStringLiteral("Open-Loop"));
    QStandardItem* slot = openItem(db.root(), QStringLiteral("menu 15 - Slot 15 setup"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(childTexts(slot), DriveModels::OptionListItems(*DriveModels::SlotSetup(5, 15)));
    QStandardItem* ethernet = openItem(db.root(), QStringLiteral("menu 24 - Ethernet Setup"));
    EXPECT_EQ(childTexts(ethernet), QStringList{"Ethernet"});

    QStandardItem* named = openItem(db.root(), QStringLiteral("menu 25 - VX-Resolver Data"));
    EXPECT_EQ(childTexts(named), QStringList{"#25.002 - Resolver Angle"});

    QStandardItem* resolver = openItem(slot, QStringLiteral("VX-Resolver"));
    EXPECT_EQ(childTexts(resolver), (QStringList{"#15.001 - Module ID", "#15.010 - Turns"}));
    EXPECT_EQ(db.address(10), QStringLiteral("#15.010"));
    EXPECT_EQ(db.Select(QStringLiteral("#15.010 - Turns")).units, QStringLiteral("turns"));

    // A machine-control module shows its slot menus only over TCP/IP (protocol 4).
    QStandardItem* axis = openItem(slot, QStringLiteral("VX-Axis1"));
    EXPECT_EQ(childTexts(axis), (QStringList{"#15.001 - Module ID", "#15.004 - Axis speed"}));
    // After switching to TCP/IP, reopening the same item rebuilds its children with the slot menus
    // appended.
    db.setProtocolId(protocolId(Protocol::TcpIp));
    db.OpenItem(axis);
    EXPECT_EQ(childTexts(axis), (QStringList{"#15.001 - Module ID", "#15.004 - Axis speed",
                                             "Slot menu: 2 Setup", "S1.02.003 - Gain", "S1.02.123 - Filter",
                                             "Slot menu: 7 Scope", "S1.07.001 - Sample"}));
    // Slot-menu parameters sit at a running index one above the module's last parameter.
    EXPECT_EQ(db.address(5), QStringLiteral("S1.02.003"));
    // The module's last parameter is 4, so Gain, Filter and Sample sit at 5, 6 and 7.
    EXPECT_EQ(db.address(6), QStringLiteral("S1.02.123"));
    EXPECT_EQ(db.address(7), QStringLiteral("S1.07.001"));
    EXPECT_EQ(db.units(7), QStringLiteral("us"));
    // Select takes units from the slot-menu entry, ms for Filter.
    const ParamDatabase::Selection s = db.Select(QStringLiteral("S1.02.123 - Filter"));
    EXPECT_EQ(s.parameterText, QStringLiteral("S1.02.123"));
    EXPECT_EQ(s.units, QStringLiteral("ms"));
    // Slot-menu headers and module items select as non-parameters.
    EXPECT_FALSE(db.Select(QStringLiteral("Slot menu: 2 Setup")).isParameter);
    EXPECT_FALSE(db.Select(QStringLiteral("VX-Axis1")).isParameter);
}

// Row 22 lists numbered menus first, then single-letter menus, then two-letter ones, whatever the
// file order (A, AB, AA, 2, P, B). The AA menu is never listed. Letter labels join letter and
// number, as in A05 and AB123.
TEST_F(Database, LetterMenusAreListedSingleLettersFirstAndNeverAA)
{
    write(QStringLiteral("Osprin_K1.xml"), kLetterModel);
    open(22, QStringLiteral("Open-Loop"));
    EXPECT_EQ(childTexts(db.root()), (QStringList{"menu 02 - Numbered", "menu A - Basic", "menu B - Ramps",
                                                  "menu P - Slot 15 setup", "menu AB - Extended"}));
    QStandardItem* basic = openItem(db.root(), QStringLiteral("menu A - Basic"));
    EXPECT_EQ(childTexts(basic), QStringList{"A05 - Speed"});
    QStandardItem* extended = openItem(db.root(), QStringLiteral("menu AB - Extended"));
    EXPECT_EQ(childTexts(extended), QStringList{"AB123 - Deep"});
    EXPECT_EQ(db.Select(QStringLiteral("AB123 - Deep")).units, QStringLiteral("s"));

    // The menu with the letter P is menu 15: a slot-setup menu of this model.
    QStandardItem* p = openItem(db.root(), QStringLiteral("menu P - Slot 15 setup"));
    EXPECT_EQ(childTexts(p), DriveModels::OptionListItems(*DriveModels::SlotSetup(22, 15)));
    QStandardItem* serial = openItem(p, QStringLiteral("VX-Serial"));
    // Option parameters opened under the letter menu take its letter, as in P05.
    EXPECT_EQ(childTexts(serial), QStringList{"P05 - Baud"});
    const ParamDatabase::Selection s = db.Select(QStringLiteral("P05 - Baud"));
    EXPECT_EQ(s.parameterText, QStringLiteral("P05"));
    EXPECT_EQ(s.units, QStringLiteral("baud"));
}

// Row 30 uses short mode codes: Preset, limited to clv and ser, is hidden under opl and shown
// under clv. Parameter numbers are padded to two digits here, as in #01.05. Only the plain menu 16
// is listed. The menus with an option attribute supply the parameters of the module of that name
// when it is opened, since this model has no optionset.
TEST_F(Database, LegacyModelModesAndOptionMenus)
{
    write(QStringLiteral("tarrow_sx_en.xml"), kLegacyModel);
    open(30, QStringLiteral("opl"));
    EXPECT_EQ(childTexts(db.root()), (QStringList{"menu 01 - Speed", "menu 16 - Small option"}));
    QStandardItem* speed = openItem(db.root(), QStringLiteral("menu 01 - Speed"));
    EXPECT_EQ(childTexts(speed), QStringList{"#01.05 - Jog"});
    open(30, QStringLiteral("clv"));
    speed = openItem(db.root(), QStringLiteral("menu 01 - Speed"));
    EXPECT_EQ(childTexts(speed), (QStringList{"#01.05 - Jog", "#01.21 - Preset"}));
    const ParamDatabase::Selection s = db.Select(QStringLiteral("#01.21 - Preset"));
    EXPECT_EQ(s.parameterText, QStringLiteral("#01.21"));
    EXPECT_EQ(s.description, QStringLiteral("Preset"));
    EXPECT_EQ(s.units, QStringLiteral("rpm"));

    QStandardItem* small = openItem(db.root(), QStringLiteral("menu 16 - Small option"));
    EXPECT_EQ(childTexts(small), DriveModels::OptionListItems(*DriveModels::SlotSetup(30, 16)));
    QStandardItem* io = openItem(small, QStringLiteral("KM-Small IO"));
    EXPECT_EQ(childTexts(io), QStringList{"#16.03 - Input"});
    QStandardItem* serial = openItem(small, QStringLiteral("KM-Small Serial"));
    EXPECT_EQ(childTexts(serial), QStringList{"#16.04 - Address"});
}

// Reloading after a filter change rebuilds the list, so the opened menu 01 is back to its
// placeholder and menu 4's caption becomes Current RFC.
TEST_F(Database, ModeChangeRereadsTheListAndCollapsesOpenedMenus)
{
    write(QStringLiteral("Halvern_D4.xml"), kCurrentModel);
    open(5, QStringLiteral("Open-Loop"));
    openItem(db.root(), QStringLiteral("menu 01 - Speed Reference"));
    db.setFilter(QStringLiteral("RFC-A"));
    db.LoadMenuList();
    EXPECT_EQ(childTexts(db.root()->child(0)), QStringList{"Child"});
    EXPECT_EQ(db.root()->child(2)->text(), QStringLiteral("menu 04 - Current RFC"));
}

// The table holds 40 rows, and each case checks a row's mode texts, their filter strings and its
// initial filter. Rows 26, 34 and 37 have one mode with an empty filter, and rows from 29 on use
// short lowercase codes.
TEST(DriveModelTable, RowsModesAndWriteWindow)
{
    EXPECT_EQ(DriveModels::displayNames().size(), 40);
    struct Case
    {
        int row;
        QStringList texts;
        QStringList filters;
        QString initial;
    };
    const Case cases[] = {
        {0, {"Open-loop", "RFC-A"}, {"Open-Loop", "RFC-A"}, "Open-Loop"},
        {5,
         {"Open-loop", "RFC-A", "RFC-S", "Regen"},
         {"Open-Loop", "RFC-A", "RFC-S", "Regeneration"},
         "Open-Loop"},
        {19, {"Open-loop"}, {"Open-Loop"}, "Open-Loop"},
        {25, {"Open-loop", "RFC-A", "RFC-S"}, {"Open-Loop", "RFC-A", "RFC-S"}, "Open-Loop"},
        {26, {"RFC-S"}, {""}, ""},
        {27, {"Open-loop"}, {"Open-Loop"}, ""},
        {29, {"Open-loop"}, {"opl"}, ""},
        {31, {"Open-loop", "Closed-loop Vector", "Servo", "Regen"}, {"opl", "clv", "ser", "reg"}, "opl"},
        {32, {"Open-loop", "RFC"}, {"opl", "clv"}, "opl"},
        {34, {"Servo"}, {""}, ""},
        {37, {"Single mode"}, {""}, ""},
        {38, {"Regen"}, {"reg"}, "reg"},
    };
    for (const Case& c : cases) {
        const DriveModels::Model& m = DriveModels::model(c.row);
        QStringList texts, filters;
        for (const auto& e : m.modes) {
            texts << e.text;
            filters << e.filter;
        }
        EXPECT_EQ(texts, c.texts) << c.row;
        EXPECT_EQ(filters, c.filters) << c.row;
        EXPECT_EQ(m.initialFilter, c.initial) << c.row;
    }
    // Row 19 is the only row without the write window, and stems end in "_en" exactly from row 29
    // onwards.
    for (int row = 0; row < DriveModels::kCount; ++row) {
        EXPECT_EQ(DriveModels::model(row).writeWindowOffered, row != 19) << row;
        const QString stem = DriveModels::model(row).stem;
        EXPECT_EQ(stem.endsWith(QLatin1String("_en")), row >= 29) << row;
    }
}

// SlotSetup tests false for row and menu pairs without a slot list, such as row 0 menu 16 or row
// 30 menu 15. items() dereferences the result, so it is only called where a list exists.
TEST(DriveModelTable, OptionListsSizesAndOrder)
{
    using namespace DriveModels;
    auto items = [](int row, int menu) { return OptionListItems(*SlotSetup(row, menu)); };
    EXPECT_EQ(items(0, 15).size(), 11);
    EXPECT_FALSE(SlotSetup(0, 16));
    EXPECT_EQ(items(22, 16).size(), 7);
    EXPECT_EQ(items(23, 16).size(), 8);
    EXPECT_EQ(items(23, 16)[1], QStringLiteral("VX-Canline"));
    EXPECT_EQ(items(4, 15).size(), 13);
    // Option lists can hold generated names such as RingBusModule() and MachineControlModule(n),
    // at fixed positions.
    EXPECT_EQ(items(4, 15)[5], RingBusModule());
    const QStringList full = items(5, 17);
    EXPECT_EQ(full.size(), 16);
    EXPECT_EQ(full.mid(10, 3), (QStringList{MachineControlModule(1), MachineControlModule(2), "VX-Appcore"}));
    EXPECT_EQ(items(24, 15).size(), 15);
    EXPECT_EQ(items(25, 15).size(), 10);
    EXPECT_EQ(items(26, 15).size(), 11);
    EXPECT_EQ(items(26, 15)[5], RingBusModule());
    EXPECT_EQ(items(28, 15).size(), 13);
    EXPECT_EQ(items(29, 15).size(), 25);
    EXPECT_EQ(items(30, 16).size(), 4);
    EXPECT_FALSE(SlotSetup(30, 15));
    // The 16-entry list from index 13 holds the same three entries as row 0's 11 from index 8 and
    // row 25's 10 from index 7.
    EXPECT_EQ(full.mid(13), items(0, 15).mid(8));
    EXPECT_EQ(full.mid(13), items(25, 15).mid(7));
    EXPECT_EQ(items(5, 24), QStringList{"Ethernet"});
    EXPECT_EQ(items(17, 17), QStringList{RingBusModule()});
    EXPECT_EQ(items(18, 17), QStringList{MachineControlModule(3)});
    EXPECT_EQ(items(15, 17), QStringList{"Ethernet"});
    EXPECT_FALSE(SlotSetup(19, 15));
    EXPECT_FALSE(SlotSetup(39, 15));
    EXPECT_EQ(items(33, 16).size(), 25);
    EXPECT_FALSE(SlotSetup(33, 17));
}

} // namespace
