// The program and the tool find their plugins, language libraries and install folder
// beside their own executable, in the build tree and after `cmake --install` to any
// prefix. VARNESK_PLUGIN_DIR and VARNESK_INSTALL_DIR are taken out of each child's
// environment only; this process keeps them.
#include "desktopchecks.h"
#include "isolatedfolders.h"
#include "qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using desktopchecks::ProcessRun;
using desktopchecks::withoutFolderVariables;

ProcessRun run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    return desktopchecks::run(program, arguments, withoutFolderVariables(), timeoutMs);
}

// The tool reads a parameter of a simulated drive (comms server plugin, parameter
// database) and the program comes up to its shown main window.
void expectRunsOnItsOwn(const QString& binDir)
{
    const ProcessRun read =
        run(binDir + QStringLiteral("/varnesk-tool"), {QStringLiteral("read"), QStringLiteral("5.1")});
    EXPECT_TRUE(read.finished);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d\\n$")).match(read.out).hasMatch())
        << read.out.toStdString();

    // print finds the tool's output module beside its prefix and draws without a display.
    const QString preset = QDir::cleanPath(binDir + QStringLiteral("/../" VARNESK_DATA_RELDIR) +
                                           QStringLiteral("/presets/Motor speed and current.sco"));
    const QString pdf = testsupport::isolatedRoot() + QStringLiteral("/preset.pdf");
    QFile::remove(pdf);
    const ProcessRun print =
        run(binDir + QStringLiteral("/varnesk-tool"), {QStringLiteral("print"), preset, pdf});
    EXPECT_EQ(print.exitCode, 0) << print.err.toStdString();
    QFile printed(pdf);
    EXPECT_TRUE(printed.open(QIODevice::ReadOnly) && printed.read(5) == "%PDF-") << pdf.toStdString();

    const ProcessRun shown = run(binDir + QStringLiteral("/varnesk"), {QStringLiteral("--exit-when-shown")});
    EXPECT_TRUE(shown.finished);
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, QStringLiteral("shown\n")) << shown.err.toStdString();

    desktopchecks::expectProgramHelp(binDir, withoutFolderVariables());
}

QString languageUserFolder(const QString& language)
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Dornwick/Varnesk/") + language;
}

} // namespace

TEST(Install, BuildTreeRunsWithoutFolderVariables)
{
    expectRunsOnItsOwn(QStringLiteral(VARNESK_BUILD_BIN_DIR));
}

TEST(Install, InstalledPrefixHasWhatTheProgramNeedsAndRunsWithoutFolderVariables)
{
    const QString prefix = testsupport::isolatedRoot() + QStringLiteral("/prefix");
    const ProcessRun install = run(
        QStringLiteral(VARNESK_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(VARNESK_BUILD_TREE), QStringLiteral("--prefix"), prefix},
        300000);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString() << install.out.toStdString();

    const QString bin = prefix + QStringLiteral("/" VARNESK_BIN_RELDIR);
    const QString data = prefix + QStringLiteral("/" VARNESK_DATA_RELDIR);
    const QString plugins = prefix + QStringLiteral("/" VARNESK_PLUGIN_RELDIR);
    const QString languages = prefix + QStringLiteral("/" VARNESK_LANGUAGE_RELDIR);
    for (const QString& file :
         {bin + "/varnesk", bin + "/varnesk-tool", bin + "/varnesk-drivesim",
          plugins + "/libvarnesk_commsserver.so", plugins + "/libvarnesk_modbus.so",
          plugins + "/libvelquist.so.1", languages + "/libvarnesk_lang_german.so",
          prefix + "/" VARNESK_LIB_RELDIR "/varnesk/varnesk-tool-output.so", data + "/Splash.bmp",
          data + "/PaneIcons.bmp", prefix + "/share/dbus-1/interfaces/Varnesk.AutoScope.xml"})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    for (const QString& folder : {data + "/paramdb/English", data + "/help/english"})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // Nothing of the build tree's own leaks into the install folder.
    EXPECT_FALSE(QFileInfo::exists(data + "/CMakeLists.txt"));

    expectRunsOnItsOwn(bin);

    // The menu entry, icon, file types and manual pages, checked against a shipped preset.
    const QString share = prefix + QStringLiteral("/" VARNESK_DATAROOT_RELDIR);
    desktopchecks::expectDesktopEntry(share, bin);
    desktopchecks::expectIcons(share);
    desktopchecks::expectMimeTypes(share, data + QStringLiteral("/presets/Motor speed and current.sco"));
    desktopchecks::expectManPages(share);
    // Velquist's headers come with it (libvelquist-dev in the packages).
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/include/velquist/dectext.h")));

    // A language library put into the installed install folder is the one the program picks.
    ASSERT_TRUE(QFile::copy(languages + "/libvarnesk_lang_german.so", data + "/german.so"));
    EXPECT_FALSE(QFileInfo::exists(languageUserFolder(QStringLiteral("German"))));
    const ProcessRun german = run(bin + QStringLiteral("/varnesk"), {QStringLiteral("--exit-when-shown")});
    EXPECT_EQ(german.exitCode, 0) << german.err.toStdString();
    EXPECT_TRUE(QFileInfo(languageUserFolder(QStringLiteral("German"))).isDir());
}

