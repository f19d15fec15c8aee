/*
 * Describes each drive model by its target-list row: display name, file stem, generation, mode
 * entries, initial filter and whether the write window serves it, all built once into a static
 * table. SlotSetup maps a row and a number m to an OptionList saying which option modules apply,
 * or to none. OptionListItems expands that description into module names. Rows outside the table
 * read as kDefaultRow.
 */
#include "drivemodels.h"

#include <array>

namespace DriveModels {
namespace {

// Mode list texts.
const QString kOpenLoop = QStringLiteral("Open-loop");
const QString kRfcA = QStringLiteral("RFC-A");
const QString kRfcS = QStringLiteral("RFC-S");
const QString kRegen = QStringLiteral("Regen");
const QString kClosedLoop = QStringLiteral("Closed-loop Vector");
const QString kServo = QStringLiteral("Servo");
const QString kRfc = QStringLiteral("RFC");
const QString kSingle = QStringLiteral("Single mode");

// Each entry pairs the mode-list text with a second string: rows up to 28 use long forms such as
// "Open-Loop", rows 29 to 32 and 38 short ones such as "opl". Any row not matched, including 37,
// 39 and out-of-range rows, gets one "Single mode" entry with an empty string.
std::vector<ModeEntry> modesOf(int row)
{
    const QString ol = QStringLiteral("Open-Loop"), ra = QStringLiteral("RFC-A"),
                  rs = QStringLiteral("RFC-S"), rg = QStringLiteral("Regeneration");
    const QString opl = QStringLiteral("opl"), clv = QStringLiteral("clv"), ser = QStringLiteral("ser"),
                  reg = QStringLiteral("reg");
    if ((row >= 0 && row <= 3) || row == 20 || row == 21)
        return {{kOpenLoop, ol}, {kRfcA, ra}};
    if (row >= 4 && row <= 18)
        return {{kOpenLoop, ol}, {kRfcA, ra}, {kRfcS, rs}, {kRegen, rg}};
    if (row == 19)
        return {{kOpenLoop, ol}};
    if ((row >= 22 && row <= 25) || row == 28)
        return {{kOpenLoop, ol}, {kRfcA, ra}, {kRfcS, rs}};
    if (row == 26)
        return {{kRfcS, {}}};
    if (row == 27)
        return {{kOpenLoop, ol}};
    if (row == 29)
        return {{kOpenLoop, opl}};
    if (row == 30)
        return {{kOpenLoop, opl}, {kClosedLoop, clv}, {kServo, ser}};
    if (row == 31)
        return {{kOpenLoop, opl}, {kClosedLoop, clv}, {kServo, ser}, {kRegen, reg}};
    // Row 32 shows "RFC" but pairs it with the same "clv" string as Closed-loop Vector on rows 30
    // and 31.
    if (row == 32)
        return {{kOpenLoop, opl}, {kRfc, clv}};
    if (row >= 33 && row <= 36)
        return {{kServo, {}}};
    if (row == 38)
        return {{kRegen, reg}};
    return {{kSingle, {}}}; // 37, 39
}

// Mostly equals the first mode's string: rows 0 to 25 and 28 give "Open-Loop", rows 30 to 32
// "opl", row 38 "reg". Rows 27 and 29 get an empty filter although their one mode carries
// "Open-Loop" and "opl".
QString initialFilterOf(int row)
{
    if (row == 26 || row == 27 || row == 29 || (row >= 33 && row <= 37) || row == 39)
        return {};
    if (row == 30 || row == 31 || row == 32)
        return QStringLiteral("opl");
    if (row == 38)
        return QStringLiteral("reg");
    return QStringLiteral("Open-Loop");
}

// Invented model names: the current generation's stems join words with "_", the legacy
// stems end in "_en" like their English database files.
struct Name
{
    const char* display;
    const char* stem;
};
// Forty entries in target-list order, so index i is row i in table() and displayNames().
constexpr std::array<Name, kCount> kNames{{
    {"Halvern C1", "Halvern_C1"},
    {"Halvern C2", "Halvern_C2"},
    {"Halvern C3", "Halvern_C3"},
    {"Halvern C4", "Halvern_C4"},
    {"Halvern D2", "Halvern_D2"},
    {"Halvern D4", "Halvern_D4"},
    {"Halvern D5", "Halvern_D5"},
    {"Halvern D6", "Halvern_D6"},
    {"Halvern D7", "Halvern_D7"},
    {"Halvern D8", "Halvern_D8"},
    {"Halvern D9", "Halvern_D9"},
    {"Halvern E2", "Halvern_E2"},
    {"Halvern E4", "Halvern_E4"},
    {"Halvern E6", "Halvern_E6"},
    {"Halvern E8", "Halvern_E8"},
    {"Halvern F2", "Halvern_F2"},
    {"Halvern F4", "Halvern_F4"},
    {"Halvern F6", "Halvern_F6"},
    {"Halvern F8", "Halvern_F8"},
    {"Halvern Lite", "Halvern_Lite"},
    {"Halvern Micro A", "Halvern_Micro_A"},
    {"Halvern Micro B", "Halvern_Micro_B"},
    {"Osprin K1", "Osprin_K1"},
    {"Osprin K2", "Osprin_K2"},
    {"Halvern Pump P1", "Halvern_Pump_P1"},
    {"Halvern Pump P2", "Halvern_Pump_P2"},
    {"Halvern Servo S1", "Halvern_Servo_S1"},
    {"Halvern Nano", "Halvern_Nano"},
    {"Halvern Grid G1", "Halvern_Grid_G1"},
    {"Tarrow Base", "tarrow_base_en"},
    {"Tarrow SX", "tarrow_sx_en"},
    {"Tarrow MX", "tarrow_mx_en"},
    {"Tarrow RX", "tarrow_rx_en"},
    {"Quell S1", "quell_s1_en"},
    {"Quell S2", "quell_s2_en"},
    {"Quell S3", "quell_s3_en"},
    {"Quell S4", "quell_s4_en"},
    {"Tarrow Single", "tarrow_single_en"},
    {"Tarrow Regen", "tarrow_regen_en"},
    {"Tarrow Micro", "tarrow_micro_en"},
}};

const std::array<Model, kCount>& table()
{
    // A function-local static, so the lambda runs once on the first call, even with concurrent
    // callers. Generation depends only on whether the index reaches kFirstLegacyRow, and only row
    // 19 withholds the write window.
    static const std::array<Model, kCount> rows = [] {
        std::array<Model, kCount> r;
        for (int i = 0; i < kCount; ++i) {
            r[i].displayName = QString::fromLatin1(kNames[i].display);
            r[i].stem = QString::fromLatin1(kNames[i].stem);
            r[i].generation = i >= kFirstLegacyRow ? Generation::Legacy : Generation::Current;
            r[i].modes = modesOf(i);
            r[i].initialFilter = initialFilterOf(i);
            r[i].writeWindowOffered = i != 19;
        }
        return r;
    }();
    return rows;
}

// Current-generation module names carry "VX-" and legacy ones "KM-": the tree tells an
// option item from a menu item by these prefixes.
const QStringList kTail{QStringLiteral("VX-Logic"), QStringLiteral("VX-Motion"),
                        QStringLiteral("VX-Register")};

// Eight modules then the three of kTail, eleven in all.
QStringList listA()
{
    return QStringList{QStringLiteral("VX-Resolver"), QStringLiteral("VX-Encoder"),
                       QStringLiteral("VX-SinCos"),   QStringLiteral("VX-IOLite"),
                       QStringLiteral("VX-IOPlus"),   QStringLiteral("VX-Timer"),
                       QStringLiteral("VX-Serial"),   QStringLiteral("VX-Fieldbus")} +
           kTail;
}

// Seven names without kTail; with canopen the Canline module goes in at index 1, after the
// resolver.
QStringList listB(bool canopen)
{
    QStringList list{QStringLiteral("VX-Resolver"), QStringLiteral("VX-Encoder"),
                     QStringLiteral("VX-IOLite"),   QStringLiteral("VX-Serial"),
                     QStringLiteral("VX-Fieldbus"), QStringLiteral("VX-Netlink"),
                     QStringLiteral("VX-Logic")};
    if (canopen)
        list.insert(1, QStringLiteral("VX-Canline"));
    return list;
}

// Fixed order: five modules, the ring bus module if flagged, four more, the two machine-control
// modules if flagged, the application module if flagged, then kTail. With every flag set that
// gives 5+1+4+2+1+3 = 16 names.
QStringList listC(const OptionList& flags)
{
    QStringList list{QStringLiteral("VX-Resolver"), QStringLiteral("VX-Encoder"), QStringLiteral("VX-SinCos"),
                     QStringLiteral("VX-IOLite"), QStringLiteral("VX-IOPlus")};
    if (flags.ringbus)
        list << RingBusModule();
    list << QStringLiteral("VX-Netlink") << QStringLiteral("VX-Serial") << QStringLiteral("VX-Fieldbus")
         << QStringLiteral("VX-Safety");
    if (flags.machineControl)
        list << MachineControlModule(1) << MachineControlModule(2);
    if (flags.applications)
        list << QStringLiteral("VX-Appcore");
    return list + kTail;
}

// The ring bus module goes in at index 5, before VX-Netlink: ten names without it, eleven with it.
QStringList listD(bool ringbus)
{
    QStringList list{QStringLiteral("VX-Resolver"), QStringLiteral("VX-Encoder"),
                     QStringLiteral("VX-SinCos"),   QStringLiteral("VX-IOLite"),
                     QStringLiteral("VX-Serial"),   QStringLiteral("VX-Netlink"),
                     QStringLiteral("VX-Safety")};
    if (ringbus)
        list.insert(5, RingBusModule());
    return list + kTail;
}

QStringList listE()
{
    return {QStringLiteral("VX-Resolver"), QStringLiteral("VX-Encoder"),  QStringLiteral("VX-SinCos"),
            QStringLiteral("VX-IOLite"),   QStringLiteral("VX-IOPlus"),   QStringLiteral("VX-Timer"),
            QStringLiteral("VX-Serial"),   QStringLiteral("VX-Fieldbus"), QStringLiteral("VX-Netlink"),
            QStringLiteral("VX-Safety"),   QStringLiteral("VX-Gridsync"), QStringLiteral("VX-Metering"),
            QStringLiteral("VX-Logic")};
}

// Twenty-five names shared by rows 29 and 31 to 38.
QStringList listF()
{
    return {
        QStringLiteral("KM-Resolver"), QStringLiteral("KM-Encoder"),      QStringLiteral("KM-Encoder Plus"),
        QStringLiteral("KM-SinCos"),   QStringLiteral("KM-Universal"),    QStringLiteral("KM-IO Lite"),
        QStringLiteral("KM-IO Plus"),  QStringLiteral("KM-IO Timer"),     QStringLiteral("KM-IO 24"),
        QStringLiteral("KM-IO 120"),   QStringLiteral("KM-IO 240"),       QStringLiteral("KM-Serial"),
        QStringLiteral("KM-Fieldbus"), QStringLiteral("KM-Netlink"),      QStringLiteral("KM-Canline"),
        QStringLiteral("KM-Ringbus"),  QStringLiteral("KM-Loop"),         QStringLiteral("KM-Interbus"),
        QStringLiteral("KM-Appcore"),  QStringLiteral("KM-Appcore Lite"), QStringLiteral("KM-Axis"),
        QStringLiteral("KM-Register"), QStringLiteral("KM-Safety"),       QStringLiteral("KM-Slm"),
        QStringLiteral("KM-Scale")};
}

// Used only by row 30 when m is 16.
QStringList listU()
{
    return {QStringLiteral("KM-Small IO"), QStringLiteral("KM-Small Serial"), QStringLiteral("KM-Small Bus"),
            QStringLiteral("KM-Small Encoder")};
}

// Sets only the kind; the flags and single name keep their defaults.
OptionList listOf(ListKind kind)
{
    OptionList list;
    list.kind = kind;
    return list;
}

OptionList listC3(bool ringbus, bool machine, bool applications)
{
    OptionList list = listOf(ListKind::C);
    list.ringbus = ringbus;
    list.machineControl = machine;
    list.applications = applications;
    return list;
}

// A Single list expands to exactly this one name.
OptionList single(const QString& name)
{
    OptionList list = listOf(ListKind::Single);
    list.single = name;
    return list;
}

} // namespace

// model(-1) and model(kCount) both return the kDefaultRow entry.
const Model& model(int row)
{
    return table()[static_cast<std::size_t>(row >= 0 && row < kCount ? row : kDefaultRow)];
}

QStringList displayNames()
{
    QStringList names;
    for (const Model& m : table())
        names << m.displayName;
    return names;
}

QString EthernetModule()
{
    return QStringLiteral("Ethernet");
}

QString RingBusModule()
{
    return QStringLiteral("VX-Ringbus");
}

// MachineControlModule(3) gives "VX-Axis3"; listC adds only 1 and 2, while row 18 with m 17 lists
// 3 alone.
QString MachineControlModule(int which)
{
    return QStringLiteral("VX-Axis%1").arg(which);
}

// Returns nullopt where the row has no list for m. Most rows accept m of 15, 15 to 16 or 15 to 17.
// Some give one module alone instead: row 15 with m 17 Ethernet, row 17 with m 17 the ring bus
// module.
std::optional<OptionList> SlotSetup(int row, int m)
{
    const bool s15 = m == 15, s15to16 = m == 15 || m == 16, s15to17 = m >= 15 && m <= 17;
    switch (row) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 20:
    case 21:
    case 27:
        return s15 ? std::optional(listOf(ListKind::A)) : std::nullopt;
    case 4:
        // Row 4 gets kind C with only the ring bus module; rows 5 to 18 set all three flags, row
        // 24 all but the ring bus.
        return s15to17 ? std::optional(listC3(true, false, false)) : std::nullopt;
    case 5:
    case 7:
    case 10:
    case 12:
    case 8:
    case 13:
        // Checked first, so m 24 yields Ethernet although it lies outside 15 to 17.
        if (m == 24)
            return single(EthernetModule());
        return s15to17 ? std::optional(listC3(true, true, true)) : std::nullopt;
    case 6:
    case 9:
    case 11:
    case 14:
        return s15to17 ? std::optional(listC3(true, true, true)) : std::nullopt;
    case 15:
        if (m == 17)
            return single(EthernetModule());
        return s15to16 ? std::optional(listC3(true, true, true)) : std::nullopt;
    case 16:
        return s15to16 ? std::optional(listC3(true, true, true)) : std::nullopt;
    case 17:
        if (m == 17)
            return single(RingBusModule());
        return s15to16 ? std::optional(listC3(true, true, true)) : std::nullopt;
    case 18:
        if (m == 17)
            return single(MachineControlModule(3));
        return s15to16 ? std::optional(listC3(true, true, true)) : std::nullopt;
    case 22:
        return s15to17 ? std::optional(listOf(ListKind::B)) : std::nullopt;
    case 23:
        // Row 23 is row 22's list with the Canline module added.
        if (s15to17) {
            OptionList list = listOf(ListKind::B);
            list.canopen = true;
            return list;
        }
        return std::nullopt;
    case 24:
        return s15to17 ? std::optional(listC3(false, true, true)) : std::nullopt;
    case 25:
        return s15to17 ? std::optional(listOf(ListKind::D)) : std::nullopt;
    case 26:
        // Row 26 is row 25's list with the ring bus module added.
        if (s15to17) {
            OptionList list = listOf(ListKind::D);
            list.ringbus = true;
            return list;
        }
        return std::nullopt;
    case 28:
        return s15to17 ? std::optional(listOf(ListKind::E)) : std::nullopt;
    case 29:
        return s15 ? std::optional(listOf(ListKind::F)) : std::nullopt;
    case 30:
        return m == 16 ? std::optional(listOf(ListKind::U)) : std::nullopt;
    case 31:
    case 37:
    case 38:
        return s15to17 ? std::optional(listOf(ListKind::F)) : std::nullopt;
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
        return s15to16 ? std::optional(listOf(ListKind::F)) : std::nullopt;
    // Rows 19 and 39, and any row outside 0 to 39, have no option lists.
    default:
        return std::nullopt; // 19, 39
    }
}

QStringList OptionListItems(const OptionList& list)
{
    // Flags matter only to kinds B, C and D; the final return is reached only for a value outside
    // the enumerators.
    switch (list.kind) {
    case ListKind::A:
        return listA();
    case ListKind::B:
        return listB(list.canopen);
    case ListKind::C:
        return listC(list);
    case ListKind::D:
        return listD(list.ringbus);
    case ListKind::E:
        return listE();
    case ListKind::F:
        return listF();
    case ListKind::U:
        return listU();
    case ListKind::Single:
        return {list.single};
    }
    return {};
}

} // namespace DriveModels
