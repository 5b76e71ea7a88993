#pragma once

#include "platform/AttributedString.h"

#include <QByteArray>

#include <optional>

namespace quillon {

// The flat "rtfd" container that holds a file wrapper's serialized form
// (little-endian): "rtfd", 0, version 3, the entry count, the names, the
// sizes, then one body per entry. A regular file keeps its contents under
// "." and its preferred name under "__@PreferredName@__" (ASCII) and
// "__@UTF8PreferredName@__" (UTF-8).

// The wrapper's serializedRepresentation when it has one that still matches
// its name and contents, else its regular file written anew.
QByteArray flatFileWrapperData(const FileWrapper &wrapper);

// Null when the bytes are not a well-formed container. A container without
// a "." entry (a folder) keeps empty contents; serializedRepresentation holds
// the bytes as read in every case.
std::optional<FileWrapper> fileWrapperFromFlatData(const QByteArray &data);

} // namespace quillon
