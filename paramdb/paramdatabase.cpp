#include "paramdatabase.h"

#include "platform/folders.h"

#include <QDir>
#include <QStandardItemModel>

#include <set>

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

void removeChildren(QStandardItem* item)
{
    if (item->rowCount() > 0)
        item->removeRows(0, item->rowCount());
}

} // namespace

ParamDatabase::ParamDatabase(QStandardItemModel& tree)
    : m_tree(tree), m_folder(DefaultFolder()), m_addresses(kTableSize), m_units(kTableSize),
      m_captions(kTableSize)
{
}

QString ParamDatabase::DefaultFolder()
{
    return Folders::installFolder() + QStringLiteral("/paramdb/English/");
}

QString ParamDatabase::path() const
{
    return QDir(m_folder).filePath(m_fileName);
}

QStandardItem* ParamDatabase::root() const
{
    return m_tree.rowCount() > 0 ? m_tree.item(0) : nullptr;
}

QString ParamDatabase::UnitsText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == QLatin1String("?"))
        return QStringLiteral(" ");
    if (text == QString(QChar(0x2126)))
        return QStringLiteral("Ohms");
    return text;
}

bool ParamDatabase::loadFile()
{
    if (m_fileName.isEmpty() || !m_reader.Load(path()))
        return false;
    return m_reader.NodeName() == QLatin1String("QRParamInfo");
}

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

QString ParamDatabase::menuCaption()
{
    // At a menu element. When the first caption's mode does not match, the element after
    // it is the caption for the other mode.
    if (!m_reader.ChildElement(QStringLiteral("caption")))
        return {};
    QString caption;
    if (DriveModels::ModeMatches(m_filter, m_reader.Attribute(QStringLiteral("mode"))))
        caption = m_reader.ElementText().trimmed();
    else if (m_reader.NextElement())
        caption = m_reader.ElementText().trimmed();
    m_reader.Parent();
    return caption;
}

ParamDatabase::ParameterRead ParamDatabase::readParameter(const QString& filter)
{
    ParameterRead read;
    read.number = CXMLReader::ToNumber(m_reader.Attribute(QStringLiteral("num")));
    read.modes = m_reader.Attribute(QStringLiteral("modes"));
    QString units;
    if (m_reader.ChildElement(QString())) {
        do {
            const QString name = m_reader.NodeName();
            if (name != QLatin1String("caption") && name != QLatin1String("units"))
                continue;
            if (!DriveModels::ModeMatches(filter, m_reader.Attribute(QStringLiteral("mode"))))
                continue;
            if (name == QLatin1String("caption"))
                read.caption = m_reader.ElementText().trimmed();
            else
                units = m_reader.ElementText();
        } while (m_reader.NextElement());
        m_reader.Parent();
    }
    read.units = UnitsText(units);
    return read;
}

void ParamDatabase::LoadMenuList()
{
    m_tree.clear();
    auto* rootItem = new QStandardItem(RootText());
    rootItem->setEditable(false);
    m_tree.appendRow(rootItem);
    m_fileName.clear();
    m_version.clear();

    const QString stem = DriveModels::model(m_row).stem.toUpper();
    const QStringList files =
        QDir(m_folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString& name : files) {
        if (name.toUpper().contains(stem)) {
            m_fileName = name;
            break;
        }
    }
    if (!loadFile())
        return;
    m_version = m_reader.Attribute(QStringLiteral("version"));
    if (!m_reader.SelectNode(QStringLiteral("parameterset")) ||
        !m_reader.ChildElement(QStringLiteral("menu")))
        return;

    std::set<QString> single;
    std::set<QString> twoLetter;
    do {
        const QString num = m_reader.Attribute(QStringLiteral("num"));
        const QString alpha = m_reader.Attribute(QStringLiteral("alpha"));
        const QString mode = m_reader.Attribute(QStringLiteral("mode"));
        const QString option = m_reader.Attribute(QStringLiteral("option"));
        if (!DriveModels::ModeMatches(m_filter, mode))
            continue;
        QString caption = menuCaption();
        if (caption == QLatin1String("Option Not Fitted"))
            caption = QStringLiteral("Slot %1 setup").arg(num);
        if (!option.isEmpty() || alpha == QLatin1String("AA"))
            continue;
        if (alpha.isEmpty())
            single.insert(ParamNumber::MenuLabel(CXMLReader::ToNumber(num), caption));
        else if (alpha.size() == 1)
            single.insert(ParamNumber::MenuLabel(alpha, caption));
        else
            twoLetter.insert(ParamNumber::MenuLabel(alpha, caption));
    } while (m_reader.NextElement(QStringLiteral("menu")));

    for (const QString& label : single)
        AppendOpenable(rootItem, label);
    for (const QString& label : twoLetter)
        AppendOpenable(rootItem, label);
}

bool ParamDatabase::seekMenu(int menu, const std::function<bool()>& matches)
{
    if (!loadFile() || !m_reader.SelectNode(QStringLiteral("parameterset")) ||
        !m_reader.ChildElement(QStringLiteral("menu")))
        return false;
    do {
        if (CXMLReader::ToNumber(m_reader.Attribute(QStringLiteral("num"))) == menu && matches())
            return true;
    } while (m_reader.NextElement(QStringLiteral("menu")));
    return false;
}

void ParamDatabase::ExpandMenu(int menu, QStandardItem* item)
{
    clearLowEntries();
    if (!seekMenu(menu, [this] {
            return DriveModels::ModeMatches(m_filter, m_reader.Attribute(QStringLiteral("mode")));
        }))
        return;
    appendMenuParameters(menu, m_filter, item);
}

void ParamDatabase::ExpandLegacyOptionMenu(int menu, const QString& option, QStandardItem* item)
{
    removeChildren(item);
    if (!seekMenu(menu, [&] { return m_reader.Attribute(QStringLiteral("option")) == option; }))
        return;
    appendMenuParameters(menu, QString(), item);
}

void ParamDatabase::appendMenuParameters(int menu, const QString& filter, QStandardItem* item)
{
    // The menu's own attributes, before the reader moves down to its parameters.
    const QString alpha = m_reader.Attribute(QStringLiteral("alpha"));
    const LabelStyle style = ParamNumber::StyleForRow(m_row);
    if (!m_reader.ChildElement(QStringLiteral("parameter")))
        return;
    do {
        const ParameterRead p = readParameter(filter);
        if (!DriveModels::ModeMatches(filter, p.modes))
            continue;
        appendLeaf(item, ParamNumber::ParameterLabel(style, menu, alpha, p.number, p.caption));
        store(p.number, QString(), p.units, p.caption);
    } while (m_reader.NextElement(QStringLiteral("parameter")));
}

bool ParamDatabase::isMachineControl(const QString& id) const
{
    return id == DriveModels::MachineControlModule(1) || id == DriveModels::MachineControlModule(2) ||
           (m_thirdMachineControl && id == DriveModels::MachineControlModule(3));
}

void ParamDatabase::ExpandOption(int menu, const QString& id, QStandardItem* item)
{
    clearLowEntries();
    removeChildren(item);
    if (!loadFile() || !m_reader.SelectNode(QStringLiteral("optionset")) ||
        !m_reader.ChildElement(QStringLiteral("option")))
        return;
    bool found = false;
    do {
        found = m_reader.Attribute(QStringLiteral("id")) == id;
    } while (!found && m_reader.NextElement(QStringLiteral("option")));
    if (!found || !m_reader.ChildElement(QString()))
        return;
    const LabelStyle style = ParamNumber::StyleForRow(m_row);
    int lastNumber = -1;
    do {
        const QString name = m_reader.NodeName();
        if (name == QLatin1String("parameter")) {
            const ParameterRead p = readParameter(QString());
            appendLeaf(item, ParamNumber::OptionParameterLabel(style, menu, p.number, p.caption));
            store(p.number, ParamNumber::OptionAddressText(menu, p.number), p.units, p.caption);
            lastNumber = p.number;
        } else if (name == QLatin1String("slotset")) {
            if (!isMachineControl(id) || m_protocolId == Protocol::TcpIp)
                readSlotMenus(menu - 14, lastNumber + 1, item);
            break;
        }
    } while (m_reader.NextElement());
}

void ParamDatabase::readSlotMenus(int slot, int firstIndex, QStandardItem* item)
{
    if (!m_reader.ChildElement(QStringLiteral("slotmenu")))
        return;
    const LabelStyle style = ParamNumber::StyleForRow(m_row);
    int index = firstIndex;
    do {
        const int slotMenu = CXMLReader::ToNumber(m_reader.Attribute(QStringLiteral("num")));
        QString caption;
        if (m_reader.ChildElement(QStringLiteral("caption"))) {
            caption = m_reader.ElementText().trimmed();
            m_reader.Parent();
        }
        appendLeaf(item, ParamNumber::SlotMenuHeading(slotMenu, caption));
        if (m_reader.ChildElement(QStringLiteral("parameter"))) {
            do {
                const ParameterRead p = readParameter(QString());
                appendLeaf(item, ParamNumber::SlotParameterLabel(style, slot, slotMenu, p.number, p.caption));
                store(index, ParamNumber::SlotAddressText(slot, slotMenu, p.number), p.units, p.caption);
                ++index;
            } while (m_reader.NextElement(QStringLiteral("parameter")));
            m_reader.Parent();
        }
    } while (m_reader.NextElement(QStringLiteral("slotmenu")));
}

void ParamDatabase::ShowOptionList(const DriveModels::OptionList& list, QStandardItem* item)
{
    for (const QString& name : DriveModels::OptionListItems(list))
        AppendOpenable(item, name);
}

void ParamDatabase::OpenItem(QStandardItem* item)
{
    QStandardItem* rootItem = root();
    if (!item || item == rootItem || !item->parent())
        return;
    if (item->parent() == rootItem) {
        // Only the label up to its caption: a caption naming a module must not hide the number.
        const QString text = item->text();
        const qsizetype captionStart = text.indexOf(QLatin1String(" - "));
        const int menu = ParamNumber::MenuNumberOfItem(captionStart < 0 ? text : text.left(captionStart + 2));
        if (menu < 0)
            return;
        removeChildren(item);
        if (const auto list = DriveModels::SlotSetup(m_row, menu))
            ShowOptionList(*list, item);
        else
            ExpandMenu(menu, item);
        return;
    }
    if (item->parent()->parent() != rootItem)
        return;
    const int menu = ParamNumber::MenuNumberAboveOption(item->parent()->text());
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
    const auto it = std::find(m_addresses.begin(), m_addresses.end(), reading.addressText);
    if (it != m_addresses.end())
        selection.units = m_units[static_cast<std::size_t>(it - m_addresses.begin())];
    else if (reading.unitsIndex >= 0 && reading.unitsIndex < kTableSize)
        selection.units = m_units[static_cast<std::size_t>(reading.unitsIndex)];
    return selection;
}
