/*
 * Entry point of the benchmarks. It sets a UTF-8 character locale and the test mode of the
 * standard paths, then points the media helper pool at a helper program. It starts a QApplication
 * on an offscreen platform unless one is already set. Before Google Benchmark parses the
 * arguments, every --benchmark_filter= value is passed to registerOptInBenchmarks.
 */
#include "OptInBenchmarks.h"
#include "engine/metadata/MediaInfoHelperPool.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <clocale>
#include <string>
#include <string_view>

int main(int argc, char **argv)
{
    // Falls back to the environment's locale when C.UTF-8 is not there.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
    QStandardPaths::setTestModeEnabled(true);
    // QUILLON_BENCH_HELPER names another helper, for a copy of the benchmarks kept for comparison.
    const QString helper = qEnvironmentVariable("QUILLON_BENCH_HELPER", QStringLiteral(QUILLON_MEDIAINFO_HELPER));
    // Set before any benchmark runs, so every media read uses this helper.
    quillon::MediaInfoHelperPool::shared().setHelperPath(helper);
    // The window benchmarks need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr std::string_view filterFlag = "--benchmark_filter=";
    // Scanned before benchmark::Initialize, which takes the flags it recognises out of argv.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(filterFlag))
            quillon::bench::registerOptInBenchmarks(std::string(arg.substr(filterFlag.size())));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
