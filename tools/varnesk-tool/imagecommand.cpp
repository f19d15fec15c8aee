// image: a picture of a scope file's analog or digital graph, as the scope window shows it, in
// the format the output file's suffix names.
#include "arguments.h"
#include "commands.h"
#include "outputcommands.h"
#include "session.h"

#include "output/graphimage.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

namespace {

constexpr int kMaxSide = 10000; // pixels; a larger picture is no use and may not fit in memory

// "WxH" in pixels, each 1 to kMaxSide.
std::optional<QSize> ParseSize(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxSide || size.height() > kMaxSide)
        return std::nullopt;
    return size;
}

} // namespace

int RunImage(const QStringList& argList)
{
    Arguments args(argList, {QStringLiteral("size")}, {QStringLiteral("digital")});
    if (args.helpRequested()) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    if (!args.ok())
        return UsageError(args.error());
    if (args.positional().size() != 2)
        return UsageError(QStringLiteral(
            "image takes a scope file and a picture to write, e.g. image motor.sco motor.png."));
    const QString path = args.positional()[0];
    const QString out = args.positional()[1];
    const std::optional<GraphImageFormat> format = GraphImageFormatOf(out);
    if (!format)
        return UsageError(
            QStringLiteral("image writes a .svg, .png or .emf (or .wmf) file, not %1.").arg(out));
    const std::optional<QSize> size =
        ParseSize(args.value(QStringLiteral("size"), QStringLiteral("800x600")));
    if (!size)
        return UsageError(
            QStringLiteral("--size takes WIDTHxHEIGHT in pixels, each 1 to %1, e.g. 800x600.").arg(kMaxSide));
    const bool digital = args.has(QStringLiteral("digital"));

    LoadedScope scope;
    if (!scope.load(path))
        return ExitCode::Failed;
    const CGraph& graph = digital ? scope.view().digitalGraph() : scope.view().analogGraph();
    const QByteArray picture =
        GraphImage(graph, *format,
                   digital ? QStringLiteral("DigitalGraph Data") : QStringLiteral("AnalogGraph Data"), *size);
    if (picture.isEmpty()) {
        PrintError(QStringLiteral("The graph's picture could not be drawn."));
        return ExitCode::Failed;
    }
    // A picture that cannot be written whole leaves any earlier file as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size() || !file.commit()) {
        PrintError(QStringLiteral("Cannot write %1: %2").arg(out, file.errorString()));
        return ExitCode::Failed;
    }
    return ExitCode::Ok;
}
