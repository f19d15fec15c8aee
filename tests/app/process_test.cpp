#include "app/startuprules.h"
#include "isolatedfolders.h"
#include "privatebus.h"
#include "programrun.h"
#include "qtprinters.h"
#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program's own leak report is not what these tests check.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

testsupport::ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& env)
{
    return testsupport::runProgram(QStringLiteral(VARNESK_APP_EXE), arguments, env);
}

QString activationFile()
{
    return StartupRules::activationFilePath(StartupRules::dbusServicesFolder());
}

const QString kMissingServer = QStringLiteral("ERROR: The QRCommsServer component could not be found on this "
                                              "system. Please install QRCommsServer V1.2.0 or later.");

} // namespace

TEST(AppProcess, RegistrationSwitchesExactly)
{
    QProcessEnvironment env = programEnvironment();
    // Without a comms server a normal start ends at the server check: proof that it ran.
    const QString emptyPlugins = testsupport::isolatedRoot() + QStringLiteral("/no-plugins");
    QDir().mkpath(emptyPlugins);
    env.insert(QStringLiteral("VARNESK_PLUGIN_DIR"), emptyPlugins);

    for (const char* sw : {"/REGSERVER", "/regserver"}) {
        QFile::remove(activationFile());
        const testsupport::ProgramRun r = runProgram({QString::fromLatin1(sw)}, env);
        EXPECT_TRUE(r.finished) << sw;
        EXPECT_EQ(r.exitCode, 0) << sw;
        EXPECT_TRUE(QFile::exists(activationFile())) << sw;
        EXPECT_FALSE(r.errors.contains(kMissingServer)) << sw; // no start-up at all
    }
    for (const char* sw : {"/UNREGSERVER", "/unregserver"}) {
        ASSERT_TRUE(
            StartupRules::writeActivationFile(StartupRules::dbusServicesFolder(), QStringLiteral("x")));
        const testsupport::ProgramRun r = runProgram({QString::fromLatin1(sw)}, env);
        EXPECT_EQ(r.exitCode, 0) << sw;
        EXPECT_FALSE(QFile::exists(activationFile())) << sw;
    }

    QFile::remove(activationFile());
    const testsupport::ProgramRun mixed = runProgram({QStringLiteral("/RegServer")}, env);
    EXPECT_TRUE(mixed.finished);
    EXPECT_NE(mixed.exitCode, 0);
    EXPECT_TRUE(mixed.errors.contains(kMissingServer)) << mixed.errors.toStdString();
    EXPECT_FALSE(QFile::exists(activationFile()));
}

// The frame's own pictures are read as what they are and the style's title bar glyphs
// are drawn: nothing at start-up makes Qt load the image format plugins to guess a format.
TEST(AppProcess, StartsUpWithoutLoadingImagePlugins)
{
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    const testsupport::ProgramRun run = runProgram({QStringLiteral("--exit-when-shown")}, env);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("loaded library"))) << "the plugin log is on";
    for (const QString& line : run.errors.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.contains(QStringLiteral("loaded library")) &&
                     (line.contains(QStringLiteral("/imageformats/")) ||
                      line.contains(QStringLiteral("/iconengines/"))))
            << line.toStdString();
}

TEST(AppProcess, SecondInstanceIsRefusedAndTheFirstRunsOn)
{
    const QProcessEnvironment env = programEnvironment();
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("/nosplash")});
    ASSERT_TRUE(first.waitForStarted());
    const QString lock = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                         QStringLiteral("/VarneskInstance");
    // The first instance holds the lock once it is past the instance check.
    for (int i = 0; i < 600 && !QFile::exists(lock); ++i)
        first.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(lock)) << first.readAllStandardError().toStdString();
    ASSERT_EQ(first.state(), QProcess::Running);

    const testsupport::ProgramRun second = runProgram({}, env);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.errors.count(QString::fromLatin1(StartupRules::kSecondInstanceText)), 1)
        << second.errors.toStdString();

    EXPECT_FALSE(first.waitForFinished(500));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(lock));
    first.terminate();
    first.waitForFinished(10000);
}

// A double-click on a scope file while the program runs: the second start hands the file,
// named relative to its own folder, to the running program over the session bus and ends with
// 0, and the running program opens it. Without a bus the second start says why it cannot.
TEST(AppProcess, ASecondStartHandsItsFileToTheRunningProgram)
{
    QProcessEnvironment env = programEnvironment();
    testsupport::PrivateBus bus(env);
    ASSERT_TRUE(bus.ok()) << bus.errors().toStdString();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    const QString root = testsupport::isolatedRoot();
    const QString map = root + QStringLiteral("/widgets.json");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VARNESK_APP_EXE),
                {QStringLiteral("/nosplash"), QStringLiteral("--widget-map"), map});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(testsupport::waitFor([&] { return QFile::exists(map); }, 60000))
        << first.readAllStandardError().toStdString();

    const QString folder = root + QStringLiteral("/reports");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VARNESK_INSTALL_DIR") +
                                QStringLiteral("/presets/Motor speed and current.sco"),
                            folder + QStringLiteral("/handed.sco")));
    const auto secondStart = [&](const QProcessEnvironment& secondEnv) {
        QProcess second;
        second.setProcessEnvironment(secondEnv);
        second.setWorkingDirectory(folder);
        second.start(QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("handed.sco")});
        EXPECT_TRUE(second.waitForFinished(60000));
        return std::pair(second.exitCode(), QString::fromLocal8Bit(second.readAllStandardError()));
    };

    const auto [code, errors] = secondStart(env);
    EXPECT_EQ(code, 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QString::fromLatin1(StartupRules::kSecondInstanceText)))
        << errors.toStdString();
    QString shown;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            QFile::remove(map); // asks the program for a fresh map
            if (!testsupport::waitFor([&] { return QFile::exists(map); }, 10000))
                return false;
            QFile file(map);
            shown = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            return shown.contains(QStringLiteral("handed.sco"));
        },
        60000))
        << shown.toStdString();

    QProcessEnvironment noBus = env;
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    const auto [refused, why] = secondStart(noBus);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(
        why.contains(QString::fromLatin1(StartupRules::kSecondInstanceText) +
                     QStringLiteral("\nThe file cannot be handed to it: there is no D-Bus session bus.")))
        << why.toStdString();

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
}

// The real window on an X display records the simulated drives: two grabs a second
// and a half apart show the traces moved.
TEST(AppProcess, RealWindowRecordsUnderXvfb)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run is installed by scripts/bootstrap";
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString out = testsupport::isolatedRoot() + QStringLiteral("/shots");

    QProcess p;
    p.setProcessEnvironment(env);
    // xvfb-run's own screen is 640 x 480, smaller than any screen the program is used on.
    const QString screen = qEnvironmentVariable("VARNESK_XVFB_SCREEN", QStringLiteral("1366x768"));
    p.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(screen),
                   QStringLiteral(VARNESK_APP_EXE), QStringLiteral("--smoke-test"), out});
    ASSERT_TRUE(p.waitForFinished(90000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QImage first(out + QStringLiteral("/first.png"));
    const QImage second(out + QStringLiteral("/second.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(first.size(), second.size());
    // Trace pixels: saturated colours that are neither the black plot area, grey
    // furniture nor the green grid.
    auto traces = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if ((c.red() > 180 && c.green() < 90) || (c.red() > 180 && c.green() > 180 && c.blue() < 90))
                    ++n;
            }
        return n;
    };
    EXPECT_GT(traces(first), 200);
    EXPECT_GT(traces(second), 200);
    int changed = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            changed += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_GT(changed, 1000);
}
