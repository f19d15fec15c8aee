/*
 * Fills a Qt item tree from the selected drive model's parameter database, and remembers the
 * address, units and caption text of the parameters listed, by table index. LoadMenuList rebuilds
 * the root's list of menus. OpenItem then sends an item being opened to one of three places: a
 * slot-setup option list, a drive menu's parameters, or an option module's parameters and slot
 * menus. Each of these reads the file again through loadFile. Every listed parameter is written by
 * store into three tables of the same size, which Select later searches to find the units of a
 * chosen label.
 */
#include "paramdatabase.h"

#include <QDir>
#include <QStandardItemModel>

#include <set>

// The placeholder child makes the view draw an expander. OpenItem, ExpandOption and
// ExpandLegacyOptionMenu remove it before they add the real children.
QStandardItem* AppendOpenable(QStandardItem* parent, const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    auto* placeholder = new QStandardItem(ParamDatabase::PlaceholderText());
    placeholder->setEditable(false);
    item->appendRow(placeholder);
    parent->appendRow(item);
    return item;
}

namespace {

void appendLeaf(QStandardItem* parent, const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    parent->appendRow(item);
}

// Removes rows only when there are some, so an item that has no children is left alone.
void removeChildren(QStandardItem* item)
{
    if (item->rowCount() > 0)
        item->removeRows(0, item->rowCount());
}

} // namespace

// Each of the three tables starts as kTableSize empty strings, so store and the index accessors
// never have to grow them.
ParamDatabase::ParamDatabase(QStandardItemModel& tree)
    : m_tree(tree), m_folder(DefaultFolder()), m_addresses(kTableSize), m_units(kTableSize),
      m_captions(kTableSize)
{
}

QString ParamDatabase::path() const
{
    return QDir(m_folder).filePath(m_fileName);
}

QStandardItem* ParamDatabase::root() const
{
    return m_tree.rowCount() > 0 ? m_tree.item(0) : nullptr;
}

// An empty, blank or "?" raw text becomes a single space, and the Ohm sign U+2126 becomes "Ohms".
// For example, " V " gives "V".
QString ParamDatabase::UnitsText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == QLatin1String("?"))
        return QStringLiteral(" ");
    if (text == QString(QChar(0x2126)))
        return QStringLiteral("Ohms");
    return text;
}

// With no file name set, the file is not read at all. Otherwise it is read afresh on every call,
// so edits to the file show on the next open.
std::optional<DriveDatabase::Database> ParamDatabase::loadFile() const
{
    if (m_fileName.isEmpty())
        return std::nullopt;
    DriveDatabase::ReadResult read = DriveDatabase::read(path());
    if (!read.ok())
        return std::nullopt;
    return std::move(read.database);
}

// Only the first kClearedEntries rows are emptied. Rows from 400 up keep whatever an earlier read
// stored there.
void ParamDatabase::clearLowEntries()
{
    for (int i = 0; i < kClearedEntries; ++i) {
        m_addresses[i].clear();
        m_units[i].clear();
        m_captions[i].clear();
    }
}

void ParamDatabase::store(int index, const QString& address, const QString& units, const QString& caption)
{
    // The tables are fixed in size; a number past them is shown but not remembered.
    if (index < 0 || index >= kTableSize)
        return;
    m_addresses[index] = address;
    m_units[index] = units;
    m_captions[index] = caption;
}

