// Sample slots a recording loses, counted as a user sees them: the built tool records
// twelve channels of the simulated drives from a cold start (plugin, transport and
// parameter database loaded as at every start) and says how many slots each channel
// dropped. Each case is measured beside the number of slots it asked for, and the 1 ms
// recording beside the same recording at 10 ms and a recording of the first second alone
// (what a start costs), in the same run. The channels are on one
// node, or spread over four (each node has an I/O thread of its own, and the nodes start
// together); the same recordings over Modbus TCP read drive simulators on loopback
// addresses.
//
// VARNESK_BENCH_TREE names another build tree whose tool, simulator, plugins and data are
// used (the sanitizer tree, say), so its builds are measured by this same program.
#include "isolatedprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include <benchmark/benchmark.h>

namespace {

constexpr int kChannels = 12;
constexpr int kSeconds = 10;

QString tree()
{
    return qEnvironmentVariable("VARNESK_BENCH_TREE", QStringLiteral(VARNESK_BENCH_BUILD_DIR));
}

QProcessEnvironment environment(const QString& root)
{
    QProcessEnvironment env =
        IsolatedProgramEnvironment(root, tree() + QStringLiteral("/share/dornwick/varnesk"),
                                   tree() + QStringLiteral("/lib/varnesk/plugins"));
    // Leaks are not what is measured, and their report would hold up the end of each run.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// The slots a recording at 1 ms would lose to the wake-ups alone: a thread per node, at the
// comms lanes' scheduling, waits for each 1 ms slot for the recording's time and counts the
// slots that passed before it woke, each costing every channel of its node. No reading, no
// posting: what is left is what the machine's timers and scheduler give.
qint64 BareWakeupSlotsLost(int nodes)
{
    std::atomic<qint64> lost{0};
    std::vector<std::thread> lanes;
    for (int n = 0; n < nodes; ++n) {
        lanes.emplace_back([&lost, nodes] {
#ifdef __linux__
            sched_param param{};
            param.sched_priority = sched_get_priority_min(SCHED_RR);
            pthread_setschedparam(pthread_self(), SCHED_RR, &param);
#endif
            std::mutex m;
            std::condition_variable never;
            std::unique_lock<std::mutex> lock(m);
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            qint64 slot = 1;
            const qint64 lastSlot = qint64(kSeconds) * 1000;
            while (slot <= lastSlot) {
                never.wait_until(lock, start + std::chrono::milliseconds(slot));
                const qint64 now =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                // Slots after this one that passed while waking are lost, as the lanes count them.
                lost += std::max<qint64>(0, std::min(now, lastSlot) - slot) * (kChannels / nodes);
                slot = std::max(slot, now) + 1;
            }
        });
    }
    for (std::thread& t : lanes)
        t.join();
    return lost;
}

// The drive simulator program on a loopback address, for the Modbus TCP cases.
class DriveSim
{
public:
    bool start(const QString& host, const QProcessEnvironment& env)
    {
        QTcpServer probe; // a free port on that address
        if (!probe.listen(QHostAddress(host), 0))
            return false;
        port = probe.serverPort();
        probe.close();
        m_process.setProcessEnvironment(env);
        m_process.start(tree() + QStringLiteral("/bin/varnesk-drivesim"),
                        {QStringLiteral("--tcp"), QStringLiteral("%1:%2").arg(host).arg(port)});
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return m_process.readLine().startsWith("listening");
    }
    ~DriveSim()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    int port = 0;

private:
    QProcess m_process;
};

struct Recording
{
    double dropped = 0;    // slots the channels lost, all channels together
    double droppedMax = 0; // the most one channel lost
    double samples = 0;    // what the channels hold at the end, hold points included
    QString error;
};

// Twelve channels (eight analog, four status bits) spread over `nodes` for `seconds` at
// `periodMs`.
Recording record(int periodMs, int seconds, const QStringList& nodes, const QStringList& comms,
                 const QProcessEnvironment& env)
{
    QStringList args{QStringLiteral("record"), QStringLiteral("--sample-rate"), QString::number(periodMs),
                     QStringLiteral("--stop"), QStringLiteral("after:%1").arg(seconds)};
    const char* analog[] = {"3.1", "3.2", "4.1", "4.2", "5.1", "5.2", "5.3", "5.5"};
    for (int i = 0; i < 8; ++i)
        args << QStringLiteral("--channel")
             << QStringLiteral("%1=%2:%3").arg(i + 1).arg(nodes[i % nodes.size()], analog[i]);
    for (int i = 0; i < 4; ++i)
        args << QStringLiteral("--digital")
             << QStringLiteral("%1=%2:10.40.%3").arg(i + 1).arg(nodes[(8 + i) % nodes.size()]).arg(i + 1);
    args << comms;

    Recording r;
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(tree() + QStringLiteral("/bin/varnesk-tool"), args);
    if (!tool.waitForFinished(10 * 60 * 1000) || tool.exitStatus() != QProcess::NormalExit) {
        r.error = QStringLiteral("the tool did not finish");
        return r;
    }
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    static const QRegularExpression dropped(QStringLiteral("node \\S+: (\\d+) sample slots dropped\\.$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression held(QStringLiteral(": (\\d+) samples$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = dropped.globalMatch(err); it.hasNext();) {
        const double n = it.next().captured(1).toDouble();
        r.dropped += n;
        r.droppedMax = std::max(r.droppedMax, n);
    }
    int channels = 0;
    for (auto it = held.globalMatch(out); it.hasNext(); ++channels)
        r.samples += it.next().captured(1).toDouble();
    if (tool.exitCode() != 0 || channels != kChannels)
        r.error = QStringLiteral("the recording failed: %1").arg(err.left(300));
    return r;
}

// The 1 ms recording and the same recording at 10 ms in turns, so both meet the same load.
void BM_RecordTwelveChannels(benchmark::State& state)
{
    const bool tcp = state.range(0) != 0;
    const int nodeCount = static_cast<int>(state.range(1));
    QTemporaryDir root;
    const QProcessEnvironment env = environment(root.path());
    std::vector<std::unique_ptr<DriveSim>> sims;
    QStringList nodes;
    for (int i = 0; i < nodeCount; ++i) {
        if (!tcp) {
            nodes << QString::number(i + 1);
            continue;
        }
        // Each simulator on a port of its own, named in the node address.
        const QString host = QStringLiteral("127.0.0.%1").arg(i + 2);
        sims.push_back(std::make_unique<DriveSim>());
        if (!sims.back()->start(host, env)) {
            state.SkipWithError("a drive simulator did not start");
            return;
        }
        nodes << QStringLiteral("(%1:%2)").arg(host).arg(sims.back()->port);
    }
    const QStringList comms =
        tcp ? QStringList{QStringLiteral("--protocol"), QStringLiteral("tcp")} : QStringList{};
    Recording fast, slow, start;
    qint64 bare = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Recording f = record(1, kSeconds, nodes, comms, env);
        const Recording s = record(10, kSeconds, nodes, comms, env);
        // What a start costs: the first second alone, at 10 ms as the program records by default.
        const Recording first = record(10, 1, nodes, comms, env);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        for (const Recording* r : {&f, &s, &first}) {
            if (!r->error.isEmpty()) {
                state.SkipWithError(qPrintable(r->error));
                return;
            }
        }
        // The same 1 ms slots for the same time, with nothing but the wake-ups of the lanes.
        bare += BareWakeupSlotsLost(int(nodes.size()));
        start.dropped += first.dropped;
        fast.dropped += f.dropped;
        fast.droppedMax = std::max(fast.droppedMax, f.droppedMax);
        fast.samples += f.samples;
        slow.dropped += s.dropped;
        slow.droppedMax = std::max(slow.droppedMax, s.droppedMax);
        slow.samples += s.samples;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["slots_1ms"] = kChannels * kSeconds * 1000.0;
    state.counters["dropped_1ms"] = fast.dropped / runs;
    state.counters["dropped_1ms_max_channel"] = fast.droppedMax;
    state.counters["samples_1ms"] = fast.samples / runs;
    state.counters["slots_10ms"] = kChannels * kSeconds * 100.0;
    state.counters["dropped_10ms"] = slow.dropped / runs;
    state.counters["dropped_10ms_max_channel"] = slow.droppedMax;
    state.counters["samples_10ms"] = slow.samples / runs;
    state.counters["dropped_1ms_bare_wakeups"] = double(bare) / runs;
    state.counters["slots_first_s_10ms"] = kChannels * 100.0;
    state.counters["dropped_first_s_10ms"] = start.dropped / runs;
}

} // namespace

BENCHMARK(BM_RecordTwelveChannels)
    ->ArgNames({"modbus_tcp", "nodes"})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
