#include "simmodeltable.h"

#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace {

using Shape = SimDrives::Shape;

// A period that differs from parameter to parameter, so traces do not all move together.
double periodFor(int menu, int parameter)
{
    return 2000.0 + 500.0 * ((menu * 7 + parameter * 13) % 13);
}

SimDrives::Parameter rowFor(int menu, int parameter, int dp, double lo, double hi, bool ranged,
                            const QString& caption)
{
    SimDrives::Parameter row;
    row.menu = menu;
    row.parameter = parameter;
    row.decimals = std::clamp(dp, 0, 6);
    row.periodMs = periodFor(menu, parameter);
    row.ranged = ranged;
    row.minimum = lo;
    row.maximum = hi;
    if (!ranged || hi <= lo) {
        row.shape = Shape::Constant; // bits and selectors: a steady 0 until written
        if (caption.contains(QLatin1String("Word")))
            row.shape = Shape::StatusWord;
        return row;
    }
    const double mid = (lo + hi) / 2.0;
    const double half = (hi - lo) / 2.0;
    switch ((menu + parameter) % 4) {
    case 0:
        row.shape = Shape::Sine;
        break;
    case 1:
        row.shape = Shape::SineNoise;
        row.noise = half * 0.02;
        break;
    case 2:
        row.shape = Shape::Triangle;
        break;
    default:
        row.shape = Shape::Ramp;
        row.offset = lo + half * 0.1;
        row.amplitude = half * 1.6;
        return row;
    }
    row.offset = mid;
    row.amplitude = half * 0.8;
    return row;
}

} // namespace

std::vector<SimDrives::Parameter> SimTableFromDatabase(const QString& path)
{
    const std::span<const SimDrives::Parameter> builtIn = SimDrives::builtInTable();
    std::vector<SimDrives::Parameter> table(builtIn.begin(), builtIn.end());
    std::set<std::pair<int, int>> known;
    for (const SimDrives::Parameter& p : builtIn)
        known.insert({p.menu, p.parameter});

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    std::vector<SimDrives::Parameter> fromFile;
    bool inParameterSet = false;
    int menu = -1; // -1 outside a drive menu
    int depth = 0;
    int menuDepth = -1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = xml.name();
            const auto attributes = xml.attributes();
            if (depth == 2 && name == QLatin1String("parameterset")) {
                inParameterSet = true;
            } else if (inParameterSet && depth == 3 && name == QLatin1String("menu")) {
                menu = attributes.value(QLatin1String("option")).isEmpty()
                           ? attributes.value(QLatin1String("num")).toInt()
                           : -1;
                menuDepth = depth;
            } else if (menu >= 0 && depth == menuDepth + 1 && name == QLatin1String("parameter")) {
                const int parameter = attributes.value(QLatin1String("num")).toInt();
                const bool ranged = attributes.hasAttribute(QLatin1String("max"));
                const int dp = attributes.value(QLatin1String("dp")).toInt();
                const double lo = attributes.value(QLatin1String("min")).toDouble();
                const double hi = attributes.value(QLatin1String("max")).toDouble();
                // The caption decides only whether a word toggles; any mode's caption will do.
                QString caption;
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("caption") && caption.isEmpty())
                        caption = xml.readElementText();
                    else
                        xml.skipCurrentElement();
                }
                // readNextStartElement consumed the parameter's end element.
                --depth;
                if (parameter > 0 && known.insert({menu, parameter}).second)
                    fromFile.push_back(rowFor(menu, parameter, dp, lo, hi, ranged, caption));
                // A built-in row takes the range of the entry (of any mode) that gives it
                // its decimal places, so that it refuses what the drive would refuse.
                for (SimDrives::Parameter& row : table) {
                    if (ranged && row.menu == menu && row.parameter == parameter && row.decimals == dp &&
                        !row.ranged) {
                        row.ranged = true;
                        row.minimum = lo;
                        row.maximum = hi;
                    }
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == menuDepth)
                menu = -1;
            if (depth == 2)
                inParameterSet = false;
            --depth;
        }
    }
    if (xml.hasError())
        return std::vector<SimDrives::Parameter>(builtIn.begin(), builtIn.end());
    table.insert(table.end(), fromFile.begin(), fromFile.end());
    std::sort(table.begin(), table.end(), [](const SimDrives::Parameter& a, const SimDrives::Parameter& b) {
        return std::pair(a.menu, a.parameter) < std::pair(b.menu, b.parameter);
    });
    return table;
}

std::vector<SimDrives::Parameter> SimTableForModel(const QString& folder, const QString& stem)
{
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString& name : files) {
        if (name.toUpper().contains(stem.toUpper()))
            return SimTableFromDatabase(dir.filePath(name));
    }
    const std::span<const SimDrives::Parameter> builtIn = SimDrives::builtInTable();
    return {builtIn.begin(), builtIn.end()};
}

std::vector<DatabaseModel> DatabaseModels(const QString& folder)
{
    static const QRegularExpression version(QStringLiteral("_[Vv]\\d+(\\.\\d+)*$"));
    std::vector<DatabaseModel> models;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        QString stem = name.chopped(4);
        stem.remove(version);
        models.push_back({stem, name});
    }
    return models;
}

QString DefaultSimModel()
{
    return qEnvironmentVariable("VARNESK_SIM_MODEL", QStringLiteral("Halvern_D4"));
}

QString ModelDatabaseFolder()
{
    return Folders::installFolder() + QStringLiteral("/paramdb/English");
}

const std::vector<SimDrives::Parameter>& ModelTable(const QString& model)
{
    const QString stem = model.isEmpty() ? DefaultSimModel() : model;
    static std::mutex mutex;
    // Tables are never removed, so a reference stays valid for the life of the process.
    static std::map<QString, std::unique_ptr<const std::vector<SimDrives::Parameter>>> tables;
    std::lock_guard lock(mutex);
    auto& table = tables[stem.toUpper()];
    if (!table)
        table = std::make_unique<const std::vector<SimDrives::Parameter>>(
            SimTableForModel(ModelDatabaseFolder(), stem));
    return *table;
}