void ParamDatabase::LoadMenuList()
{
    // The tree and the version are reset before the file is looked up, so a missing or unreadable
    // file leaves only the root and an empty version.
    m_tree.clear();
    auto* rootItem = new QStandardItem(RootText());
    rootItem->setEditable(false);
    m_tree.appendRow(rootItem);
    m_version.clear();

    // The file name is found again on every call from the current folder and the model's stem, so
    // setFolder and setModelRow take effect here.
    m_fileName = DriveDatabase::fileForModel(m_folder, DriveModels::model(m_row).stem);
    const auto database = loadFile();
    if (!database)
        return;
    m_version = database->version;

    // The sets sort the labels and drop duplicates. Labels from numbered or one-letter menus are
    // all added before the two-letter ones.
    std::set<QString> single;
    std::set<QString> twoLetter;
    for (const DriveDatabase::Menu& menu : database->menus) {
        if (!DriveDatabase::modeMatches(m_filter, menu.mode))
            continue;
        QString caption = menu.captionFor(m_filter);
        // The caption is replaced before the skip test below. For example, menu 15 with caption
        // "Option Not Fitted" is listed as "Slot 15 setup".
        if (caption == QLatin1String("Option Not Fitted"))
            caption = QStringLiteral("Slot %1 setup").arg(menu.number);
        // Menus that belong to an option, and menus with alpha "AA", are never listed at the top
        // level.
        if (!menu.option.isEmpty() || menu.alpha == QLatin1String("AA"))
            continue;
        if (menu.alpha.isEmpty())
            single.insert(ParamNumber::MenuLabel(menu.number, caption));
        else if (menu.alpha.size() == 1)
            single.insert(ParamNumber::MenuLabel(menu.alpha, caption));
        else
            twoLetter.insert(ParamNumber::MenuLabel(menu.alpha, caption));
    }

    for (const QString& label : single)
        AppendOpenable(rootItem, label);
    for (const QString& label : twoLetter)
        AppendOpenable(rootItem, label);
}

void ParamDatabase::ExpandMenu(int menu, QStandardItem* item)
{
    // The low rows are emptied even when the file then fails to load.
    clearLowEntries();
    const auto database = loadFile();
    if (!database)
        return;
    const DriveDatabase::Menu* found = database->findMenu(
        menu, [this](const DriveDatabase::Menu& m) { return DriveDatabase::modeMatches(m_filter, m.mode); });
    if (found)
        appendMenuParameters(*found, m_filter, item);
}

// Lists the menu that findMenu returns for this number and option name. The empty filter lists
// every parameter. The stored low rows are not emptied first.
void ParamDatabase::ExpandLegacyOptionMenu(int menu, const QString& option, QStandardItem* item)
{
    removeChildren(item);
    const auto database = loadFile();
    if (!database)
        return;
    const DriveDatabase::Menu* found =
        database->findMenu(menu, [&](const DriveDatabase::Menu& m) { return m.option == option; });
    if (found)
        appendMenuParameters(*found, QString(), item);
}

void ParamDatabase::appendMenuParameters(const DriveDatabase::Menu& menu, const QString& filter,
                                         QStandardItem* item)
{
    // Each parameter is stored under its own number with an empty address, so Select finds these
    // rows through the label's units index.
    const LabelStyle style = ParamNumber::StyleForRow(m_row);
    for (const DriveDatabase::Parameter& p : menu.parameters) {
        if (!DriveDatabase::modeMatches(filter, p.modes))
            continue;
        const QString caption = p.caption(filter);
        appendLeaf(item, ParamNumber::ParameterLabel(style, menu.number, menu.alpha, p.number, caption));
        store(p.number, QString(), UnitsText(p.unitsText(filter)), caption);
    }
}

bool ParamDatabase::isMachineControl(const QString& id) const
{
    return id == DriveModels::MachineControlModule(1) || id == DriveModels::MachineControlModule(2) ||
           (m_thirdMachineControl && id == DriveModels::MachineControlModule(3));
}

void ParamDatabase::ExpandOption(int menu, const QString& id, QStandardItem* item)
{
    // The low rows are emptied and the children removed before the read, so a failed read leaves
    // the item empty.
    clearLowEntries();
    removeChildren(item);
    const auto database = loadFile();
    const DriveDatabase::Option* option = database ? database->findOption(id) : nullptr;
    if (!option)
        return;
    const LabelStyle style = ParamNumber::StyleForRow(m_row);
    int lastNumber = -1;
    for (const DriveDatabase::Parameter& p : option->parameters) {
        const QString caption = p.caption(QString());
        appendLeaf(item, ParamNumber::OptionParameterLabel(style, menu, p.number, caption));
        // Each option parameter is stored at its own number, with an address built from the menu
        // and that number.
        store(p.number, ParamNumber::OptionAddressText(menu, p.number), UnitsText(p.unitsText(QString())),
              caption);
        lastNumber = p.number;
    }
    // Slot menus follow the module's parameters: always for modules that are not machine-control,
    // and for machine-control modules only when the protocol id equals Protocol::TcpIp. The slot
    // is menu minus 14, so menu 15 gives slot 1. If the last parameter is number 20, the slot rows
    // start at index 21. With no parameters they start at 0.
    if (option->hasSlotSet && (!isMachineControl(id) || m_protocolId == Protocol::TcpIp))
        appendSlotMenus(*option, menu - 14, lastNumber + 1, item);
}

