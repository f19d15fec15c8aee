// Channel push throughput beside a plain vector, the drain of a full loop queue, and the
// GUI-thread cost of one 50 ms plot tick with 12 channels sampled every millisecond.
#include "comms/comms.h"
#include "fakeloopserver.h"
#include "files/chartrecorderdoc.h"
#include "offscreenscope.h"
#include "platform/clock.h"
#include "platform/userprompt.h"
#include "view/chartrecorderview.h"

#include <QImage>
#include <QPainter>

#include "components/graph/graph.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::int64_t kBatch = 1 << 20;

void BM_ChannelPush(benchmark::State& state)
{
    CChannel c;
    c.Configure(kBatch, kBatch, 0);
    for (auto _ : state) {
        for (std::int32_t i = 1; i <= kBatch; ++i)
            c.Push(i, i * 0.5);
        benchmark::DoNotOptimize(c.lastSample());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ChannelPush);

void BM_VectorPushBack(benchmark::State& state)
{
    std::vector<Sample> v;
    v.reserve(kBatch);
    for (auto _ : state) {
        v.clear();
        for (std::int32_t i = 1; i <= kBatch; ++i)
            v.push_back(Sample{i, i * 0.5});
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_VectorPushBack);

struct Scope : OffscreenScope
{
    explicit Scope(int objects)
    {
        doc.engine().setSettingsName(QStringLiteral("profile"));
        doc.engine().chartData().sampleRate = 1;
        for (int i = 0; i < kScopeChannelCount; ++i) {
            CChannel& c = doc.engine().channel(ChannelId::fromScopeIndex(i));
            c.menu = 5;
            c.parameter = 1 + i % objects;
            c.enabled = true;
        }
        doc.engine().StartCommand();
    }
};

// A full queue of 12 objects x 1000 periods drained in one data message.
void BM_DrainFullQueue(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    Scope scope(objects);
    constexpr int kPeriods = 1000;
    double t = 1000.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < kPeriods; ++p, t += 1.0)
            for (int o = 0; o < objects; ++o)
                scope.server.sample(QStringLiteral("1"), 5, 1 + o, p, t);
        state.ResumeTiming();
        scope.doc.engine().OnDataWaiting(60);
    }
    state.SetItemsProcessed(state.iterations() * kPeriods * objects);
    state.SetLabel(objects == 1 ? "one object into 12 matching channels" : "12 objects, one channel each");
}
BENCHMARK(BM_DrainFullQueue)->Arg(12)->Arg(1)->Unit(benchmark::kMicrosecond);

// One plot tick after 50 ms of 12 channels at 1 ms: 12 blocks of 50 points into the graphs.
void BM_PlotTick50ms(benchmark::State& state)
{
    Scope scope(12);
    double t = 1000.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < 50; ++p, t += 1.0)
            for (int o = 0; o < 12; ++o)
                scope.server.sample(QStringLiteral("1"), 5, 1 + o, p, t);
        scope.doc.engine().OnDataWaiting(60);
        scope.clock.setMs(t);
        state.ResumeTiming();
        scope.doc.engine().OnPlotTick();
    }
    state.SetLabel("share of one core = CPU time / 50 ms");
}
BENCHMARK(BM_PlotTick50ms)->Unit(benchmark::kMicrosecond);

// After a stop with 12 channels x 2,000,000 samples: the full replot, then one zoom step and
// one pan step redrawn at 1920 x 1080 (both graphs painted, as the screen would).
struct BigScope : OffscreenScope
{
    static constexpr std::int32_t kSamples = 2'000'000;

    BigScope()
    {
        for (int i = 0; i < kScopeChannelCount; ++i) {
            CChannel& c = doc.engine().channel(ChannelId::fromScopeIndex(i));
            c.enabled = true;
            c.Configure(kSamples, kSamples, 0);
            for (std::int32_t t = 0; t < kSamples; ++t)
                c.Push(t, i < 8 ? std::sin(t * 0.001 + i) * 10.0 : double((t / (50 + i)) & 1));
        }
        // As a stop or a load leaves it: the recording's time reaches its last sample.
        doc.engine().extendElapsedToSamples();
    }
};

BigScope& bigScope()
{
    static BigScope scope;
    return scope;
}

// The replot after a stop to the final picture, beside a plain memcpy of the same samples
// into memory already mapped in: the best of each, taking turns.
void BM_ReplotAfterStop12x2M(benchmark::State& state)
{
    BigScope& s = bigScope();
    std::vector<std::vector<Sample>> copies(kScopeChannelCount, std::vector<Sample>(BigScope::kSamples));
    double replot = 1e9, copy = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kScopeChannelCount; ++i) {
            const CChannel::HeldSamples held =
                s.doc.engine().channel(ChannelId::fromScopeIndex(i)).ShareHeld();
            std::memcpy(copies[i].data(), held.ring, held.count * sizeof(Sample));
        }
        benchmark::ClobberMemory();
        copy =
            std::min(copy, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        s.view.Replot(false);
        s.paint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        replot = std::min(replot, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["replot_ms"] = replot * 1e3;
    state.counters["memcpy_ms"] = copy * 1e3;
    state.counters["ratio"] = replot / copy;
}
BENCHMARK(BM_ReplotAfterStop12x2M)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ZoomStep12x2M(benchmark::State& state)
{
    BigScope& s = bigScope();
    s.view.Replot(false);
    bool in = true;
    for (auto _ : state) {
        // Alternates between the whole recording and its middle half, as zoom in / zoom out.
        const double lo = in ? 500000 : 0, hi = in ? 1500000 : 2000000;
        s.view.analogGraph().xAxis().setMinMax(lo, hi);
        s.view.digitalGraph().xAxis().setMinMax(lo, hi);
        s.paint();
        in = !in;
    }
}
BENCHMARK(BM_ZoomStep12x2M)->Unit(benchmark::kMillisecond);

void BM_PanStep12x2M(benchmark::State& state)
{
    BigScope& s = bigScope();
    s.view.Replot(false);
    s.view.analogGraph().xAxis().setMinMax(0, 1000000);
    int step = 0;
    for (auto _ : state) {
        s.view.OnHScroll(false, ScrollAction::Thumb, (step++ % 10) * 100000);
        s.paint();
    }
}
BENCHMARK(BM_PanStep12x2M)->Unit(benchmark::kMillisecond);

} // namespace
