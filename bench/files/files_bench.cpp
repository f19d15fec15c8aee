// Scope file save, load and merged export of 12 channels x 1,000,000 samples, each
// beside its floor in the same run: one fwrite of the same bytes for the writers,
// `wc -l` over the same file for the reader. The load's peak memory is measured in a
// child process of this program, so the source channels do not count.
#include "capture/channel.h"
#include "files/rawexport.h"
#include "files/scopefile.h"
#include "largerecording.h"
#include "platform/locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kChannels = kLargeChannels;
constexpr std::uint32_t kSamples = 1'000'000;

using Channels = LargeChannels;

// One recording shared by every benchmark, made once.
struct Data
{
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/files_bench_XXXXXX")};
    Channels source;
    QString scopePath = dir.filePath(QStringLiteral("bench.sco"));
    QString exportPath = dir.filePath(QStringLiteral("bench.csv"));

    Data()
    {
        OverrideDecimalSeparator(QStringLiteral("."));
        for (int i = 0; i < kChannels; ++i)
            FillLargeRecording(*source.owned[i], i, kSamples);
        // Every benchmark can run alone: the file the readers take exists from the start.
        ScopeFile::Save(scopePath, source.scope, {}, true);
        RawExport::ExportRawData(exportPath, {}, {});
    }
    static Data& get()
    {
        static Data data;
        return data;
    }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One fwrite of `bytes` to `path`, flushed and closed: what any writer of them must pay.
double FwriteSeconds(const QByteArray& bytes, const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f);
    std::fclose(f);
    return Seconds(start);
}

// The save and its floor meet the same destination: with `replace`, a file of the same
// bytes already there (the usual save over an open scope file; ext4 then pushes the new
// blocks to disk on close or rename, for both); without, a new file. They take turns,
// each after the dirty pages of the one before have gone to disk: a writer that meets
// the other's writeback would be throttled for it. The best of three of each.
void Save(benchmark::State& state)
{
    const bool replace = state.range(0) != 0;
    Data& d = Data::get();
    const QByteArray bytes = ReadAll(d.scopePath);
    const QString floorPath = d.dir.filePath(QStringLiteral("floor.bin"));
    const QString savePath = d.dir.filePath(QStringLiteral("saved.sco"));
    const auto prepare = [&](const QString& path) {
        QFile::remove(path);
        if (replace)
            FwriteSeconds(bytes, path);
        ::sync();
    };
    double save = 1e9, floor = 1e9;
    for (auto _ : state) {
        prepare(floorPath);
        floor = std::min(floor, FwriteSeconds(bytes, floorPath));
        prepare(savePath);
        const auto start = std::chrono::steady_clock::now();
        if (ScopeFile::Save(savePath, d.source.scope, {}, true).status != ScopeFile::SaveStatus::Ok)
            state.SkipWithError("save failed");
        const double seconds = Seconds(start);
        save = std::min(save, seconds);
        state.SetIterationTime(seconds);
    }
    if (ReadAll(savePath) != bytes)
        state.SkipWithError("saved bytes differ");
    QFile::remove(floorPath);
    QFile::remove(savePath);
    ::sync();
    state.SetLabel(replace ? "over an existing file" : "to a new file");
    state.counters["file_MB"] = bytes.size() / 1e6;
    state.counters["save_s"] = save;
    state.counters["fwrite_floor_s"] = floor;
    state.counters["ratio"] = save / floor;
}

// The machine is shared: the best of three runs of the load and of its floor.
void Load(benchmark::State& state)
{
    Data& d = Data::get();
    double load = 1e9;
    for (auto _ : state) {
        Channels target;
        QFile file(d.scopePath);
        file.open(QIODevice::ReadOnly);
        const auto start = std::chrono::steady_clock::now();
        const ScopeFile::ReadResult r = ScopeFile::Read(file, target.scope);
        const double seconds = Seconds(start);
        load = std::min(load, seconds);
        state.SetIterationTime(seconds);
        if (!r.ok || target.owned[11]->heldCount() != kSamples)
            state.SkipWithError("load failed");
    }
    const std::string wc = "wc -l '" + d.scopePath.toStdString() + "' > /dev/null";
    double floor = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(wc.c_str()) != 0)
            state.SkipWithError("wc failed");
        floor = std::min(floor, Seconds(start));
    }
    state.counters["load_s"] = load;
    state.counters["wc_l_floor_s"] = floor;
    state.counters["ratio"] = load / floor;
}