void ParamDatabase::appendSlotMenus(const DriveDatabase::Option& option, int slot, int firstIndex,
                                    QStandardItem* item)
{
    const LabelStyle style = ParamNumber::StyleForRow(m_row);
    // The index runs on across all slot menus. Headings take no row, so two slot menus of 3
    // parameters starting at 21 fill rows 21 to 26.
    int index = firstIndex;
    for (const DriveDatabase::SlotMenu& slotMenu : option.slotMenus) {
        appendLeaf(item, ParamNumber::SlotMenuHeading(slotMenu.number, slotMenu.caption));
        for (const DriveDatabase::Parameter& p : slotMenu.parameters) {
            const QString caption = p.caption(QString());
            appendLeaf(item,
                       ParamNumber::SlotParameterLabel(style, slot, slotMenu.number, p.number, caption));
            store(index, ParamNumber::SlotAddressText(slot, slotMenu.number, p.number),
                  UnitsText(p.unitsText(QString())), caption);
            ++index;
        }
    }
}

void ParamDatabase::ShowOptionList(const DriveModels::OptionList& list, QStandardItem* item)
{
    for (const QString& name : DriveModels::OptionListItems(list))
        AppendOpenable(item, name);
}

void ParamDatabase::OpenItem(QStandardItem* item)
{
    QStandardItem* rootItem = root();
    // Only the root's children (menus) and grandchildren (option modules) open anything. The root
    // itself, a null item and deeper items are ignored.
    if (!item || item == rootItem || !item->parent())
        return;
    if (item->parent() == rootItem) {
        // Only the label up to its caption: a caption naming a module must not hide the number.
        const QString text = item->text();
        const qsizetype captionStart = text.indexOf(QLatin1String(" - "));
        // The menu number is read from the text up to and including " -". For example, "15 - Slot
        // 1 setup" is read as "15 -".
        const int menu = ParamNumber::MenuNumberOfItem(captionStart < 0 ? text : text.left(captionStart + 2));
        if (menu < 0)
            return;
        removeChildren(item);
        // A slot-setup menu of the current model shows its module list. Any other menu is read
        // from the database.
        if (const auto list = DriveModels::SlotSetup(m_row, menu))
            ShowOptionList(*list, item);
        else
            ExpandMenu(menu, item);
        return;
    }
    if (item->parent()->parent() != rootItem)
        return;
    const int menu = ParamNumber::MenuNumberAboveOption(item->parent()->text());
    // For model row 30, menu 16 reads the legacy option menu named by the item's text. For every
    // other case the item is read as an option module, and only when the menu number is positive.
    if (m_row == 30 && menu == 16)
        ExpandLegacyOptionMenu(menu, item->text(), item);
    else if (menu > 0)
        ExpandOption(menu, item->text(), item);
}

ParamDatabase::Selection ParamDatabase::Select(const QString& label) const
{
    Selection selection;
    const ParamNumber::LabelReading reading = ParamNumber::ReadLabel(ParamNumber::StyleForRow(m_row), label);
    if (!reading.isParameter)
        return selection;
    selection.isParameter = true;
    selection.parameterText = reading.parameterText;
    selection.description = reading.description;
    // The first row whose stored address equals the label's address gives the units. Otherwise the
    // label's units index is used, and only when it lies inside the tables. If neither applies,
    // the units stay empty.
    const auto it = std::find(m_addresses.begin(), m_addresses.end(), reading.addressText);
    if (it != m_addresses.end())
        selection.units = m_units[static_cast<std::size_t>(it - m_addresses.begin())];
    else if (reading.unitsIndex >= 0 && reading.unitsIndex < kTableSize)
        selection.units = m_units[static_cast<std::size_t>(reading.unitsIndex)];
    return selection;
}
