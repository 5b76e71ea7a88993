#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace quillon {

// Undoes an HTTP Content-Encoding of gzip or deflate as the body arrives,
// handing the plain bytes on in pieces of at most 64 KiB, so a body that
// inflates without end is never held whole. The identity encoding passes
// the bytes through as they are.
class ContentDecoder
{
public:
    // Takes each plain piece; answers false to stop decoding.
    using Sink = std::function<bool(QByteArrayView piece)>;

    // A decoder for the Content-Encoding header's value; none (with the
    // reason in `error`) for an encoding it cannot undo.
    static std::unique_ptr<ContentDecoder> forEncoding(const QByteArray &contentEncoding, QString *error);
    ~ContentDecoder();

    // Decodes `data` into `sink`; false when the data is damaged (see
    // error()) or the sink stopped.
    bool feed(QByteArrayView data, const Sink &sink);
    // Whether the body ended where the encoding says it ends.
    bool isComplete() const;
    QString error() const { return error_; }

private:
    enum class Kind { Identity, Gzip, Deflate };
    struct Stream;

    explicit ContentDecoder(Kind kind);
    bool start(QByteArrayView firstBytes);

    Kind kind_;
    std::unique_ptr<Stream> stream_;
    QByteArray head_; // the first byte of deflate data, until the second comes
    QByteArray out_;  // inflated bytes on their way to the sink
    bool ended_ = false;
    QString error_;
};

} // namespace quillon
