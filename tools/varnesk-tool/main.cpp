// varnesk-tool: the program's drive communications without its windows, one
// subcommand per task.
#include "commands.h"
#include "session.h"

#include "platform/userprompt.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnesk-tool"));
    // The comms link's messages go to standard error; questions are answered No.
    HeadlessUserPrompt prompt;
    UserPrompt::install(&prompt);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        PrintError(HelpText());
        return ExitCode::Usage;
    }
    const QString& name = args.front();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        PrintLine(HelpText());
        return ExitCode::Ok;
    }
    const ToolCommand* command = FindCommand(name);
    if (!command)
        return UsageError(QStringLiteral("Unknown command %1.").arg(name));
    const int code = command->run(args.mid(1));
    UserPrompt::install(nullptr);
    return code;
}
