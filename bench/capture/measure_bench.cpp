// The cursors' measurements over 12 channels of 2,000,000 samples: one update as a cursor
// drag makes it, beside a straight pass over the same samples computing the same figures,
// and the one-time build of the channels' indexes.
#include "capture/measurements.h"
#include "largerecording.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr std::uint32_t kSamples = 2'000'000;

LargeChannels& Recording()
{
    static LargeChannels* recording = [] {
        auto* r = new LargeChannels;
        for (int i = 0; i < kLargeChannels; ++i)
            FillLargeRecording(*r->owned[i], i, kSamples);
        return r;
    }();
    return *recording;
}

const CChannel& ChannelOf(ChannelId id)
{
    return *Recording().owned[id.scopeIndex()];
}

// The cursors over `percent` of the recording, nudged each call as a drag moves them.
void Cursors(int percent, std::int64_t step, double& from, double& to)
{
    const double span = double(kSamples - 1) * 10;
    const double width = span * percent / 100;
    from = double(step % 97) * 10;
    to = std::min(from + width, span);
}

void BM_MeasureBuild(benchmark::State& state)
{
    Recording();
    for (auto _ : state) {
        ScopeMeasurer measurer;
        benchmark::DoNotOptimize(measurer.Measure(false, 0, 1, ChannelOf));
        benchmark::DoNotOptimize(measurer.Measure(true, 0, 1, ChannelOf));
    }
}
BENCHMARK(BM_MeasureBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeasureUpdate(benchmark::State& state)
{
    ScopeMeasurer measurer;
    measurer.Measure(false, 0, 1, ChannelOf);
    measurer.Measure(true, 0, 1, ChannelOf);
    std::int64_t step = 0;
    for (auto _ : state) {
        double from, to;
        Cursors(int(state.range(0)), ++step, from, to);
        benchmark::DoNotOptimize(measurer.Measure(false, from, to, ChannelOf));
        benchmark::DoNotOptimize(measurer.Measure(true, from, to, ChannelOf));
    }
}
BENCHMARK(BM_MeasureUpdate)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// Every held sample of the 12 channels looked at once, the figures of those in range
// computed as the definitions read.
void BM_StraightPass(benchmark::State& state)
{
    Recording();
    std::int64_t step = 0;
    for (auto _ : state) {
        double from, to;
        Cursors(int(state.range(0)), ++step, from, to);
        for (const ChannelId id : ChannelId::all()) {
            const CChannel& c = ChannelOf(id);
            double lo = 0, hi = 0, loTime = 0, hiTime = 0;
            long double sum = 0, sumSq = 0;
            std::uint64_t n = 0, rising = 0, falling = 0;
            std::int64_t highMs = 0, lastTime = 0;
            bool wasHigh = false;
            for (std::uint32_t i = 0; i < c.heldCount(); ++i) {
                const Sample& s = c.heldSample(i);
                if (s.time < from || s.time > to)
                    continue;
                const double v = c.Transform(s.value);
                const bool high = s.value != 0;
                if (n == 0 || v < lo)
                    lo = v, loTime = s.time;
                if (n == 0 || v > hi)
                    hi = v, hiTime = s.time;
                sum += v;
                sumSq += static_cast<long double>(v) * v;
                if (n > 0) {
                    rising += !wasHigh && high;
                    falling += wasHigh && !high;
                    highMs += wasHigh ? s.time - lastTime : 0;
                }
                wasHigh = high;
                lastTime = s.time;
                ++n;
            }
            benchmark::DoNotOptimize(lo + hi + loTime + hiTime + double(std::sqrt(sumSq / n)) +
                                     double(sum / n) + double(rising + falling + highMs));
        }
    }
}
BENCHMARK(BM_StraightPass)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
