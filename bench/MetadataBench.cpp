// addMetaData over folders of plain files, EXIF photos and media files.
#include "engine/ExifBuilder.h"
#include "engine/File.h"
#include "engine/MetadataTestSupport.h"
#include "platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <clocale>
#include <memory>

namespace quillon {
namespace {

using test::TiffBuilder;

void useDefaults()
{
    // libmediainfo reads paths in the character type's encoding.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    test::useRegisteredDefaults();
}

// A small real photo-like JPEG (encoded by Qt) with a camera EXIF block
// inserted after its start-of-image marker.
QByteArray photoWithExif()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint((i * 37) % 320, (i * 53) % 240), 8 + i % 13, 5 + i % 7);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);

    TiffBuilder t(false);
    t.ascii(TiffBuilder::Ifd0, 0x010F, "Canon")
        .ascii(TiffBuilder::Ifd0, 0x0110, "EOS 5D")
        .ascii(TiffBuilder::Ifd0, 0x0132, "2016:03:07 14:05:09")
        .shorts(TiffBuilder::Ifd0, 0x0112, {1})
        .rationals(TiffBuilder::Exif, 0x829A, {{1, 250}})
        .rationals(TiffBuilder::Exif, 0x829D, {{28, 10}})
        .shorts(TiffBuilder::Exif, 0x8827, {400})
        .ascii(TiffBuilder::Exif, 0x9003, "2016:03:07 14:05:09")
        .ascii(TiffBuilder::Exif, 0x9004, "2016:03:07 14:05:09")
        .longs(TiffBuilder::Exif, 0xA002, {320})
        .longs(TiffBuilder::Exif, 0xA003, {240})
        .byte(TiffBuilder::Gps, 1, 'N')
        .rationals(TiffBuilder::Gps, 2, {{48, 1}, {51, 1}, {2400, 100}});
    return jpeg.left(2) + test::segment(0xE1, t.app1Body()) + jpeg.mid(2);
}

// A folder of count files made by contentOf(i), kept for the whole run.
class Corpus
{
public:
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
    state.SetItemsProcessed(state.iterations() * corpus.paths().size());
}

void BM_AddMetaDataPlainFiles(benchmark::State &state)
{
    static const Corpus corpus(10000, [](int i) {
        return std::pair{QStringLiteral("note %1.txt").arg(i), QByteArray("small text file ") + QByteArray::number(i)};
    });
    runOver(state, corpus);
}

void BM_AddMetaDataExifPhotos(benchmark::State &state)
{
    static const QByteArray photo = photoWithExif();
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
    static const QByteArray media[] = {read("tagged.mp3"), read("tone.wav"), read("clip.mp4")};
    static const char *const extensions[] = {"mp3", "wav", "mp4"};
    static const Corpus corpus(100, [](int i) {
        return std::pair{QStringLiteral("media %1.%2").arg(i).arg(QLatin1String(extensions[i % 3])), media[i % 3]};
    });
    runOver(state, corpus);
}

BENCHMARK(BM_AddMetaDataPlainFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddMetaDataExifPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddMetaDataMediaFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillon
