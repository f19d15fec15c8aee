// Graph figures: full redraw of 12 plots onto a 1920 x 1080 image with 10 thousand and
// 2 million points a plot (and, for comparison, drawing every point), the cost of a 50 ms
// plot tick's appends, and the bytes held per point.
#include "capture/channel.h"
#include "components/graph/graph.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int plots = 12;

// Where a plot's points are: appended into the graph's own store, or in a buffer of the
// caller's that the graph shows in place (a recording after a stop or a load).
enum class Store
{
    Appended,
    Shown
};

// Twelve plots of n points one millisecond apart: sines with noise, as drive signals look,
// with the same number of cycles whatever n, so that every size draws the same picture and
// only the number of points differs.
std::unique_ptr<CGraph> makeGraph(qsizetype n, bool noise = true, Store store = Store::Appended)
{
    auto graph = std::make_unique<CGraph>();
    graph->resize(1920, 1080);
    graph->setPlotCount(plots);
    graph->setChartLength(n);
    graph->xAxis().setLabelFormat(QStringLiteral("*1E-3"));
    graph->yAxis().setMinMax(-20, 20);
    std::vector<double> x(n), y(n);
    uint32_t seed = 1;
    for (int p = 1; p <= plots; ++p) {
        const double cycles = 2.0 + p;
        for (qsizetype i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            x[i] = double(i);
            y[i] = 15.0 * std::sin(6.283185307 * cycles * double(i) / double(n) + p) +
                   (noise ? double(seed >> 24) / 128.0 - 1.0 : 0.0);
        }
        if (store == Store::Appended) {
            graph->plot(p)->chartAppend(x, y);
            continue;
        }
        // A recorder's channel, as the scope view shows it after a stop.
        CChannel channel;
        channel.Configure(std::uint32_t(n), std::uint32_t(n), 0);
        for (qsizetype i = 0; i < n; ++i)
            channel.Push(std::int32_t(i), y[i]);
        CChannel::HeldSamples held = channel.ShareHeld();
        auto shown = std::make_unique<PlotRing>(
            PlotRing::Source{std::move(held.owner), held.ring, held.capacity, held.start, held.count});
        shown->build();
        graph->plot(p)->chartShow(std::move(shown));
    }
    graph->xAxis().setMinMax(0, double(n));
    return graph;
}

void redraw(benchmark::State& state, Decimation mode, bool lastSecondOnly, bool noise = true,
            bool painterLines = false, Store store = Store::Appended)
{
    const qsizetype n = state.range(0);
    const auto graph = makeGraph(n, noise, store);
    if (lastSecondOnly)
        graph->xAxis().setMinMax(double(n) - 1000.0, double(n));
    QImage image(1920, 1080, QImage::Format_RGB32);
    GraphRenderOptions options;
    options.decimation = mode;
    // Every frame is drawn from the data: the view moves by a hair each time, so no line
    // kept from the frame before can serve.
    const double right = graph->xAxis().maximum();
    int frame = 0;
    for (auto _ : state) {
        graph->xAxis().setMinMax(graph->xAxis().minimum(), right + (++frame % 2) * 1e-6);
        QPainter painter(&image);
        if (painterLines)
            painter.setClipRect(image.rect()); // a clipped painter draws the lines itself
        graph->render(painter, QRectF(0, 0, 1920, 1080), options);
    }
    state.counters["points"] = double(n * plots);
}

