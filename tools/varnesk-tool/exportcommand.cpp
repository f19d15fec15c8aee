// export: the table the Save Raw Data command writes, from a scope file or ".dat" file.
#include "commands.h"
#include "scopeinput.h"
#include "session.h"

#include "capture/channel.h"
#include "files/rawexport.h"

int RunExport(const QStringList& argList)
{
    // No option here takes a value; the three names are bare flags.
    Arguments args(argList, {},
                   {QStringLiteral("headings"), QStringLiteral("resampled"), QStringLiteral("no-digital")});
    if (args.helpRequested()) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    if (!args.ok())
        return UsageError(args.error());
    if (args.positional().size() != 2)
        return UsageError(QStringLiteral("export takes a file and an output, e.g. export run.sco run.csv."));
    ScopeInput in;
    QString error;
    if (!in.load(args.positional()[0], error)) {
        PrintError(error);
        return ExitCode::Failed;
    }
    RawExport::Options options;
    options.headings = args.has(QStringLiteral("headings"));
    options.mode =
        args.has(QStringLiteral("resampled")) ? RawExport::Mode::Resampled : RawExport::Mode::Merged;
    // The chart's sample rate becomes the export step.
    options.step = in.scope.chart.sampleRate;
    // Pass 0 writes the analog channels and pass 1 the digital ones; with --no-digital only pass 0
    // runs.
    const int sets = args.has(QStringLiteral("no-digital")) ? 1 : 2;
    for (int set = 0; set < sets; ++set) {
        std::vector<const CChannel*> channels;
        for (const ChannelId id : set == 0 ? ChannelId::analogs() : ChannelId::digitals())
            channels.push_back(&in.channel(id));
        // Only the digital pass appends, so its table follows the analog one in the same output
        // instead of replacing it.
        options.append = set == 1;
        const RawExport::Result result = RawExport::ExportRawData(args.positional()[1], channels, options);
        // A failure on the digital pass still leaves the analog table that was already written.
        if (!result.ok) {
            PrintError(result.error);
            return ExitCode::Failed;
        }
    }
    return ExitCode::Ok;
}
