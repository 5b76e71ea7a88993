// addMetaData over folders of plain files, EXIF photos and media files.
#include "BenchPhoto.h"
#include "engine/File.h"
#include "engine/MetadataTestSupport.h"
#include "platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <clocale>
#include <memory>

namespace quillon {
namespace {

void useDefaults()
{
    // libmediainfo reads paths in the character type's encoding.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Runs before every benchmark's loop, so addMetaData always sees the registered defaults.
    test::useRegisteredDefaults();
}

// A folder of count files made by contentOf(i), kept for the whole run.
class Corpus
{
public:
    // contentOf(i) returns a name and its bytes. The files go into a QTemporaryDir that is removed
    // when the Corpus is destroyed; the static corpora below last until the process exits.
    template <typename Content>
    Corpus(int count, Content contentOf)
    {
        for (int i = 0; i < count; ++i) {
            const auto [name, bytes] = contentOf(i);
            const QString path = dir_.filePath(name);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            paths_.append(path);
        }
    }
    const QStringList &paths() const { return paths_; }

private:
    QTemporaryDir dir_;
    QStringList paths_;
};

// Every iteration makes a new File from each path, so the timed work covers File::fromPath as well
// as addMetaData. DoNotOptimize keeps the metadata result from being discarded.
void runOver(benchmark::State &state, const Corpus &corpus)
{
    useDefaults();
    for (auto _ : state) {
        for (const QString &path : corpus.paths()) {
            FilePtr file = File::fromPath(path, false);
            file->addMetaData();
            benchmark::DoNotOptimize(file->meta());
        }
    }
    // Items are iterations times files, e.g. 3 × 10,000 = 30,000 for the plain-file run.
    state.SetItemsProcessed(state.iterations() * corpus.paths().size());
}

void BM_AddMetaDataPlainFiles(benchmark::State &state)
{
    // Being static, the 10,000 files are written once, on the first call, before the timed loop
    // starts.
    static const Corpus corpus(10000, [](int i) {
        return std::pair{QStringLiteral("note %1.txt").arg(i), QByteArray("small text file ") + QByteArray::number(i)};
    });
    runOver(state, corpus);
}

void BM_AddMetaDataExifPhotos(benchmark::State &state)
{
    static const QByteArray photo = bench::photoWithExif();
    // All 10,000 files hold the same bytes and differ only in name (IMG_0.JPG, IMG_1.JPG, ...).
    static const Corpus corpus(10000, [](int i) { return std::pair{QStringLiteral("IMG_%1.JPG").arg(i), photo}; });
    runOver(state, corpus);
}

void BM_AddMetaDataMediaFiles(benchmark::State &state)
{
    auto read = [](const char *name) {
        QFile f(test::mediaFixture(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // The fixtures are read once. Item i takes media[i % 3] and the matching extension, e.g. i = 4
    // gives "media 4.wav" with the WAV bytes.
    static const QByteArray media[] = {read("tagged.mp3"), read("tone.wav"), read("clip.mp4")};
    static const char *const extensions[] = {"mp3", "wav", "mp4"};
    static const Corpus corpus(100, [](int i) {
        return std::pair{QStringLiteral("media %1.%2").arg(i).arg(QLatin1String(extensions[i % 3])), media[i % 3]};
    });
    runOver(state, corpus);
}

// Each benchmark is fixed at three iterations, so every file is read three times per run.
BENCHMARK(BM_AddMetaDataPlainFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddMetaDataExifPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddMetaDataMediaFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillon
