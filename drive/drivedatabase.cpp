/*
 * Reads a drive parameter database from XML into the Database structs in one forward pass of
 * QXmlStreamReader, and finds database files and model stems in a folder. read walks the document
 * element; readElement consumes one element and hands each child's start tag to a callback; the
 * readers for menus, parameters, options and slot menus nest such callbacks. Every callback must
 * consume the child it is given, by reading or skipping it, or readElement would take that child's
 * end tag as its own. The caption and units lookups pick entries by a mode filter through
 * modeMatches.
 */
#include "drivedatabase.h"

#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace DriveDatabase {
namespace {

QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// Consumes the element the reader is on and returns its first own text (nested elements'
// text does not count; a text of white space alone is no text, as the database has always
// been read). `child` is called at the start of each child element and must consume it.
template <typename Child> QString readElement(QXmlStreamReader& xml, Child&& child)
{
    // For example, in "<caption> <b/>Speed</caption>" the blank text before the child is passed
    // over, the child is consumed by `child`, and "Speed" is kept; any later text is ignored.
    QString text;
    bool haveText = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            child();
            break;
        case QXmlStreamReader::EndElement:
            // The callback consumes each child, so the first end tag seen here belongs to this
            // element.
            return text;
        case QXmlStreamReader::Characters:
            if (!haveText && (xml.isCDATA() || !xml.isWhitespace())) {
                text = xml.text().toString();
                haveText = true;
            }
            break;
        default:
            break;
        }
    }
    // Reached only when the stream ends or fails before the end tag; read checks hasError
    // afterwards.
    return text;
}

QString readText(QXmlStreamReader& xml)
{
    return readElement(xml, [&] { xml.skipCurrentElement(); });
}

Parameter readParameter(QXmlStreamReader& xml, QString* ownText = nullptr)
{
    Parameter p;
    const QXmlStreamAttributes attributes = xml.attributes();
    // toNumber reads leading digits only, so "12a" gives 12 and a missing "num" gives 0. A missing
    // "dp" likewise gives 0 decimals.
    p.number = toNumber(attributes.value(QLatin1StringView("num")).toString());
    p.modes = attributes.value(QLatin1StringView("modes")).toString();
    p.decimals = attributes.value(QLatin1StringView("dp")).toInt();
    // Only a "max" attribute makes the parameter ranged; a missing "min" still reads as 0.0.
    p.ranged = attributes.hasAttribute(QLatin1StringView("max"));
    p.minimum = attributes.value(QLatin1StringView("min")).toDouble();
    p.maximum = attributes.value(QLatin1StringView("max")).toDouble();
    const QString text = readElement(xml, [&] {
        const QStringView name = xml.qualifiedName();
        if (name == QLatin1StringView("caption") || name == QLatin1StringView("units")) {
            auto& list = name == QLatin1StringView("caption") ? p.captions : p.units;
            const QString mode = attribute(xml, QLatin1StringView("mode"));
            // readText consumes the caption or units element, as the callback must. Repeated
            // entries pile up in file order, and lastMatching later picks the last one that suits
            // the filter.
            list.push_back({mode, readText(xml)});
        } else {
            xml.skipCurrentElement();
        }
    });
    // The parameter's own text goes back to readMenu, where a parameter directly after the menu's
    // caption supplies otherCaption.
    if (ownText)
        *ownText = text;
    return p;
}

Menu readMenu(QXmlStreamReader& xml)
{
    Menu menu;
    menu.number = toNumber(attribute(xml, QLatin1StringView("num")));
    menu.alpha = attribute(xml, QLatin1StringView("alpha"));
    menu.mode = attribute(xml, QLatin1StringView("mode"));
    menu.option = attribute(xml, QLatin1StringView("option"));
    bool haveCaption = false;
    bool otherPending = false;
    readElement(xml, [&] {
        // The name and mode are taken before the child is consumed, because afterwards the reader
        // stands on the child's end tag, which has no attributes.
        const bool isCaption = xml.qualifiedName() == QLatin1StringView("caption");
        const QString mode = attribute(xml, QLatin1StringView("mode"));
        QString text;
        if (xml.qualifiedName() == QLatin1StringView("parameter"))
            menu.parameters.push_back(readParameter(xml, &text));
        else
            text = readText(xml);
        // Only the first caption counts, and the next child of any name gives otherCaption.
        // Example: <caption mode="X">A</caption><caption>B</caption> gives caption {"X", "A"} and
        // otherCaption "B".
        if (isCaption && !haveCaption) {
            menu.caption = {mode, text};
            haveCaption = otherPending = true;
        } else if (otherPending) {
            menu.otherCaption = text;
            otherPending = false;
        }
    });
    return menu;
}

SlotMenu readSlotMenu(QXmlStreamReader& xml)
{
    SlotMenu slotMenu;
    slotMenu.number = toNumber(attribute(xml, QLatin1StringView("num")));
    bool haveCaption = false;
    readElement(xml, [&] {
        const QStringView name = xml.qualifiedName();
        if (name == QLatin1StringView("parameter")) {
            slotMenu.parameters.push_back(readParameter(xml));
        } else if (name == QLatin1StringView("caption") && !haveCaption) {
            slotMenu.caption = readText(xml).trimmed();
            haveCaption = true;
        } else {
            xml.skipCurrentElement();
        }
    });
    return slotMenu;
}

