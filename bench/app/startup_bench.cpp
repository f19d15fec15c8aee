// Wall time from starting a process to its main window shown (offscreen), for the
// program and for a bare Qt main window, measured one after the other in the same run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QProcessEnvironment environment(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* d : {"home", "config", "data", "cache", "runtime", "common", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(d));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("VARNESK_COMMON_DIR"), root + QStringLiteral("/common"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("VARNESK_INSTALL_DIR"), QStringLiteral(VARNESK_BUILD_DATA_DIR));
    env.insert(QStringLiteral("VARNESK_PLUGIN_DIR"), QStringLiteral(VARNESK_BUILD_PLUGIN_DIR));
    env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("VARNESK_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void runOnce(benchmark::State& state, const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    // The program says "shown" once its window is up; its exit is not part of start-up.
    while (!p.canReadLine() && p.waitForReadyRead(30000)) {
    }
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    const bool shown = p.readLine().startsWith("shown");
    const bool ok =
        shown && p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        state.SkipWithError(qPrintable(
            QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError()))));
}

void BM_VarneskStartup(benchmark::State& state)
{
    QTemporaryDir root;
    const QProcessEnvironment env = environment(root.path());
    for (auto _ : state)
        runOnce(state, QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("--exit-when-shown")}, env);
}

void BM_BareMainWindowStartup(benchmark::State& state)
{
    QTemporaryDir root;
    const QProcessEnvironment env = environment(root.path());
    for (auto _ : state)
        runOnce(state, QStringLiteral(VARNESK_BARE_EXE), {}, env);
}

} // namespace

BENCHMARK(BM_BareMainWindowStartup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);
BENCHMARK(BM_VarneskStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