void LoadPeakMemory(benchmark::State& state)
{
    Data& d = Data::get();
    for (auto _ : state) {
        const std::string cmd = QStringLiteral("'%1' --load-peak '%2'")
                                    .arg(QCoreApplication::applicationFilePath(), d.scopePath)
                                    .toStdString();
        std::FILE* child = ::popen(cmd.c_str(), "r");
        long grownKb = -1;
        double user = 0, system = 0;
        if (!child || std::fscanf(child, "%ld %lf %lf", &grownKb, &user, &system) != 3)
            state.SkipWithError("child failed");
        if (child)
            ::pclose(child);
        const double fileMb = QFileInfo(d.scopePath).size() / 1e6;
        const double sampleMb = kChannels * double(kSamples) * sizeof(Sample) / 1e6;
        state.counters["peak_MB"] = grownKb * 1024 / 1e6;
        state.counters["child_user_s"] = user;
        state.counters["child_sys_s"] = system;
        state.counters["samples_MB"] = sampleMb;
        state.counters["file_MB"] = fileMb;
        state.counters["goal_MB"] = 1.5 * sampleMb + fileMb;
        state.SetIterationTime(1);
    }
}

void MergedExport(benchmark::State& state)
{
    Data& d = Data::get();
    std::vector<const CChannel*> analog, digital;
    for (int i = 0; i < kChannels; ++i)
        (i < 8 ? analog : digital).push_back(d.source.owned[i].get());
    // As for the save: both into new files, in turns after a sync, the best of three each.
    const QString floorPath = d.dir.filePath(QStringLiteral("floor.bin"));
    double seconds = 1e9, floor = 1e9;
    QByteArray bytes;
    for (auto _ : state) {
        QFile::remove(d.exportPath);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        RawExport::Options options;
        options.headings = true;
        bool ok = RawExport::ExportRawData(d.exportPath, analog, options).ok;
        options.append = true;
        ok = RawExport::ExportRawData(d.exportPath, digital, options).ok && ok;
        const double s = Seconds(start);
        seconds = std::min(seconds, s);
        state.SetIterationTime(s);
        if (!ok)
            state.SkipWithError("export failed");
        bytes = ReadAll(d.exportPath);
        ::sync();
        floor = std::min(floor, FwriteSeconds(bytes, floorPath));
        QFile::remove(floorPath);
    }
    ::sync();
    state.counters["file_MB"] = bytes.size() / 1e6;
    state.counters["export_s"] = seconds;
    state.counters["fwrite_floor_s"] = floor;
    state.counters["ratio"] = seconds / floor;
}

} // namespace

BENCHMARK(Save)->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MergedExport)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The child that loads one file and prints how far its peak resident memory grew, in KiB.
    if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) {
        const long before = StatusKb("VmHWM:");
        Channels target;
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly) || !ScopeFile::Read(file, target.scope).ok)
            return 1;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %f %f\n", StatusKb("VmHWM:") - before,
                    usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                    usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6);
        return 0;
    }
    // Loads one file a number of times and prints each load's seconds, for profiling.
    if (argc == 4 && std::strcmp(argv[1], "--load-times") == 0) {
        for (int i = 0, n = std::atoi(argv[3]); i < n; ++i) {
            Channels target;
            QFile file(QString::fromLocal8Bit(argv[2]));
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            rusage before{}, after{};
            ::getrusage(RUSAGE_SELF, &before);
            const auto start = std::chrono::steady_clock::now();
            if (!ScopeFile::Read(file, target.scope).ok)
                return 1;
            const double wall = Seconds(start);
            ::getrusage(RUSAGE_SELF, &after);
            const auto cpu = [](const timeval& a, const timeval& b) {
                return double(b.tv_sec - a.tv_sec) + (b.tv_usec - a.tv_usec) / 1e6;
            };
            std::printf("%.4f wall %.4f user %.4f sys\n", wall, cpu(before.ru_utime, after.ru_utime),
                        cpu(before.ru_stime, after.ru_stime));
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    // Leaves the benchmark's scope file at a path, for profiling the load on its own.
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return QFile::copy(Data::get().scopePath, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
