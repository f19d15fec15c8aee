#include "appuserprompt.h"
#include "mainframe.h"
#include "qrlabapp.h"

#include "automation/automationserver.h"
#include "dialogs/guiwaithook.h"
#include "platform/qtuserprompt.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cstdio>
#include <memory>

namespace {

// Printed by --help; the manual page is made from this text at build time.
constexpr const char* kUsage =
    R"(Usage: varnesk [options] [FILE.sco|FILE.dat]

Varnesk is a software oscilloscope and chart recorder for industrial drives. It
opens the main window with one empty scope, or with the scope file (.sco) or
older data file (.dat) given, and records drive parameters over the simulated
drives, Modbus TCP or Modbus RTU. One instance runs per user.

Options:
  /regserver            Write the D-Bus activation file of the automation
                        service Varnesk.AutoScope, so that a client's call
                        starts the program, and exit.
  /unregserver          Remove that activation file and exit.
  -Automation           Started by D-Bus activation: no splash and no start-up
                        dialog; the program ends when its last automation
                        client has left the bus.
  /nosplash             Start without the splash screen and the start-up
                        dialog.
  -h, --help            Print this text and exit.

Test and benchmark options:
  --smoke-test FOLDER   Record a few seconds, save two screenshots into FOLDER
                        and exit.
  --exit-when-shown     Print "shown" and exit once the main window is up.
  --widget-map FILE     Write where the named widgets are and what they show
                        into FILE whenever FILE is missing.

Files:
  ~/.config/Dornwick/Varnesk.conf
                        The settings.
  ~/.local/share/Dornwick/Varnesk
                        The user folder.
)";

} // namespace

namespace {

// The menu entry's picture, drawn here from the built-in copy of its SVG: an icon made from
// the file itself would have Qt load its image plugins at every start.
QIcon WindowIcon()
{
    QSvgRenderer svg(QStringLiteral(":/varnesk/varnesk.svg"));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    // The help and the registration switches are answered before any window system is needed.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        int code = 0;
        // The activation file must name this executable wherever it was started from.
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (CQRLabApp::HandleRegistration(arguments, executable, code))
            return code;
    }

    AutomationServer::KeepToExistingBus();
    QApplication application(argc, argv);
    // The desktop entry's name ties the windows to the menu entry (Wayland's app id, and
    // startup notification).
    QGuiApplication::setDesktopFileName(QStringLiteral("varnesk"));
    QApplication::setWindowIcon(WindowIcon());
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
