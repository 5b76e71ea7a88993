#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillon {

// A platform attribute value as metadata text: the first element of a list,
// texts unchanged, numbers in plain locale-free digits (booleans 1 or 0),
// dates with the user's metadata date pattern. Nothing for other values.
std::optional<QString> metadataText(const QVariant &value);

// A moment formatted with the pattern in "dateFormatMetaDataTextField",
// read afresh for each call.
QString metadataDateText(const QDateTime &moment);

// Locale-free C-style number texts.
QString fixedText(double value, int decimals); // "%.<decimals>f"
QString shortNumberText(double value);         // shortest form that reads back

// Bytes of a file-format text up to the first zero byte: UTF-8 when valid,
// Latin-1 otherwise.
QString byteText(const QByteArray &bytes);

} // namespace quillon
