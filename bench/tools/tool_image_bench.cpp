// varnesk-tool image of a scope file of 12 channels x 1,000,000 samples, each format, beside
// varnesk-tool info of the same file in the same run: both read the whole file, and the picture
// adds the view's replot and the drawing. Whole processes, as a user runs them, taking turns;
// the best of three of each.
#include "files/scopefile.h"
#include "isolatedprocess.h"
#include "largerecording.h"
#include "platform/locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

constexpr std::uint32_t kSamples = 1'000'000;

bool MakeLargeFile(const QString& path)
{
    OverrideDecimalSeparator(QStringLiteral("."));
    LargeChannels source;
    for (int i = 0; i < kLargeChannels; ++i)
        FillLargeRecording(*source.owned[i], i, kSamples);
    return ScopeFile::Save(path, source.scope, {}, true).status == ScopeFile::SaveStatus::Ok;
}

struct LargeFile
{
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/tool_image_bench_XXXXXX")};
    QString path = dir.filePath(QStringLiteral("large.sco"));
    LargeFile() { MakeLargeFile(path); }
    static LargeFile& get()
    {
        static LargeFile file;
        return file;
    }
};

// Seconds the tool took with `args`, or a negative number when it failed.
double TimeTool(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    p.start(QStringLiteral(VARNESK_TOOL_EXE), args);
    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? seconds : -1;
}

const char* const kSuffixes[] = {"png", "svg", "emf"};

void BM_ToolImageBesideInfo(benchmark::State& state)
{
    LargeFile& file = LargeFile::get();
    const QString suffix = QLatin1String(kSuffixes[state.range(0)]);
    const QString out = file.dir.filePath(QStringLiteral("graph.") + suffix);
    const QProcessEnvironment env = IsolatedProgramEnvironment(file.dir.filePath(QStringLiteral("env")),
                                                               QStringLiteral(VARNESK_BUILD_DATA_DIR),
                                                               QStringLiteral(VARNESK_BUILD_PLUGIN_DIR));
    double image = 1e9, info = 1e9;
    for (auto _ : state) {
        const double i = TimeTool({QStringLiteral("info"), file.path}, env);
        const double p = TimeTool({QStringLiteral("image"), file.path, out}, env);
        if (i < 0 || p < 0) {
            state.SkipWithError(i < 0 ? "info failed" : "image failed");
            break;
        }
        info = std::min(info, i);
        image = std::min(image, p);
        state.SetIterationTime(p);
    }
    state.SetLabel(suffix.toStdString());
    state.counters["file_MB"] = QFileInfo(file.path).size() / 1e6;
    state.counters["image_s"] = image;
    state.counters["info_s"] = info;
    state.counters["ratio"] = image / info;
}
BENCHMARK(BM_ToolImageBesideInfo)
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// "--make-file PATH" only writes the file, for timing the tool by other means.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make-file") == 0)
        return MakeLargeFile(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
