// varnesk-tool: the program's drive communications without its windows, one
// subcommand per task.
#include "commands.h"
#include "outputmodule.h"
#include "session.h"

#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// Runs print or image in the output module, found in the library folder of the prefix the
// executable belongs to (the build tree and an install have the same shape). No
// QCoreApplication exists yet: the module makes the QApplication.
int RunOutputCommand(int argc, char** argv)
{
    // Without an application object, the kernel still knows the executable.
    const QString module = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                           QStringLiteral("/" VARNESK_BIN_TO_LIBDIR "/varnesk/") +
                           QLatin1String(kOutputModuleName);
    void* handle = ::dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        handle ? reinterpret_cast<OutputModuleMain>(::dlsym(handle, kOutputModuleEntry)) : nullptr;
    if (!entry) {
        PrintError(QStringLiteral("The %1 command needs %2, which cannot be loaded: %3")
                       .arg(QString::fromLocal8Bit(argv[1]), module, QString::fromLocal8Bit(::dlerror())));
        return ExitCode::Failed;
    }
    // The module stays loaded: Qt's widgets clean up at exit.
    return entry(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && IsOutputCommand(argv[1]))
        return RunOutputCommand(argc, argv);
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
