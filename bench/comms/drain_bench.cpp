// Cost per sample of draining the comms loop queue through CComms::NextLoopSample, as
// the recording view does on each data message, beside the server's own GetLoopSample
// called directly: once on a fake server with a plain queue (the link's own overhead)
// and once on the real server core fed by its simulated drives.
#include "comms/comms.h"

#include "components/commsserver/localcommsserver.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <thread>

namespace {

// A server whose loop queue is a plain deque filled by the benchmark.
class QueueServer final : public ICommsServer
{
public:
    struct Entry
    {
        QString address;
        ObjectRecord record;
    };
    std::deque<Entry> queue;

    void fill(std::size_t n)
    {
        ObjectRecord r;
        r.objectType = 1;
        r.menu = 5;
        r.decimals = 2;
        const QString address = QStringLiteral("1");
        for (std::size_t i = 0; i < n; ++i) {
            r.parameter = static_cast<std::int32_t>(1 + i % 12);
            r.rawValue = static_cast<std::int32_t>(i);
            r.floatValue = static_cast<double>(i);
            queue.push_back({address, r});
        }
    }

    std::int32_t GetLoopSample(std::int32_t, std::int32_t&, QString& address, ObjectRecord& record) override
    {
        if (queue.empty())
            return -101;
        address = queue.front().address;
        record = queue.front().record;
        queue.pop_front();
        return 0;
    }

    std::int32_t RegisterUser(std::int32_t, std::int32_t, std::int32_t, const QString&) override { return 1; }
    std::int32_t DeleteUser(std::int32_t) override { return 0; }
    std::int32_t GetServerVersion() override { return 0x10300; }
    std::int32_t GetNamedSettings(const QString&, CommsSettingsRecord&) override { return 0; }
    std::int32_t SetSettings(const CommsSettingsRecord&) override { return 0; }
    std::int32_t GetSettings(CommsSettingsRecord&) override { return 0; }
    std::int32_t QueueRead(std::int32_t, const QString&, const ObjectRecord&) override { return 0; }
    std::int32_t QueueWrite(std::int32_t, const QString&, const ObjectRecord&) override { return 0; }
    std::int32_t RegisterNotifyUser(std::int32_t, QObject*, std::int32_t, const QString&) override
    {
        return 1;
    }
    std::int32_t AddToLoop(std::int32_t, std::int32_t, const QString&, const ObjectRecord&,
                           std::int32_t) override
    {
        return 0;
    }
    std::int32_t RemoveFromLoop(std::int32_t, std::int32_t, const QString&, const ObjectRecord&) override
    {
        return 0;
    }
    bool PollReply(std::int32_t, std::int32_t& kind, std::int32_t& status) override
    {
        kind = 17;
        status = 1;
        return true;
    }
    std::int32_t SetNamedSettings(const QString&, const CommsSettingsRecord&) override { return 0; }
    void GetReplyRecord(std::int32_t, ObjectRecord&) override {}
};

constexpr std::size_t kSamples = 12000;

void SetPerSample(benchmark::State& state, std::int64_t drained)
{
    state.SetItemsProcessed(drained);
    // Seconds of CPU time per (1e-9 x sample), i.e. nanoseconds per sample.
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(drained) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FakeServer_GetLoopSampleDirect(benchmark::State& state)
{
    QueueServer server;
    std::int64_t drained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server.fill(kSamples);
        state.ResumeTiming();
        QString address;
        ObjectRecord record;
        std::int32_t ignored = 0;
        while (server.GetLoopSample(1, ignored, address, record) == 0)
            ++drained;
        benchmark::DoNotOptimize(record);
    }
    SetPerSample(state, drained);
}
BENCHMARK(BM_FakeServer_GetLoopSampleDirect)->Unit(benchmark::kMicrosecond);

void BM_FakeServer_NextLoopSample(benchmark::State& state)
{
    QueueServer server;
    CComms comms(&server);
    comms.OpenForRequests();
    std::int64_t drained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server.fill(kSamples);
        state.ResumeTiming();
        QString address;
        ObjectRecord record;
        while (comms.NextLoopSample(address, record) == 0)
            ++drained;
        benchmark::DoNotOptimize(record);
    }
    SetPerSample(state, drained);
}
BENCHMARK(BM_FakeServer_NextLoopSample)->Unit(benchmark::kMicrosecond);

// The real server core on a manual clock: 12 objects at 1 ms, the clock moved on by one
// second, so the loop thread queues about 12000 samples before each drain.
class RealServerFixture
{
public:
    RealServerFixture() : server(clock) {}

    // Puts the 12 objects of `forUser` on the loop.
    void start(std::int32_t forUser)
    {
        user = forUser;
        for (int p = 1; p <= 12; ++p) {
            ObjectRecord r;
            r.objectType = 1;
            r.menu = 5;
            r.parameter = p <= 3 ? p : 1; // the simulated drives' #05.001..#05.003, then bits
            r.bitNumber = p <= 3 ? 0 : p - 3;
            server.AddToLoop(user, 0, QStringLiteral("1"), r, 1);
        }
    }

    // Moves the clock on and waits until the loop thread has queued at least `n` entries.
    bool fill(std::size_t n)
    {
        // One read per slot the clock reaches: move it on a period at a time, each after
        // the loop has read the previous one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.queuedEntries(user) < n) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            const std::uint64_t before = server.statistics().samplesQueued;
            clock.advanceMs(1.0);
            while (server.statistics().samplesQueued == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        // Let the thread finish the catch-up it is in, so the drain has the queue to itself.
        std::size_t last = 0;
        while (server.queuedEntries(user) != last) {
            last = server.queuedEntries(user);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    ManualClock clock{1000.0};
    LocalCommsServer server;
    std::int32_t user = 0;
};

void BM_RealServer_GetLoopSampleDirect(benchmark::State& state)
{
    RealServerFixture f;
    f.start(f.server.RegisterUser(1, 0, 0, QStringLiteral("Varnesk")));
    std::int64_t drained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!f.fill(kSamples)) {
            state.SkipWithError("the loop did not fill the queue");
            break;
        }
        state.ResumeTiming();
        QString address;
        ObjectRecord record;
        std::int32_t ignored = 0;
        while (f.server.GetLoopSample(f.user, ignored, address, record) != -101)
            ++drained;
        benchmark::DoNotOptimize(record);
    }
    SetPerSample(state, drained);
}
BENCHMARK(BM_RealServer_GetLoopSampleDirect)->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_RealServer_NextLoopSample(benchmark::State& state)
{
    RealServerFixture f;
    CComms comms(&f.server);
    comms.OpenForRequests();
    f.start(comms.userId());
    std::int64_t drained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!f.fill(kSamples)) {
            state.SkipWithError("the loop did not fill the queue");
            break;
        }
        state.ResumeTiming();
        QString address;
        ObjectRecord record;
        while (comms.NextLoopSample(address, record) != -101)
            ++drained;
        benchmark::DoNotOptimize(record);
    }
    SetPerSample(state, drained);
}
BENCHMARK(BM_RealServer_NextLoopSample)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace
