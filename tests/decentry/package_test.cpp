// Another project builds against the installed Velquist package and runs: the headers,
// the library and find_package(Velquist) with its Velquist::velquist target.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProcessRun
{
    int exitCode = -1;
    QString output; // standard output
    QString log;    // both channels, for the failure message
};

ProcessRun run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    ProcessRun r;
    if (p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    else
        p.kill();
    p.waitForFinished();
    r.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.log = r.output + QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

TEST(VelquistPackage, AnOutsideProjectBuildsAgainstTheInstalledPackage)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString prefix = work.filePath(QStringLiteral("prefix"));
    const QString build = work.filePath(QStringLiteral("build"));
    const QString cmake = QStringLiteral(VARNESK_CMAKE_COMMAND);

    // The library, then what building against it needs, as the two Debian packages hold them.
    for (const char* component : {"velquist", "velquist-dev"}) {
        const ProcessRun install =
            run(cmake, {"--install", VARNESK_BUILD_TREE, "--prefix", prefix, "--component", component});
        ASSERT_EQ(install.exitCode, 0) << install.log.toStdString();
        const bool headers = QFileInfo::exists(prefix + QStringLiteral("/include/velquist/dectext.h"));
        EXPECT_EQ(headers, QByteArray(component) == "velquist-dev") << component;
    }
    // Only the library's own files: the program's files belong to another component.
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin")));

    const ProcessRun configure = run(
        cmake, {"-S", VELQUIST_OUTSIDE_SOURCE, "-B", build, "-G", VARNESK_GENERATOR,
                "-DCMAKE_MAKE_PROGRAM=" VARNESK_MAKE_PROGRAM, "-DCMAKE_CXX_COMPILER=" VARNESK_CXX_COMPILER,
                "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_CXX_FLAGS=" VELQUIST_OUTSIDE_FLAGS,
                "-DCMAKE_EXE_LINKER_FLAGS=" VELQUIST_OUTSIDE_FLAGS});
    ASSERT_EQ(configure.exitCode, 0) << configure.log.toStdString();
    const ProcessRun compile = run(cmake, {"--build", build});
    ASSERT_EQ(compile.exitCode, 0) << compile.log.toStdString();

    // The program finds the library through the path the package put into it.
    const ProcessRun user = run(build + QStringLiteral("/velquist-user"), {});
    EXPECT_EQ(user.exitCode, 0) << user.log.toStdString();
    EXPECT_EQ(user.output.trimmed(), QStringLiteral("12.345 12345 2")) << user.log.toStdString();
}
