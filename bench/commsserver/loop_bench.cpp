// How many samples the comms loop delivers from the simulated drives, against how many
// the periods ask for, with a consumer that drains the queue about once a millisecond.

#include "components/commsserver/localcommsserver.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <thread>

namespace {

constexpr double kRunMs = 3000.0;

void LoopDelivery(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    const int periodMs = static_cast<int>(state.range(1));
    const int menus[] = {1, 3, 3, 4, 4, 5, 5, 5, 5, 7, 10, 10};
    const int parameters[] = {21, 1, 2, 1, 2, 1, 2, 3, 5, 4, 1, 40};

    for (auto _ : state) {
        LocalCommsServer server(Clock::system());
        const std::int32_t user = server.RegisterUser(1, 0, 0, QStringLiteral("bench"));
        for (int i = 0; i < objects; ++i) {
            ObjectRecord r;
            r.objectType = 1;
            r.menu = menus[i % 12];
            r.parameter = parameters[i % 12];
            r.arrayIndex = i / 12; // keeps objects apart beyond twelve
            server.AddToLoop(user, 0, QString::number(1 + i % 2), r, periodMs);
        }

        std::map<std::tuple<QString, int, int, int>, std::vector<double>> stamps;
        std::uint64_t delivered = 0;
        double lateSum = 0;
        double lateMax = 0;
        const std::clock_t cpuStart = std::clock();
        const double start = Clock::system().nowMs();
        for (;;) {
            const bool last = Clock::system().nowMs() - start >= kRunMs;
            if (last) // stop reading and collect what is still queued
                for (int i = 0; i < objects; ++i) {
                    ObjectRecord r;
                    r.objectType = 1;
                    r.menu = menus[i % 12];
                    r.parameter = parameters[i % 12];
                    r.arrayIndex = i / 12;
                    server.RemoveFromLoop(user, 0, QString::number(1 + i % 2), r);
                }
            std::int32_t ignored = 0;
            QString node;
            ObjectRecord r;
            const double drainedAt = Clock::system().nowMs();
            while (server.GetLoopSample(user, ignored, node, r) == 0) {
                stamps[{node, r.menu, r.parameter, r.arrayIndex}].push_back(r.floatValue);
                lateSum += drainedAt - r.floatValue;
                lateMax = std::max(lateMax, drainedAt - r.floatValue);
                ++delivered;
            }
            if (last)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        // A lost sample is a hole in an object's run of time stamps. The first sample is
        // read at once, off the period's grid; the run on the grid starts at the second.
        double expected = 0;
        double lost = 0;
        for (const auto& [object, times] : stamps) {
            expected +=
                times.size() < 2 ? times.size() : std::round((times.back() - times[1]) / periodMs) + 2;
            for (std::size_t i = 2; i < times.size(); ++i)
                lost += std::round((times[i] - times[i - 1]) / periodMs) - 1;
        }
        const double elapsedMs = Clock::system().nowMs() - start;
        const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const auto stats = server.statistics();
        state.counters["delivered_per_s"] = delivered / (elapsedMs / 1000.0);
        state.counters["asked_per_s"] = objects * 1000.0 / periodMs;
        state.counters["delivered"] = static_cast<double>(delivered);
        state.counters["expected"] = expected;
        state.counters["lost"] = lost;
        state.counters["slots_dropped"] = static_cast<double>(stats.slotsDropped);
        state.counters["dropped"] = static_cast<double>(stats.entriesDropped);
        // Time from a sample's stamp to the consumer's drain, and the whole process's CPU share.
        state.counters["late_mean_ms"] = delivered ? lateSum / delivered : 0.0;
        state.counters["late_max_ms"] = lateMax;
        state.counters["process_cpu_pct"] = 100.0 * cpuMs / elapsedMs;
        state.counters["objects_seen"] = static_cast<double>(stamps.size());
    }
}

} // namespace

BENCHMARK(LoopDelivery)
    ->Args({12, 1})
    ->Args({12, 10})
    ->Args({1, 1})
    ->Args({48, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
