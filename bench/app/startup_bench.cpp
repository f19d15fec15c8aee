// Wall time from starting a process to its main window shown (offscreen), for the
// program and for a bare Qt main window, started in turns in the same run. A third
// figure, the bare window with a one-menu menu bar, shows what the first text costs:
// the empty window never starts the font system, which any window with words must.
#include "isolatedprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

QProcessEnvironment environment(const QString& root)
{
    QProcessEnvironment env = IsolatedProgramEnvironment(root, QStringLiteral(VARNESK_BUILD_DATA_DIR),
                                                         QStringLiteral(VARNESK_BUILD_PLUGIN_DIR));
    env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Seconds from starting `program` to its "shown" line; negative when it failed.
double runOnce(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               QString& error)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    // The program says "shown" once its window is up; its exit is not part of start-up.
    while (!p.canReadLine() && p.waitForReadyRead(30000)) {
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const bool shown = p.readLine().startsWith("shown");
    const bool ok =
        shown && p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        return seconds;
    error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The programs start in turns, so that all meet the same load on a shared machine; the
// medians of each are compared.
void BM_StartupToShown(benchmark::State& state)
{
    QTemporaryDir root;
    const QProcessEnvironment env = environment(root.path());
    std::vector<double> bare, withMenu, varnesk;
    for (auto _ : state) {
        QString error;
        const double b = runOnce(QStringLiteral(VARNESK_BARE_EXE), {}, env, error);
        const double m = runOnce(QStringLiteral(VARNESK_BARE_EXE), {QStringLiteral("--menu")}, env, error);
        const double v =
            runOnce(QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("--exit-when-shown")}, env, error);
        if (b < 0 || m < 0 || v < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        bare.push_back(b);
        withMenu.push_back(m);
        varnesk.push_back(v);
        state.SetIterationTime(v);
    }
    const double b = Median(bare), m = Median(withMenu), v = Median(varnesk);
    state.counters["bare_ms"] = b * 1e3;
    state.counters["bare_menu_ms"] = m * 1e3;
    state.counters["varnesk_ms"] = v * 1e3;
    state.counters["ratio"] = v / b;
    state.counters["ratio_to_menu"] = v / m;
}

} // namespace

BENCHMARK(BM_StartupToShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