void BM_FullRedraw(benchmark::State& state)
{
    redraw(state, Decimation::MinMaxPerColumn, false);
}
BENCHMARK(BM_FullRedraw)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The same from points shown in place, as after a stop or a load.
void BM_FullRedrawShown(benchmark::State& state)
{
    redraw(state, Decimation::MinMaxPerColumn, false, true, false, Store::Shown);
}
BENCHMARK(BM_FullRedrawShown)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The two sizes side by side, in turns of a run of frames each, so that both meet the same
// machine and each its own warm caches (a turn's first frame is left out): the median frame
// of each and their ratio.
void BM_FullRedrawRatio(benchmark::State& state)
{
    const Store store = state.range(0) ? Store::Shown : Store::Appended;
    struct Size
    {
        std::unique_ptr<CGraph> graph;
        double right;
        std::vector<double> seconds;
    };
    Size sizes[] = {{makeGraph(10000, true, store), 0, {}}, {makeGraph(2000000, true, store), 0, {}}};
    for (Size& size : sizes)
        size.right = size.graph->xAxis().maximum();
    QImage image(1920, 1080, QImage::Format_RGB32);
    constexpr int kTurn = 20;
    for (auto _ : state) {
        for (Size& size : sizes) {
            for (int frame = 0; frame <= kTurn; ++frame) {
                // The view moves by a hair each frame: no line kept from the frame before serves.
                size.graph->xAxis().setMinMax(size.graph->xAxis().minimum(), size.right + (frame % 2) * 1e-6);
                const auto start = std::chrono::steady_clock::now();
                QPainter painter(&image);
                size.graph->render(painter, QRectF(0, 0, 1920, 1080));
                painter.end();
                if (frame > 0)
                    size.seconds.push_back(
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
        }
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double small = median(sizes[0].seconds), large = median(sizes[1].seconds);
    state.counters["ms_10k"] = small * 1e3;
    state.counters["ms_2M"] = large * 1e3;
    state.counters["ratio"] = large / small;
    state.SetLabel(store == Store::Shown ? "points shown in place" : "points appended");
}
BENCHMARK(BM_FullRedrawRatio)->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);

// Without noise every size draws the very same pixels: what is left is the cost of the
// number of points alone. (With noise, more points show more of it: a wider band to fill.)
void BM_FullRedrawNoNoise(benchmark::State& state)
{
    redraw(state, Decimation::MinMaxPerColumn, false, false);
}
BENCHMARK(BM_FullRedrawNoNoise)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// A repaint with nothing changed, as while a cursor is dragged: the lines drawn last are kept.
void BM_RepaintUnchanged(benchmark::State& state)
{
    const auto graph = makeGraph(state.range(0));
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        graph->render(painter, QRectF(0, 0, 1920, 1080));
    }
}
BENCHMARK(BM_RepaintUnchanged)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The decimation alone, without painting: what the pyramid costs per redraw.
void BM_DecimateOnly(benchmark::State& state)
{
    const qsizetype n = state.range(0);
    const auto graph = makeGraph(n);
    const QRectF area = graph->plotArea();
    const AxisMap xm{0, double(n), area.left(), area.right()}, ym{-20, 20, area.bottom(), area.top()};
    PlotPolylines lines;
    qsizetype vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (int p = 1; p <= plots; ++p) {
            BuildPlotPolylines(graph->plot(p)->data(), xm, ym, area, Decimation::MinMaxPerColumn, lines);
            vertices += qsizetype(lines.points.size());
        }
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_DecimateOnly)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The live view: the last second of a long recording.
void BM_ScrollingRedraw(benchmark::State& state)
{
    redraw(state, Decimation::MinMaxPerColumn, true);
}
BENCHMARK(BM_ScrollingRedraw)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// Comparison: every point handed to the painter, as a plain plot widget draws.
void BM_FullRedrawEveryPoint(benchmark::State& state)
{
    redraw(state, Decimation::EveryPoint, false);
}
BENCHMARK(BM_FullRedrawEveryPoint)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Comparison: every point drawn by the painter's own polyline, as a plot widget without
// decimation does.
void BM_FullRedrawPainterEveryPoint(benchmark::State& state)
{
    redraw(state, Decimation::EveryPoint, false, true, true);
}
BENCHMARK(BM_FullRedrawPainterEveryPoint)
    ->Arg(10000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One plot tick: a block of 50 new points for each of 12 plots, old points scrolling out
// beyond the chart length, and the time axis moved as the scope view does.
void BM_AppendTick(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    const auto graph = makeGraph(length);
    double t = double(length);
    std::vector<double> x(50);
    std::vector<std::vector<double>> y(plots, std::vector<double>(50));
    for (int p = 0; p < plots; ++p) {
        for (int i = 0; i < 50; ++i)
            y[p][i] = std::sin(i * 0.1) * (p + 1);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            x[i] = t + i;
        for (int p = 1; p <= plots; ++p)
            graph->plot(p)->chartAppend(x, y[p - 1]);
        t += 50;
        graph->xAxis().setMinMax(t - 1000, t);
    }
    const double perTick = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(state.iterations());
    // Share of one core when this happens every 50 ms.
    state.counters["percent_of_core"] = perTick / 0.050 * 100.0;
}
BENCHMARK(BM_AppendTick)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMicrosecond);

// Resident memory of the process, in bytes.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0.0;
}

// Bytes per held point, by the store's own count and by the growth of resident memory,
// beside the 16 bytes of a plain pair of doubles.
void BM_BytesPerPoint(benchmark::State& state)
{
    const qsizetype n = state.range(0);
    for (auto _ : state) {
        const double before = residentBytes();
        const auto graph = makeGraph(n);
        const double after = residentBytes();
        qsizetype counted = 0;
        for (int p = 1; p <= plots; ++p)
            counted += graph->plot(p)->data().memoryBytes();
        state.counters["bytes_per_point"] = double(counted) / double(n * plots);
        state.counters["resident_per_point"] = (after - before) / double(n * plots);
        state.counters["plain_xy_doubles"] = 16.0;
    }
}
BENCHMARK(BM_BytesPerPoint)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
