#include "engine/metadata/MediaInfoHelperPool.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <clocale>

int main(int argc, char **argv)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
    QStandardPaths::setTestModeEnabled(true);
    quillon::MediaInfoHelperPool::shared().setHelperPath(QStringLiteral(QUILLON_MEDIAINFO_HELPER));
    // The window benchmarks need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
