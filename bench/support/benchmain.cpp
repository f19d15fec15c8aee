// The entry point of the benchmarks that need only a Qt application object around them:
// a QCoreApplication, or with VARNESK_BENCH_GUI a QApplication on the offscreen platform
// unless another is asked for.
#include <benchmark/benchmark.h>

#ifdef VARNESK_BENCH_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef VARNESK_BENCH_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
