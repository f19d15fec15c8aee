// scripts/package makes the Debian packages from a Release tree of its own, and what they
// hold runs: unpacked side by side, the tool reads a simulated drive, the program comes up,
// and the desktop files pass the desktop's own checks. The dependencies are dpkg-shlibdeps's.
#include "desktopchecks.h"
#include "isolatedfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using desktopchecks::ProcessRun;
using desktopchecks::run;

namespace {

QString debField(const QString& info, const QString& field)
{
    const QRegularExpression line(QStringLiteral("^ ") + field + QStringLiteral(": (.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1);
}

} // namespace

TEST(Package, DebianPackagesInstallWhatRunsWithComputedDependencies)
{
    // The Release tree stays in the test tree, so that a second run builds only what changed.
    QProcessEnvironment env = desktopchecks::withoutFolderVariables();
    env.insert(QStringLiteral("VARNESK_PACKAGE_BUILD"), QStringLiteral(VARNESK_PACKAGE_TREE));
    if (!env.contains(QStringLiteral("CMAKE_CXX_COMPILER_LAUNCHER")) &&
        !QString(VARNESK_CXX_LAUNCHER).isEmpty())
        env.insert(QStringLiteral("CMAKE_CXX_COMPILER_LAUNCHER"), QStringLiteral(VARNESK_CXX_LAUNCHER));
    const ProcessRun made = run(QStringLiteral("bash"),
                                {QStringLiteral(VARNESK_SOURCE_DIR "/scripts/package")}, env, 60 * 60 * 1000);
    ASSERT_TRUE(made.finished);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString() << made.out.right(3000).toStdString();

    const ProcessRun arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, env);
    const QString version = QStringLiteral(VARNESK_VERSION);
    const QString suffix =
        QLatin1Char('_') + version + QLatin1Char('_') + arch.out.trimmed() + QStringLiteral(".deb");
    const QStringList debs = made.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(debs.size(), 3) << made.out.toStdString();
    // The program's package is named first, as the script promises.
    EXPECT_EQ(QFileInfo(debs[0]).fileName(), QStringLiteral("varnesk") + suffix);
    QStringList names;
    for (const QString& deb : debs)
        names << QFileInfo(deb).fileName();
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("libvelquist-dev") + suffix,
                           QStringLiteral("libvelquist1") + suffix, QStringLiteral("varnesk") + suffix}));

    // Each package on its own: what it holds, its control files and its dependencies.
    const QString root = testsupport::isolatedRoot() + QStringLiteral("/unpacked");
    QMap<QString, QString> info;
    for (const QString& deb : debs) {
        const QString package = QFileInfo(deb).fileName().section(QLatin1Char('_'), 0, 0);
        const ProcessRun shown = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb}, env);
        ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        info[package] = shown.out;
        // The desktop, MIME, icon and manual page databases are Debian's triggers' work: the
        // program's packages have no maintainer scripts, the library's call ldconfig alone.
        for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
            const ProcessRun body =
                run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb, QLatin1String(script)}, env);
            if (package != QLatin1String("libvelquist1") || body.exitCode != 0) {
                EXPECT_NE(body.exitCode, 0) << package.toStdString() << " has a " << script;
                continue;
            }
            const QRegularExpression shellOnly(
                QStringLiteral("^(#!/bin/sh|set -e|if \\[ .* \\]; then|fi|)$"));
            for (const QString& line : body.out.split(QLatin1Char('\n')))
                EXPECT_TRUE(line.trimmed() == QLatin1String("ldconfig") ||
                            shellOnly.match(line.trimmed()).hasMatch())
                    << script << ": " << line.toStdString();
        }
        const QString own = root + QStringLiteral("/") + package;
        ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(root + QStringLiteral("/all")));
        ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, own}, env).exitCode, 0);
        ASSERT_EQ(
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root + QStringLiteral("/all")}, env)
                .exitCode,
            0);
    }

    // Qt's and the C library's packages come from dpkg-shlibdeps, with the versions it
    // computes; the one named dependency is the library package of the same build.
    const QString depends = debField(info.value(QStringLiteral("varnesk")), QStringLiteral("Depends"));
    for (const char* computed : {"libc6 \\(>= ", "libqt6core6 \\(>= 6", "libqt6widgets6 \\(>= 6",
                                 "libqt6dbus6 \\(>= 6", "libqt6serialbus6 \\(>= 6", "libqt6svg6 \\(>= 6"})
        EXPECT_TRUE(depends.contains(QRegularExpression(QLatin1String(computed)))) << depends.toStdString();
    EXPECT_TRUE(depends.contains(QStringLiteral("libvelquist1 (= ") + version + QLatin1Char(')')))
        << depends.toStdString();
    const QString libraryDepends =
        debField(info.value(QStringLiteral("libvelquist1")), QStringLiteral("Depends"));
    EXPECT_TRUE(libraryDepends.contains(QRegularExpression(QStringLiteral("libqt6widgets6 \\(>= 6"))))
        << libraryDepends.toStdString();
    EXPECT_FALSE(libraryDepends.contains(QStringLiteral("varnesk")));
    EXPECT_TRUE(info.value(QStringLiteral("libvelquist1")).contains(QStringLiteral(" shlibs")));
    const QString devDepends =
        debField(info.value(QStringLiteral("libvelquist-dev")), QStringLiteral("Depends"));
    EXPECT_TRUE(devDepends.contains(QStringLiteral("libvelquist1 (= ") + version + QLatin1Char(')')))
        << devDepends.toStdString();

    const QString lib = QStringLiteral("/usr/" VARNESK_LIB_RELDIR);
    for (const auto& [package, file, present] : QList<std::tuple<QString, QString, bool>>{
             {QStringLiteral("varnesk"), QStringLiteral("/usr/bin/varnesk"), true},
             {QStringLiteral("varnesk"), QStringLiteral("/usr/share/dbus-1/interfaces/Varnesk.AutoScope.xml"),
              true},
             {QStringLiteral("varnesk"), QStringLiteral("/usr/share/man/man1/varnesk-tool.1.gz"), true},
             {QStringLiteral("varnesk"), lib + QStringLiteral("/libvelquist.so.1"), false},
             {QStringLiteral("varnesk"), QStringLiteral("/usr/include"), false},
             {QStringLiteral("libvelquist1"), lib + QStringLiteral("/libvelquist.so.1"), true},
             {QStringLiteral("libvelquist1"), lib + QStringLiteral("/libvelquist.so"), false},
             {QStringLiteral("libvelquist1"), QStringLiteral("/usr/include"), false},
             {QStringLiteral("libvelquist-dev"), QStringLiteral("/usr/include/velquist/dectext.h"), true},
             {QStringLiteral("libvelquist-dev"), lib + QStringLiteral("/libvelquist.so"), true},
             {QStringLiteral("libvelquist-dev"), lib + QStringLiteral("/cmake/Velquist/VelquistConfig.cmake"),
              true},
             {QStringLiteral("libvelquist-dev"), QStringLiteral("/usr/bin"), false}})
        // A link to another package's file dangles in a tree of its own package alone.
        EXPECT_EQ(QFileInfo(root + QLatin1Char('/') + package + file).isSymLink() ||
                      QFileInfo::exists(root + QLatin1Char('/') + package + file),
                  present)
            << package.toStdString() << file.toStdString();

    // Unpacked together, the packages are a prefix that runs as it is.
    const QString usr = root + QStringLiteral("/all/usr");
    const ProcessRun read =
        run(usr + QStringLiteral("/bin/varnesk-tool"), {QStringLiteral("read"), QStringLiteral("10.1")}, env);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("1\n")) << read.err.toStdString();
    const ProcessRun shown =
        run(usr + QStringLiteral("/bin/varnesk"), {QStringLiteral("--exit-when-shown")}, env);
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, QStringLiteral("shown\n")) << shown.err.toStdString();
    desktopchecks::expectProgramHelp(usr + QStringLiteral("/bin"), env);

    const QString share = usr + QStringLiteral("/share");
    desktopchecks::expectDesktopEntry(share, usr + QStringLiteral("/bin"));
    desktopchecks::expectIcons(share);
    desktopchecks::expectMimeTypes(
        share, share + QStringLiteral("/dornwick/varnesk/presets/Motor speed and current.sco"));
    desktopchecks::expectManPages(share);
}
