#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fixed table of the 40 drive models the selection dialogs offer, with their mode
// entries, slot-setup menus and option-module lists.
namespace DriveModels {

inline constexpr int kCount = 40;
// The row used when the Target list has no selection.
inline constexpr int kDefaultRow = 5;
inline constexpr int kFirstLegacyRow = 29;

enum class Generation
{
    Current,
    Legacy
};

struct ModeEntry
{
    QString text;   // what the Mode list shows
    QString filter; // the mode filter it selects
};

struct Model
{
    QString displayName;
    QString stem; // what the database file name must contain, compared without case
    Generation generation = Generation::Current;
    std::vector<ModeEntry> modes;
    QString initialFilter; // the filter when the Mode list has just been filled
    bool writeWindowOffered = true;
};

const Model& model(int row);
QStringList displayNames();

// Which option modules a slot-setup menu lists.
enum class ListKind
{
    A,
    B,
    C,
    D,
    E,
    F,
    U,
    Single
};

struct OptionList
{
    ListKind kind = ListKind::A;
    bool canopen = false;        // list B: the bus module as second entry
    bool ringbus = false;        // lists C and D: the ring-bus (EtherCAT-like) module
    bool machineControl = false; // list C: the two machine-control modules
    bool applications = false;   // list C: the applications module
    QString single;              // ListKind::Single: the one module
};

// The option list a menu of a model opens instead of database parameters, if any.
std::optional<OptionList> SlotSetup(int row, int menu);
// The module names of a list, in order.
QStringList OptionListItems(const OptionList& list);

// Module names the code refers to.
QString EthernetModule();
QString RingBusModule();
QString MachineControlModule(int which); // 1, 2 or 3

} // namespace DriveModels
