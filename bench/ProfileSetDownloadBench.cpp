// A profile-set download against hostile answers from a server on
// 127.0.0.1, with the downloader's real limits: an endless answer without a
// stated length and a 2 GiB answer that states its length. Each reports the
// time to the failure and the process's peak resident memory; run one at a
// time (--benchmark_filter) so that the peak is its own.
#include "presets/ZipFromUrlToTemp.h"
#include "presets/ZipFromUrlToTempDelegate.h"
#include "util/KVFileUtil.h"
#include "util/LocalHttpServer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

using namespace quillon;

struct Outcome : ZipFromUrlToTempDelegate
{
    bool told = false;
    QString failure;

    void didSuccessExtractZipToFolder(const QUrl &, ZipFromUrlToTemp *downloader) override
    {
        told = true;
        downloader->clearContents();
    }
    void didFailWithError(const QString &message) override
    {
        told = true;
        failure = message;
    }
};

double peakResidentMiB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

// Writes `total` bytes (endless when negative) in 1 MiB pieces while the
// client reads.
LocalHttpServer::Answer streaming(qint64 total)
{
    return [total](QTcpSocket &socket, const std::atomic<bool> &stop) {
        socket.write(LocalHttpServer::head(200, total));
        const QByteArray piece(1 << 20, 'x');
        for (qint64 sent = 0; !stop && socket.state() == QAbstractSocket::ConnectedState && (total < 0 || sent < total);
             sent += piece.size()) {
            socket.write(piece);
            while (!stop && socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
                socket.waitForBytesWritten(50);
        }
    };
}

void runDownload(benchmark::State &state, qint64 total)
{
    QTemporaryDir temp;
    KVFileUtil::setTempDirectoryForTesting(temp.path());
    for (auto _ : state) {
        LocalHttpServer server(streaming(total));
        Outcome outcome;
        ZipFromUrlToTemp downloader(QUrl(server.url("/set.zip")));
        downloader.setDelegate(&outcome);
        QEventLoop loop;
        QObject::connect(&downloader, &ZipFromUrlToTemp::finished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        downloader.download();
        if (!outcome.told)
            loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.SetLabel(outcome.failure.toStdString());
    }
    KVFileUtil::setTempDirectoryForTesting({});
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_ProfileSetDownloadEndlessAnswer(benchmark::State &state)
{
    runDownload(state, -1);
}
BENCHMARK(BM_ProfileSetDownloadEndlessAnswer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProfileSetDownloadTwoGiBAnswer(benchmark::State &state)
{
    runDownload(state, qint64(2) << 30);
}
BENCHMARK(BM_ProfileSetDownloadTwoGiBAnswer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
