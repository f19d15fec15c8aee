// The program as its own process on buses of the test's own: started by D-Bus activation from
// the file "/regserver" wrote, beside another owner of its name, and with no bus at all.
#include "app/startuprules.h"
#include "isolatedfolders.h"
#include "privatebus.h"
#include "programrun.h"
#include "qtprinters.h"
#include "waitfor.h"
#include "xsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using testsupport::Gdbus;
using testsupport::PrivateBus;
using testsupport::waitFor;

namespace {

const QString kService = QStringLiteral("Varnesk.AutoScope");
const QString kNameTakenText =
    QStringLiteral("Automation is off: another program owns the name Varnesk.AutoScope.");
const QString kNoBusText = QStringLiteral("Automation is off: there is no D-Bus session bus.");

// The test's own folders, a display-less platform, loopback only, and every message on
// standard error rather than in a box.
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VARNESK_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
    // The program's own leak report is not what these tests check.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

testsupport::ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& env)
{
    return testsupport::runProgram(QStringLiteral(VARNESK_APP_EXE), arguments, env);
}

bool crashed(const QString& errors)
{
    return errors.contains(QStringLiteral("AddressSanitizer")) ||
           errors.contains(QStringLiteral("runtime error"));
}

} // namespace

TEST(AutomationProcess, StartsByActivationAndEndsWhenItsLastClientLeaves)
{
    const QProcessEnvironment env = programEnvironment();
    const testsupport::ProgramRun registration = runProgram({QStringLiteral("/regserver")}, env);
    ASSERT_EQ(registration.exitCode, 0) << (registration.errors).toStdString();
    ASSERT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") +
                                  QStringLiteral("/dbus-1/services/Varnesk.AutoScope.service")));

    // The daemon reads the user's services folder of this environment, and starts the
    // program with it.
    PrivateBus bus(env);
    ASSERT_TRUE(bus.ok());
    QString proc;
    {
        QDBusConnection observer = QDBusConnection::connectToBus(bus.address(), QStringLiteral("observer"));
        ASSERT_TRUE(observer.isConnected());
        ASSERT_FALSE(observer.interface()->isServiceRegistered(kService).value());
        const auto readFree = [&] {
            return QDBusReply<short>(observer.call(QDBusMessage::createMethodCall(
                kService, QStringLiteral("/AutoScope"), kService, QStringLiteral("ReadNoFreeChannels"))));
        };

        // Started by the bus; until its first scope is open it answers as a program without one.
        const QDBusReply<void> started = observer.interface()->startService(kService);
        ASSERT_TRUE(started.isValid())
            << started.error().message().toStdString() << bus.errors().toStdString();
        const uint pid = observer.interface()->servicePid(kService).value();
        ASSERT_NE(pid, 0u);
        proc = QStringLiteral("/proc/%1").arg(pid);
        // A new scope: all eight channels free.
        EXPECT_TRUE(waitFor([&] { return readFree().value() == 8; }, 60000)) << bus.errors().toStdString();

        // A second client comes and goes.
        Gdbus gdbus(bus.address(),
                    {QStringLiteral("--dest"), kService, QStringLiteral("--object-path"),
                     QStringLiteral("/AutoScope"), QStringLiteral("--method"),
                     kService + QStringLiteral(".ReadNoFreeChannels")},
                    60);
        EXPECT_EQ(gdbus.reply(60000), QStringLiteral("(int16 8,)")) << gdbus.errors().toStdString();
        // The program stays for the first.
        const QDBusReply<short> again = readFree();
        EXPECT_TRUE(again.isValid()) << again.error().message().toStdString();
        EXPECT_TRUE(QFileInfo::exists(proc));
    }

    // The last client gone, the program ends, unasked, and cleanly.
    QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(proc); }, 60000));
    EXPECT_FALSE(crashed(bus.errors())) << (bus.errors()).toStdString();
}

TEST(AutomationProcess, ANameAlreadyOwnedLeavesAutomationOffAndTheProgramStarts)
{
    QProcessEnvironment env = programEnvironment();
    PrivateBus bus(env);
    ASSERT_TRUE(bus.ok());
    QDBusConnection holder = QDBusConnection::connectToBus(bus.address(), QStringLiteral("holder"));
    ASSERT_TRUE(holder.registerService(kService));

    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    const testsupport::ProgramRun run = runProgram({QStringLiteral("--exit-when-shown")}, env);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << (run.errors).toStdString();
    EXPECT_EQ(run.errors.count(kNameTakenText), 1) << (run.errors).toStdString();
    EXPECT_FALSE(crashed(run.errors)) << (run.errors).toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("holder"));
}

// Started on a display with no session bus, the program does not have one launched for it:
// such a daemon would stay with the display after the program has gone.
TEST(AutomationProcess, WithoutASessionBusAutomationIsOffAndNoBusIsLaunched)
{
    testsupport::XSession x;
    ASSERT_TRUE(x.ok());
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString runtime = testsupport::isolatedRoot() + QStringLiteral("/runtime-without-bus");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    const testsupport::ProgramRun run = runProgram({QStringLiteral("--exit-when-shown")}, env);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << (run.errors).toStdString();
    EXPECT_EQ(run.errors.count(kNoBusText), 1) << (run.errors).toStdString();
    EXPECT_FALSE(crashed(run.errors)) << (run.errors).toStdString();
    // A launched bus leaves its address for the display in the home folder.
    const QDir launched(qEnvironmentVariable("HOME") + QStringLiteral("/.dbus/session-bus"));
    EXPECT_TRUE(!launched.exists() || launched.isEmpty())
        << (launched.entryList().join(QLatin1Char(' '))).toStdString();
}
