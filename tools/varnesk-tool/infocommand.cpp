// info: what a scope file or ".dat" file holds, as text or as JSON.
#include "commands.h"
#include "scopeinput.h"
#include "session.h"

#include "capture/channel.h"
#include "capture/settingkeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <span>
#include <variant>

namespace {

// A section's keys as the file reader gives them back; keys it never reads are left out.
template <typename Owner> QJsonObject Section(const Owner& from, std::span<const SettingKey<Owner>> keys)
{
    // Builds the JSON object for one settings section from an owner struct and its key table.
    QJsonObject section;
    for (const SettingKey<Owner>& k : keys) {
        // Keys with readBack false are skipped.
        if (!k.readBack)
            continue;
        // Dispatches on the member pointer's type: a bool becomes 1 or 0, and a uint32 is widened
        // to qint64 so that a value such as 4000000000 keeps its value.
        const QJsonValue value =
            std::visit(Overloaded{[&](bool Owner::*m) { return QJsonValue(from.*m ? 1 : 0); },
                                  [&](std::int32_t Owner::*m) { return QJsonValue(from.*m); },
                                  [&](std::uint32_t Owner::*m) { return QJsonValue(qint64(from.*m)); },
                                  [&](double Owner::*m) { return QJsonValue(from.*m); },
                                  [&](QString Owner::*m) { return QJsonValue(from.*m); }},
                       k.member);
        section.insert(KeyText(k.name), value);
    }
    return section;
}

QJsonObject Point(const Sample& s)
{
    return QJsonObject{{"x", s.time}, {"y", s.value}};
}

// Collects the file's path, its format, every settings section, the address lines grouped by
// section and a summary of each channel into one object.
QJsonObject Json(const QString& path, const ScopeInput& in)
{
    const ScopeFile::Scope& s = in.scope;
    QJsonObject sections;
    // Each channel becomes its own section, named by its settingsSection().
    for (const ChannelId id : ChannelId::all())
        sections.insert(id.settingsSection(), Section<ChannelSettings>(in.channel(id), kChannelKeys));
    for (const SettingSection<ChartData>& section : kChartSections)
        sections.insert(KeyText(section.name), Section(s.chart, section.keys));
    sections.insert(KeyText(kRunModesSection.name), Section(s.runModes, kRunModesSection.keys));
    // The info length is counted in UTF-8 bytes, not characters: "é" counts as 2.
    sections.insert(KeyText(ScopeFile::kUserDataSection),
                    QJsonObject{{KeyText(ScopeFile::kInfoLengthKey), s.info.toUtf8().size()},
                                {KeyText(ScopeFile::kInfoKey), s.info}});

    QJsonObject addresses;
    // A QJsonObject holds values, so each section is read out, extended and stored back; a key
    // repeated within a section keeps its last value.
    for (const ScopeFile::AddressLine& line : in.addresses) {
        QJsonObject section = addresses.value(line.section).toObject();
        section.insert(line.key, line.value);
        addresses.insert(line.section, section);
    }

    QJsonArray channels;
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = in.channel(id);
        // An empty channel gets only its name and count; first and last samples are added only
        // when samples are held.
        QJsonObject channel{{"name", id.text()}, {"count", qint64(c.heldCount())}};
        if (c.heldCount() > 0) {
            channel.insert("first", Point(c.heldSample(0)));
            channel.insert("last", Point(c.lastSample()));
        }
        channels.append(channel);
    }
    return QJsonObject{{"file", path},
                       {"format", in.dat ? "dat" : "sco"},
                       {"sections", sections},
                       {"addresses", addresses},
                       {"channels", channels}};
}

} // namespace

int RunInfo(const QStringList& argList)
{
    Arguments args(argList, {}, {QStringLiteral("json")});
    if (args.helpRequested()) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    if (!args.ok())
        return UsageError(args.error());
    if (args.positional().size() != 1)
        return UsageError(QStringLiteral("info takes one file, e.g. info run.sco."));
    const QString path = args.positional().front();
    ScopeInput in;
    QString error;
    if (!in.load(path, error)) {
        PrintError(error);
        return ExitCode::Failed;
    }
    if (args.has(QStringLiteral("json"))) {
        // trimmed() drops the newline that toJson leaves at the end of its text.
        PrintLine(QString::fromUtf8(QJsonDocument(Json(path, in)).toJson(QJsonDocument::Indented)).trimmed());
        return ExitCode::Ok;
    }
    const ChartData& chart = in.scope.chart;
    PrintLine(QStringLiteral("%1: %2").arg(path, in.dat ? QStringLiteral("Corvex data file")
                                                        : QStringLiteral("scope file")));
    PrintLine(QStringLiteral("Sample rate: %1 ms, time per division: %2 ms")
                  .arg(chart.sampleRate)
                  .arg(chart.timePerDiv));
    if (!in.scope.info.isEmpty())
        PrintLine(QStringLiteral("Information: %1").arg(in.scope.info));
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = in.channel(id);
        // A channel is left out only when it is disabled, holds no samples and has both menu and
        // parameter 0.
        if (!c.enabled && c.heldCount() == 0 && c.menu == 0 && c.parameter == 0)
            continue;
        QString line = QStringLiteral("%1: %2 node %3, %4, %5 samples")
                           .arg(id.text(), c.ParameterLabel(), c.nodeAddr,
                                c.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                           .arg(c.heldCount());
        // The time span is printed only when the channel holds samples.
        if (c.heldCount() > 0)
            line += QStringLiteral(", %1 ms to %2 ms").arg(c.heldSample(0).time).arg(c.lastSample().time);
        PrintLine(line);
    }
    return ExitCode::Ok;
}
