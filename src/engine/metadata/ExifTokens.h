#pragma once

#include "engine/File.h"
#include "engine/metadata/ExifReader.h"

#include <QDateTime>
#include <QList>
#include <QPair>

#include <optional>

namespace quillon {

// The 37 token values of a parsed record, every one of them also when the
// image lacks the field.
QList<QPair<QString, QString>> exifTokenValues(const ExifRecord &record);

// "YYYY:MM:DD HH:MM:SS" in local time, read strictly; empty when the text
// is anything else or names no real moment.
std::optional<QDateTime> parseExifDate(const QString &text);

} // namespace quillon