Option readOption(QXmlStreamReader& xml)
{
    Option option;
    option.id = attribute(xml, QLatin1StringView("id"));
    readElement(xml, [&] {
        const QStringView name = xml.qualifiedName();
        // Once the slot set is read, later parameters and slot sets are skipped; this is how the
        // slot set ends the option.
        if (name == QLatin1StringView("parameter") && !option.hasSlotSet) {
            option.parameters.push_back(readParameter(xml));
        } else if (name == QLatin1StringView("slotset") && !option.hasSlotSet) {
            option.hasSlotSet = true;
            // The inner readElement consumes the whole slot set, keeping the outer callback's
            // contract; children other than slot menus are skipped.
            readElement(xml, [&] {
                if (xml.qualifiedName() == QLatin1StringView("slotmenu"))
                    option.slotMenus.push_back(readSlotMenu(xml));
                else
                    xml.skipCurrentElement();
            });
        } else {
            xml.skipCurrentElement();
        }
    });
    return option;
}

// Reads the children named `childName` of the element the reader is on.
template <typename Read> void readChildren(QXmlStreamReader& xml, QLatin1StringView childName, Read&& read)
{
    readElement(xml, [&] {
        if (xml.qualifiedName() == childName)
            read();
        else
            xml.skipCurrentElement();
    });
}

} // namespace

QString defaultFolder()
{
    return Folders::installFolder() + QStringLiteral("/paramdb/English/");
}

QString fileForModel(const QString& folder, const QString& stem)
{
    // Both names are upper-cased, so the match ignores case, and it is a substring test: "ab"
    // matches "XAB_V1.xml". Because the list is unsorted, two matching files give whichever the
    // file system lists first.
    const QString wanted = stem.toUpper();
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString& name : files) {
        if (name.toUpper().contains(wanted))
            return name;
    }
    return {};
}

std::vector<ModelFile> models(const QString& folder)
{
    // Removes a trailing "_V" or "_v" followed by digit groups joined by dots. With the extension
    // chopped off, "Unit_V01.08.00.xml" yields the stem "Unit".
    static const QRegularExpression version(QStringLiteral("_[Vv]\\d+(\\.\\d+)*$"));
    std::vector<ModelFile> found;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        QString stem = name.chopped(4);
        stem.remove(version);
        found.push_back({stem, name});
    }
    return found;
}

bool modeMatches(const QString& filter, const QString& attribute)
{
    // The test is a case-sensitive substring match: filter "B" matches attribute "AB" but not
    // "ab". An empty text on either side matches anything.
    return filter.isEmpty() || attribute.isEmpty() || attribute.contains(filter, Qt::CaseSensitive);
}

int toNumber(const QString& text)
{
    // Leading white space is skipped by QChar::isSpace, and one sign is taken: "  -42x" gives -42,
    // and "x" gives 0.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Digits stop adding once the value reaches a billion, so long digit runs cannot overflow
        // the long long.
        if (value < 1000000000LL)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    return static_cast<int>(negative ? -value : value);
}

namespace {

QString lastMatching(const std::vector<ModeText>& texts, const QString& filter)
{
    // Walking from the back returns the last matching entry, so a later match overrides an earlier
    // one.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        if (modeMatches(filter, it->mode))
            return it->text;
    return {};
}

} // namespace

QString Parameter::caption(const QString& filter) const
{
    return lastMatching(captions, filter).trimmed();
}

QString Parameter::unitsText(const QString& filter) const
{
    return lastMatching(units, filter);
}

QString Menu::captionFor(const QString& filter) const
{
    // When the filter does not match the first caption's mode, otherCaption is used even if it is
    // empty.
    return (modeMatches(filter, caption.mode) ? caption.text : otherCaption).trimmed();
}

const Option* Database::findOption(const QString& id) const
{
    for (const Option& option : options)
        if (option.id == id)
            return &option;
    return nullptr;
}

ReadResult read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {ReadError::CannotOpen, {}};
    return read(file);
}

ReadResult read(QIODevice& device)
{
    QXmlStreamReader xml(&device);
    // Names are compared as written, prefix and all, as they always have been.
    xml.setNamespaceProcessing(false);
    Database database;
    bool isDatabase = false;
    bool haveParameterSet = false;
    bool haveOptionSet = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the document element reaches here, because readElement consumes it whole. Its name
        // decides whether the file is a database.
        isDatabase = xml.qualifiedName() == QLatin1StringView("QRParamInfo");
        database.version = attribute(xml, QLatin1StringView("version"));
        readElement(xml, [&] {
            const QStringView name = xml.qualifiedName();
            // Only the first parameter set and the first option set are read, in either order;
            // later ones are skipped.
            if (name == QLatin1StringView("parameterset") && !haveParameterSet) {
                haveParameterSet = true;
                readChildren(xml, QLatin1StringView("menu"),
                             [&] { database.menus.push_back(readMenu(xml)); });
            } else if (name == QLatin1StringView("optionset") && !haveOptionSet) {
                haveOptionSet = true;
                readChildren(xml, QLatin1StringView("option"),
                             [&] { database.options.push_back(readOption(xml)); });
            } else {
                xml.skipCurrentElement();
            }
        });
    }
    // The error is checked first, so a malformed file with the right document element still
    // reports NotWellFormed, and whatever was parsed is dropped.
    if (xml.hasError())
        return {ReadError::NotWellFormed, {}};
    if (!isDatabase)
        return {ReadError::NotADatabase, {}};
    return {ReadError::None, std::move(database)};
}

} // namespace DriveDatabase
