/*
 * Builds a photo-like JPEG in memory with Qt and inserts an EXIF block into it, for the metadata
 * benchmarks. A 320×240 gradient with outlined ellipses is encoded at quality 80 into a QBuffer. A
 * TiffBuilder then collects IFD0, Exif and GPS entries through chained calls, and its APP1 body is
 * wrapped as a 0xE1 segment.
 */
#include "BenchPhoto.h"

#include "engine/ExifBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace quillon::bench {

using test::TiffBuilder;

QByteArray photoWithExif()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    // Forty ellipses at scattered spots, e.g. i = 10 gives centre (370 % 320, 530 % 240) = (50,
    // 50) and radii 8 + 10 % 13 = 18 and 5 + 10 % 7 = 8.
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
    // The first two bytes are the start-of-image marker, so the APP1 segment goes right after it
    // and ahead of every segment Qt wrote.
    return jpeg.left(2) + test::segment(0xE1, t.app1Body()) + jpeg.mid(2);
}

} // namespace quillon::bench
