#pragma once

#include "drive/drivedatabase.h"
#include "drive/paramnumber.h"
#include "drive/protocol.h"
#include "drivemodels.h"

#include <QString>

#include <optional>
#include <vector>

class QStandardItem;
class QStandardItemModel;

// What one selection dialog knows of the parameter database: the chosen model's file,
// the mode filter and the three per-dialog text tables, and the operations that fill
// the dialog's tree from the file. Nothing is cached: every read loads the file again.
// The file is found and read by DriveDatabase, as the simulated drives read it.
class ParamDatabase
{
public:
    static constexpr int kTableSize = 5000;
    // Entries below this are emptied before each drive menu or option module is read.
    static constexpr int kClearedEntries = 400;

    explicit ParamDatabase(QStandardItemModel& tree);

    static QString DefaultFolder() { return DriveDatabase::defaultFolder(); }
    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    void setModelRow(int row) { m_row = row; }
    int modelRow() const { return m_row; }
    void setFilter(const QString& filter) { m_filter = filter; }
    QString filter() const { return m_filter; }
    // The comms protocol in force: machine-control modules show their slot menus only on 4.
    void setProtocolId(int id) { m_protocolId = id; }
    // The single-parameter dialog also treats the third machine-control module as one.
    void setCountsThirdMachineControl(bool counts) { m_thirdMachineControl = counts; }

    // Finds the model's file, shows its version and lists its menus under the root.
    // Without a usable file the tree holds only the root and the version is empty.
    void LoadMenuList();
    QString fileName() const { return m_fileName; }
    QString version() const { return m_version; }

    void ExpandMenu(int menu, QStandardItem* item);
    void ExpandLegacyOptionMenu(int menu, const QString& option, QStandardItem* item);
    void ExpandOption(int menu, const QString& id, QStandardItem* item);
    void ShowOptionList(const DriveModels::OptionList& list, QStandardItem* item);

    // The tree's expanding notification: decides what an item being opened holds.
    void OpenItem(QStandardItem* item);

    struct Selection
    {
        bool isParameter = false;
        QString parameterText;
        QString description;
        QString units;
    };
    // What selecting a tree item puts into the parameter fields.
    Selection Select(const QString& label) const;

    QStandardItem* root() const;
    const QString& units(int index) const { return m_units[static_cast<std::size_t>(index)]; }
    const QString& caption(int index) const { return m_captions[static_cast<std::size_t>(index)]; }
    const QString& address(int index) const { return m_addresses[static_cast<std::size_t>(index)]; }

    static QString UnitsText(const QString& raw);
    static QString PlaceholderText() { return QStringLiteral("Child"); }
    static QString RootText() { return QStringLiteral("Parameters"); }

private:
    // The model's file read afresh; nothing when it is missing, broken or no database.
    std::optional<DriveDatabase::Database> loadFile() const;
    void clearLowEntries();
    void store(int index, const QString& address, const QString& units, const QString& caption);
    // A leaf and a stored row for each parameter of `menu` whose modes match `filter` (an
    // empty filter matches all).
    void appendMenuParameters(const DriveDatabase::Menu& menu, const QString& filter, QStandardItem* item);
    void appendSlotMenus(const DriveDatabase::Option& option, int slot, int firstIndex, QStandardItem* item);
    bool isMachineControl(const QString& id) const;
    QString path() const;

    QStandardItemModel& m_tree;
    QString m_folder;
    QString m_fileName;
    QString m_version;
    QString m_filter = QStringLiteral("Open-Loop");
    int m_row = DriveModels::kDefaultRow;
    int m_protocolId = 0;
    bool m_thirdMachineControl = false;
    std::vector<QString> m_addresses;
    std::vector<QString> m_units;
    std::vector<QString> m_captions;
};

// Adds one item with a placeholder child, so the tree shows it can be opened.
QStandardItem* AppendOpenable(QStandardItem* parent, const QString& text);
