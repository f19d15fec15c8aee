// info: what a scope file or ".dat" file holds, as text or as JSON.
#include "commands.h"
#include "scopeinput.h"
#include "session.h"

#include "capture/channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString ChannelName(int index12)
{
    return index12 < 8 ? QStringLiteral("Channel %1").arg(index12 + 1)
                       : QStringLiteral("DigiChannel %1").arg(index12 - 7);
}

QJsonObject ChannelSection(const CChannel& c)
{
    return QJsonObject{
        {"Colour", qint64(c.colour)},
        {"Enabled", c.enabled ? 1 : 0},
        {"Menu", c.menu},
        {"Parameter", c.parameter},
        {"NodeAddr", c.nodeAddr},
        {"ParamDesc", c.paramDesc},
        {"ParamUnits", c.paramUnits},
        {"AlphaMenu", c.alphaMenu ? 1 : 0},
        {"Offset", c.offset},
        {"Scaling", c.scaling},
        {"ObjectType", c.objectType},
        {"ArrayIndex", c.arrayIndex},
        {"BitNumber", c.bitNumber},
        {"ApplicationName", c.applicationName},
        {"ProjectName", c.projectName},
        {"DriveName", c.driveName},
    };
}

QJsonObject Point(const Sample& s)
{
    return QJsonObject{{"x", s.time}, {"y", s.value}};
}

QJsonObject Json(const QString& path, const ScopeInput& in)
{
    const ScopeFile::Scope& s = in.scope;
    const ChartData& chart = s.chart;
    const RunModes& modes = s.runModes;
    QJsonObject sections;
    for (int i = 0; i < ScopeFile::kChannelCount; ++i)
        sections.insert(ChannelName(i) + QStringLiteral(" Settings"), ChannelSection(*in.owned[i]));
    sections.insert("Chart Data", QJsonObject{
                                      {"Autoscale Y", chart.autoscaleY ? 1 : 0},
                                      {"Y Axis Max", chart.yAxisMax},
                                      {"Y Axis Min", chart.yAxisMin},
                                      {"Y Axis Label", chart.yAxisLabel},
                                      {"Show Grid", chart.showGrid ? 1 : 0},
                                      {"Back Colour", qint64(chart.backColour)},
                                      {"Grid Colour", qint64(chart.gridColour)},
                                      {"Graph Font Italic", chart.graphFontItalic ? 1 : 0},
                                      {"Graph Font Name", chart.graphFontName},
                                      {"Graph Font Size", chart.graphFontSize},
                                      {"Graph Font Weight", chart.graphFontWeight},
                                      {"Tracking Mode", chart.trackingMode},
                                  });
    sections.insert("Cursor Data", QJsonObject{{"Cursor 1 Colour", qint64(chart.cursor1Colour)},
                                               {"Cursor 2 Colour", qint64(chart.cursor2Colour)}});
    sections.insert("Timebase Data", QJsonObject{{"TimePerDiv", chart.timePerDiv},
                                                 {"SampleRate", chart.sampleRate},
                                                 {"SelectedChannel", chart.selectedChannel}});
    sections.insert("RunModes Data", QJsonObject{
                                         {"Run Mode", modes.runMode},
                                         {"Start Edge Type", modes.startEdgeType},
                                         {"Start Time", modes.startTime},
                                         {"Start Trig Channel", modes.startTrigChannel},
                                         {"Start Value", modes.startValue},
                                         {"Stop Mode", modes.stopMode},
                                         {"Stop Edge Type", modes.stopEdgeType},
                                         {"Stop After Time", qint64(modes.stopAfterTime)},
                                         {"Stop Trig Channel", modes.stopTrigChannel},
                                         {"Stop Value", modes.stopValue},
                                     });
    sections.insert("User Data", QJsonObject{{"Info Length", s.info.toUtf8().size()}, {"Info", s.info}});

    QJsonObject addresses;
    for (const ScopeFile::AddressLine& line : in.addresses) {
        QJsonObject section = addresses.value(line.section).toObject();
        section.insert(line.key, line.value);
        addresses.insert(line.section, section);
    }

    QJsonArray channels;
    for (int i = 0; i < ScopeFile::kChannelCount; ++i) {
        const CChannel& c = *in.owned[i];
        QJsonObject channel{{"name", ChannelName(i)}, {"count", qint64(c.heldCount())}};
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
    for (int i = 0; i < ScopeFile::kChannelCount; ++i) {
        const CChannel& c = *in.owned[i];
        if (!c.enabled && c.heldCount() == 0 && c.menu == 0 && c.parameter == 0)
            continue;
        QString line = QStringLiteral("%1: %2 node %3, %4, %5 samples")
                           .arg(ChannelName(i), c.ParameterLabel(), c.nodeAddr,
                                c.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                           .arg(c.heldCount());
        if (c.heldCount() > 0)
            line += QStringLiteral(", %1 ms to %2 ms").arg(c.heldSample(0).time).arg(c.lastSample().time);
        PrintLine(line);
    }
    return ExitCode::Ok;
}
