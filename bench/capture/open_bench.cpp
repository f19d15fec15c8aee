// Opening a scope file of 12 channels x 1,000,000 samples as the program does (the document
// reads it, the view shows it, both graphs are painted at 1920 x 1080), beside the tool's load
// of the same file into bare channels, in the same run. The peak memory of each is measured
// in a child process of this program, so that the file's maker does not count.
#include "files/scopefile.h"
#include "largerecording.h"
#include "offscreenscope.h"
#include "platform/locale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kChannels = kLargeChannels;
constexpr std::uint32_t kSamples = 1'000'000;

using Channels = LargeChannels;

struct LargeFile
{
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/open_bench_XXXXXX")};
    QString path = dir.filePath(QStringLiteral("large.sco"));
    LargeFile()
    {
        OverrideDecimalSeparator(QStringLiteral("."));
        Channels source;
        for (int i = 0; i < kChannels; ++i)
            FillLargeRecording(*source.owned[i], i, kSamples);
        ScopeFile::Save(path, source.scope, {}, true);
    }
    static LargeFile& get()
    {
        static LargeFile file;
        return file;
    }
};

// The program's side: a document and its view as a scope window holds them.
struct ProgramScope : OffscreenScope
{
    ProgramScope()
    {
        // As the scope window does when its document has read a file.
        QObject::connect(&doc, &CChartRecorderDoc::scopeReloaded, &view,
                         [this] { view.ShowLoadedScope(!doc.settingsFile().isEmpty()); });
    }
    // From the answer to the large-file question to the full picture.
    bool open(const QString& path)
    {
        if (!doc.LoadScope(path))
            return false;
        paint();
        return view.analogGraph().plot(1)->pointCount() == kSamples;
    }
    qsizetype pyramidBytes()
    {
        qsizetype bytes = 0;
        for (const CGraph* g : {&view.analogGraph(), &view.digitalGraph()})
            for (int i = 1; i <= g->plotCount(); ++i)
                bytes += g->plot(i)->visitPoints([](const auto& d) { return d.memoryBytes(); });
        return bytes;
    }
};

bool ToolLoad(const QString& path, Channels& target)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ScopeFile::Read(file, target.scope).ok &&
           target.owned[11]->heldCount() == kSamples;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The machine is shared: the best of three of each, taking turns.
void BM_OpenLargeScope(benchmark::State& state)
{
    const QString path = LargeFile::get().path;
    double open = 1e9, tool = 1e9;
    for (auto _ : state) {
        {
            Channels target;
            const auto start = std::chrono::steady_clock::now();
            if (!ToolLoad(path, target))
                state.SkipWithError("tool load failed");
            tool = std::min(tool, Seconds(start));
        }
        ProgramScope scope;
        const auto start = std::chrono::steady_clock::now();
        if (!scope.open(path))
            state.SkipWithError("open failed");
        const double seconds = Seconds(start);
        open = std::min(open, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
    state.counters["open_s"] = open;
    state.counters["tool_load_s"] = tool;
    state.counters["ratio"] = open / tool;
}
BENCHMARK(BM_OpenLargeScope)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs this program as a child in `mode` on the file; it prints its peak growth in KiB and
// the bytes of its pyramids.
bool ChildPeak(const char* mode, const QString& path, double& peakMb, double& pyramidMb)
{
    const std::string cmd = QStringLiteral("'%1' %2 '%3'")
                                .arg(QCoreApplication::applicationFilePath(), QString::fromLatin1(mode), path)
                                .toStdString();
    std::FILE* child = ::popen(cmd.c_str(), "r");
    long grownKb = -1, pyramid = 0;
    const bool ok = child && std::fscanf(child, "%ld %ld", &grownKb, &pyramid) == 2;
    if (child)
        ::pclose(child);
    peakMb = grownKb * 1024 / 1e6;
    pyramidMb = pyramid / 1e6;
    return ok;
}

void BM_OpenPeakMemory(benchmark::State& state)
{
    const QString path = LargeFile::get().path;
    for (auto _ : state) {
        double openMb = 0, toolMb = 0, pyramidMb = 0, none = 0;
        if (!ChildPeak("--open-peak", path, openMb, pyramidMb) ||
            !ChildPeak("--tool-peak", path, toolMb, none))
            state.SkipWithError("child failed");
        const double samplesMb = kChannels * double(kSamples) * sizeof(Sample) / 1e6;
        state.counters["open_peak_MB"] = openMb;
        state.counters["tool_peak_MB"] = toolMb;
        state.counters["samples_MB"] = samplesMb;
        state.counters["pyramid_MB"] = pyramidMb;
        state.counters["goal_MB"] = 1.2 * (samplesMb + pyramidMb);
        state.counters["ratio_to_samples_and_pyramid"] = openMb / (samplesMb + pyramidMb);
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_OpenPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The children: one open, how far the peak resident memory grew over what was resident
    // just before it, in KiB, and the pyramids' bytes.
    if (argc == 3 && (std::strcmp(argv[1], "--open-peak") == 0 || std::strcmp(argv[1], "--tool-peak") == 0)) {
        OverrideDecimalSeparator(QStringLiteral("."));
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (std::strcmp(argv[1], "--tool-peak") == 0) {
            const long before = StatusKb("VmRSS:");
            Channels target;
            if (!ToolLoad(path, target))
                return 1;
            std::printf("%ld 0\n", StatusKb("VmHWM:") - before);
            return 0;
        }
        ProgramScope scope;
        const long before = StatusKb("VmRSS:");
        if (!scope.open(path))
            return 1;
        std::printf("%ld %lld\n", StatusKb("VmHWM:") - before, static_cast<long long>(scope.pyramidBytes()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