// scripts/run itself, on a fresh build folder, with `cmake` standing in for the build only:
// the configure is real, the build lists the commands it would run, and the
// program it starts records its environment.
TEST(RunScript, BuildsOnlyWhatRunningNeedsAndStartsWithoutFolderVariables)
{
    const QString root = testsupport::isolatedRoot() + QStringLiteral("/run");
    const QString stubs = root + QStringLiteral("/stubs");
    const QString build = root + QStringLiteral("/build");
    ASSERT_TRUE(QDir().mkpath(stubs));
    QFile cmake(stubs + QStringLiteral("/cmake"));
    ASSERT_TRUE(cmake.open(QIODevice::WriteOnly));
    cmake.write(
        QStringLiteral("#!/bin/sh\n"
                       "if [ \"$1\" = --build ]; then\n"
                       "  '%1' -C \"$2\" -t commands > \"$2/would-build.txt\" || exit 1\n"
                       "  mkdir -p \"$2/bin\"\n"
                       "  printf '#!/bin/sh\\nenv > \"%s/program-env.txt\"\\n' \"$2\" > \"$2/bin/varnesk\"\n"
                       "  chmod +x \"$2/bin/varnesk\"\n"
                       "  exit 0\n"
                       "fi\n"
                       "exec '%2' \"$@\"\n")
            .arg(QStringLiteral(VARNESK_MAKE_PROGRAM), QStringLiteral(VARNESK_CMAKE_COMMAND))
            .toLocal8Bit());
    cmake.close();
    ASSERT_TRUE(cmake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess p;
    QProcessEnvironment env = withoutFolderVariables();
    env.insert(QStringLiteral("VARNESK_BUILD"), build);
    env.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(VARNESK_SOURCE_DIR "/scripts/run")});
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    QFile plan(build + QStringLiteral("/would-build.txt"));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    const QString steps = QString::fromLocal8Bit(plan.readAll());
    for (const char* needed :
         {"-o bin/varnesk", "-o bin/varnesk-tool", "-o bin/varnesk-drivesim", "/libvarnesk_commsserver\\.so",
          "/libvarnesk_modbus\\.so", "/varnesk-tool-output\\.so", "/libvarnesk_lang_german\\.so",
          "/libvelquist\\.so\\.1\\.0\\.0", "/share/dornwick/varnesk/Splash\\.bmp"})
        EXPECT_TRUE(steps.contains(QRegularExpression(QLatin1String(needed) + QStringLiteral("(\\s|$)"),
                                                      QRegularExpression::MultilineOption)))
            << needed;
    // Nothing of the benchmarks, the tests or the fuzz targets: no object or program of theirs.
    const QRegularExpression notNeeded(
        QStringLiteral("\\s-o (bench|tests|fuzz)/|\\s-o bin/\\S*(bench|test|fuzz)"));
    for (const QString& step : steps.split(QLatin1Char('\n')))
        EXPECT_FALSE(step.contains(notNeeded)) << step.toStdString();

    QFile programEnv(build + QStringLiteral("/program-env.txt"));
    ASSERT_TRUE(programEnv.open(QIODevice::ReadOnly));
    const QString started = QString::fromLocal8Bit(programEnv.readAll());
    EXPECT_FALSE(started.contains(QStringLiteral("VARNESK_PLUGIN_DIR=")));
    EXPECT_FALSE(started.contains(QStringLiteral("VARNESK_INSTALL_DIR=")));
}
