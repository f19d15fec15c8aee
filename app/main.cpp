#include "appuserprompt.h"
#include "mainframe.h"
#include "qrlabapp.h"

#include "automation/automationserver.h"
#include "dialogs/guiwaithook.h"
#include "platform/qtuserprompt.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

int main(int argc, char** argv)
{
    // The registration switches are answered before any window system is needed.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        int code = 0;
        // The activation file must name this executable wherever it was started from.
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (CQRLabApp::HandleRegistration(arguments, executable, code))
            return code;
    }

    AutomationServer::KeepToExistingBus();
    QApplication application(argc, argv);
    // Tests and scripts run the program headless: every message then goes to standard
    // error and each question is answered No, so that no box waits for a click.
    std::unique_ptr<UserPrompt> prompt;
    if (qEnvironmentVariable("VARNESK_PROMPT") == QLatin1String("stderr"))
        prompt = std::make_unique<HeadlessUserPrompt>();
    else
        prompt = std::make_unique<AppUserPrompt>();
    UserPrompt::install(prompt.get());
    // Waits for a drive keep the windows painting and, when long, offer Cancel.
    GuiWaitHook waitHook;
    WaitHook::install(&waitHook);

    int result = 0;
    {
        CQRLabApp app(application.arguments().mid(1));
        if (!app.InitInstance()) {
            result = app.exitCode();
        } else {
            if (auto* qt = dynamic_cast<QtUserPrompt*>(prompt.get()))
                qt->setParent(app.mainFrame());
            waitHook.setParent(app.mainFrame());
            result = application.exec();
            if (app.exitCode() != 0)
                result = app.exitCode();
        }
    }
    WaitHook::install(nullptr);
    UserPrompt::install(nullptr);
    return result;
}
