/*
 * Writes and reads the little-endian flat container for one regular file wrapper. Writing first
 * checks whether the wrapper's stored bytes still parse to the same name and contents, and hands
 * them back if so. Otherwise it lays out the header, the names, a size table and the marked
 * bodies. Reading walks the same layout through a bounds-checked Reader and fails on any short
 * read.
 */
#include "platform/FlatFileWrapper.h"

#include "platform/Ascii.h"

#include <QList>
#include <QtEndian>

namespace quillon {

namespace {

const QByteArray kMagic = QByteArrayLiteral("rtfd");
constexpr quint32 kVersion = 3;
constexpr quint32 kBodyMarker = 1;
constexpr quint32 kExtendedLength = 0x80000000u;
const QByteArray kContentsName = QByteArrayLiteral(".");
const QByteArray kPreferredName = QByteArrayLiteral("__@PreferredName@__");
const QByteArray kUtf8PreferredName = QByteArrayLiteral("__@UTF8PreferredName@__");

void appendUInt32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

class Reader
{
public:
    // Reader holds a reference to data, so the array must outlive it. Each read checks against the
    // bytes left and leaves pos_ unchanged when they fall short.
    explicit Reader(const QByteArray &data) : data_(data) {}

    bool readUInt32(quint32 &value)
    {
        if (data_.size() - pos_ < 4)
            return false;
        value = qFromLittleEndian<quint32>(data_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    bool readBytes(quint32 length, QByteArray &out)
    {
        if (qsizetype(length) > data_.size() - pos_)
            return false;
        out = data_.mid(pos_, length);
        pos_ += length;
        return true;
    }
    bool skip(quint32 length)
    {
        if (qsizetype(length) > data_.size() - pos_)
            return false;
        pos_ += length;
        return true;
    }
    qsizetype remaining() const { return data_.size() - pos_; }

private:
    const QByteArray &data_;
    qsizetype pos_ = 0;
};

} // namespace

QByteArray flatFileWrapperData(const FileWrapper &wrapper)
{
    // Bytes read from an archive go back as read, unless the wrapper was
    // changed since.
    if (!wrapper.serializedRepresentation.isEmpty()) {
        const auto read = fileWrapperFromFlatData(wrapper.serializedRepresentation);
        if (read && read->preferredFilename == wrapper.preferredFilename
            && read->regularFileContents == wrapper.regularFileContents)
            return wrapper.serializedRepresentation;
    }

    QList<QByteArray> names{kContentsName};
    QList<QByteArray> bodies{wrapper.regularFileContents};
    if (!wrapper.preferredFilename.isEmpty()) {
        // An ASCII name is also stored under the older entry; a name with any other character is
        // stored only as UTF-8.
        if (isAscii(wrapper.preferredFilename)) {
            names.append(kPreferredName);
            bodies.append(wrapper.preferredFilename.toLatin1());
        }
        names.append(kUtf8PreferredName);
        bodies.append(wrapper.preferredFilename.toUtf8());
    }

    QByteArray out = kMagic;
    // The zero word and the version are what the reader checks right after the magic.
    appendUInt32(out, 0);
    appendUInt32(out, kVersion);
    appendUInt32(out, quint32(names.size()));
    for (const QByteArray &name : names) {
        appendUInt32(out, quint32(name.size()));
        out.append(name);
    }
    // Each body's size appears twice: in this table and again after that body's kBodyMarker.
    for (const QByteArray &body : bodies)
        appendUInt32(out, quint32(body.size()));
    for (const QByteArray &body : bodies) {
        appendUInt32(out, kBodyMarker);
        appendUInt32(out, quint32(body.size()));
        out.append(body);
    }
    return out;
}

std::optional<FileWrapper> fileWrapperFromFlatData(const QByteArray &data)
{
    if (!data.startsWith(kMagic))
        return std::nullopt;
    Reader in(data);
    quint32 magic = 0, zero = 0, version = 0, count = 0;
    // The first word read is the magic itself, which startsWith already checked.
    if (!in.readUInt32(magic) || !in.readUInt32(zero) || !in.readUInt32(version) || !in.readUInt32(count))
        return std::nullopt;
    if (zero != 0 || version != kVersion)
        return std::nullopt;
    // Each entry needs at least a name length, a size and a body header.
    if (qsizetype(count) > in.remaining() / 16)
        return std::nullopt;

    // Each entry needs four words, so a count above a sixteenth of the remaining bytes cannot fit,
    // and reserve is never asked for more than the data could hold. For example, 100 bytes left
    // allow at most 6 entries.
    QList<QByteArray> names;
    names.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        QByteArray name;
        if (!in.readUInt32(length) || !in.readBytes(length, name))
            return std::nullopt;
        names.append(name);
    }
    // The size table is only stepped over; each body is read by the length in its own header.
    for (quint32 i = 0; i < count; ++i) {
        quint32 size = 0;
        if (!in.readUInt32(size))
            return std::nullopt;
    }

    FileWrapper wrapper;
    wrapper.serializedRepresentation = data;
    bool haveContents = false, haveUtf8Name = false;
    for (quint32 i = 0; i < count; ++i) {
        quint32 marker = 0, length = 0, padding = 0;
        if (!in.readUInt32(marker) || !in.readUInt32(length))
            return std::nullopt;
        // A length equal to kExtendedLength means the real length and a padding count follow; the
        // padding bytes after the body are skipped.
        if (length == kExtendedLength && (!in.readUInt32(length) || !in.readUInt32(padding)))
            return std::nullopt;
        QByteArray body;
        if (!in.readBytes(length, body) || !in.skip(padding))
            return std::nullopt;

        const QByteArray &name = names[i];
        // Only the first "." entry counts. The UTF-8 name wins wherever it sits: it overwrites an
        // ASCII name read before it, and an ASCII name read after it is ignored.
        if (name == kContentsName && !haveContents) {
            wrapper.regularFileContents = body;
            haveContents = true;
        } else if (name == kUtf8PreferredName && !haveUtf8Name) {
            wrapper.preferredFilename = QString::fromUtf8(body);
            haveUtf8Name = true;
        } else if (name == kPreferredName && !haveUtf8Name && wrapper.preferredFilename.isEmpty()) {
            wrapper.preferredFilename = QString::fromLatin1(body);
        }
    }
    return wrapper;
}

} // namespace quillon
