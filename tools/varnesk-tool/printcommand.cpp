// print: a scope file's two-page printout written to a PDF file, as the program prints it.
#include "arguments.h"
#include "commands.h"
#include "outputcommands.h"
#include "session.h"

#include "output/printscope.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

int RunPrint(const QStringList& argList)
{
    Arguments args(argList, {QStringLiteral("mode")});
    if (args.helpRequested()) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    if (!args.ok())
        return UsageError(args.error());
    if (args.positional().size() != 2)
        return UsageError(QStringLiteral(
            "print takes a scope file and a PDF file to write, e.g. print motor.sco motor.pdf."));
    const QString mode = args.value(QStringLiteral("mode"), QStringLiteral("colour"));
    PrintSettings settings = PrintSettings::Read();
    if (mode == QLatin1String("colour") || mode == QLatin1String("color"))
        settings.printMode = 1;
    else if (mode == QLatin1String("line"))
        settings.printMode = 0;
    else
        return UsageError(QStringLiteral("--mode takes colour or line, not %1.").arg(mode));

    const QString path = args.positional()[0];
    const QString out = args.positional()[1];
    LoadedScope scope;
    if (!scope.load(path))
        return ExitCode::Failed;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    printer.setColorMode(QPrinter::Color);
    // The page holds a 7.5 inch graph between half-inch margins: Letter's width exactly.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setDocName(QFileInfo(path).fileName());
    // The title the scope window shows: the file's name.
    if (!PrintScope(printer, scope.view(), QFileInfo(path).fileName(), settings)) {
        PrintError(QStringLiteral("Cannot write %1.").arg(out));
        return ExitCode::Failed;
    }
    return ExitCode::Ok;
}
