#include "simmodeltable.h"

#include "drive/drivedatabase.h"

#include <QDir>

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
    const DriveDatabase::ReadResult read = DriveDatabase::read(path);
    if (!read.ok())
        return table;
    std::set<std::pair<int, int>> known;
    for (const SimDrives::Parameter& p : builtIn)
        known.insert({p.menu, p.parameter});

    std::vector<SimDrives::Parameter> fromFile;
    // Every mode's entries: a drive answers them all, whatever the dialogs filter by.
    for (const DriveDatabase::Menu& menu : read.database.menus) {
        if (!menu.option.isEmpty() || menu.number < 0)
            continue;
        for (const DriveDatabase::Parameter& p : menu.parameters) {
            // The caption decides only whether a word toggles; any mode's caption will do.
            const QString caption = p.captions.empty() ? QString() : p.captions.front().text;
            if (p.number > 0 && known.insert({menu.number, p.number}).second)
                fromFile.push_back(
                    rowFor(menu.number, p.number, p.decimals, p.minimum, p.maximum, p.ranged, caption));
            // A built-in row takes the range of the entry (of any mode) that gives it
            // its decimal places, so that it refuses what the drive would refuse.
            for (SimDrives::Parameter& row : table) {
                if (p.ranged && row.menu == menu.number && row.parameter == p.number &&
                    row.decimals == p.decimals && !row.ranged) {
                    row.ranged = true;
                    row.minimum = p.minimum;
                    row.maximum = p.maximum;
                }
            }
        }
    }
    table.insert(table.end(), fromFile.begin(), fromFile.end());
    std::sort(table.begin(), table.end(), [](const SimDrives::Parameter& a, const SimDrives::Parameter& b) {
        return std::pair(a.menu, a.parameter) < std::pair(b.menu, b.parameter);
    });
    return table;
}

std::vector<SimDrives::Parameter> SimTableForModel(const QString& folder, const QString& stem)
{
    const QString fileName = DriveDatabase::fileForModel(folder, stem);
    if (!fileName.isEmpty())
        return SimTableFromDatabase(QDir(folder).filePath(fileName));
    const std::span<const SimDrives::Parameter> builtIn = SimDrives::builtInTable();
    return {builtIn.begin(), builtIn.end()};
}

std::vector<DatabaseModel> DatabaseModels(const QString& folder)
{
    return DriveDatabase::models(folder);
}

QString DefaultSimModel()
{
    return qEnvironmentVariable("VARNESK_SIM_MODEL", QStringLiteral("Halvern_D4"));
}

QString ModelDatabaseFolder()
{
    return DriveDatabase::defaultFolder();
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
