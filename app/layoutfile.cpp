/*
 * Reads and writes the pane layout file. readAll parses every Section of a VarneskLayout XML file
 * into a map of pane ids and dock state. read picks one section from that map, and write merges
 * one section into it and rewrites the whole file, so sections never overwrite one another.
 * Because a std::map holds them, sections are written back sorted by name. projectLayoutPath
 * derives a scope's own layout file, placed beside the scope file.
 */
#include "layoutfile.h"

#include "startuprules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace LayoutFile {
namespace {

// The root element's name: a file whose first element has any other name is not read as a layout.
constexpr const char* kRoot = "VarneskLayout";

// Every section of the file, by name; false when it is not a layout file.
bool readAll(const QString& path, std::map<QString, Layout>& sections)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String(kRoot))
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Section")) {
            xml.skipCurrentElement();
            continue;
        }
        const QString name = xml.attributes().value(QLatin1String("name")).toString();
        Layout layout;
        // Unknown elements at either level are skipped. A Pane whose id is not an integer is
        // dropped, and if a section has more than one State, the last one wins.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Pane")) {
                bool ok = false;
                const int id = xml.attributes().value(QLatin1String("id")).toInt(&ok);
                if (ok)
                    layout.paneIds.append(id);
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("State")) {
                layout.dockState = QByteArray::fromBase64(xml.readElementText().trimmed().toLatin1());
            } else {
                xml.skipCurrentElement();
            }
        }
        // A later section with the same name replaces the earlier one.
        sections[name] = layout;
    }
    // Sections read before an XML error stay in the map even though false is returned.
    return !xml.hasError();
}

} // namespace

std::optional<Layout> read(const QString& path, const QString& section)
{
    std::map<QString, Layout> sections;
    if (!readAll(path, sections))
        return std::nullopt;
    const auto it = sections.find(section);
    // A section with an empty dock state counts as missing, so a section that only lists panes is
    // never returned.
    if (it == sections.end() || it->second.dockState.isEmpty())
        return std::nullopt;
    return it->second;
}

bool write(const QString& path, const QString& section, const Layout& layout)
{
    std::map<QString, Layout> sections;
    readAll(path, sections); // an unreadable old file is replaced
    sections[section] = layout;
    // QSaveFile writes to a temporary file, and commit replaces the old file only once everything
    // is written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !StartupRules::makeFileWritable(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String(kRoot));
    for (const auto& [name, l] : sections) {
        xml.writeStartElement(QStringLiteral("Section"));
        xml.writeAttribute(QStringLiteral("name"), name);
        for (int id : l.paneIds) {
            xml.writeEmptyElement(QStringLiteral("Pane"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id));
        }
        xml.writeTextElement(QStringLiteral("State"), QString::fromLatin1(l.dockState.toBase64()));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // After an XML error commit is not called, so the old file stays as it was.
    return !xml.hasError() && file.commit();
}

QString projectLayoutPath(const QString& scopePath)
{
    QString p = scopePath;
    // Only a trailing ".sco", in any case, is removed: "Run.SCO" gives "Run.xml", while "Run.dat"
    // gives "Run.dat.xml".
    if (p.endsWith(QLatin1String(".sco"), Qt::CaseInsensitive))
        p.chop(4);
    return p + QStringLiteral(".xml");
}

} // namespace LayoutFile
