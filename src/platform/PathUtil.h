#pragma once

#include <QString>
#include <QStringView>

// Path string operations with the semantics the renaming code relies on.
// Every place that needs a name's extension uses these, never QFileInfo.
namespace quillon::path {

// Last component, trailing slashes ignored ("/a/b/" gives "b"; "/" gives "/").
QString lastPathComponent(QStringView path);

// Everything before the last component ("/a/b" gives "/a", "/a" gives "/", "a" gives "").
QString deletingLastPathComponent(QStringView path);

// Joins with exactly one slash ("/a" + "b" and "/a/" + "b" give "/a/b"; "" + "b" gives "b").
QString appendingPathComponent(QStringView path, QStringView component);

// Text after the last dot of the last component; empty when there is none.
// A name whose only dot is its first character (".profile") has no extension,
// and neither has a name that ends in a dot ("a.").
QString pathExtension(QStringView path);

// Index of the dot that starts the extension, when the path has one and does
// not end in a slash; otherwise -1. Allocates nothing.
qsizetype extensionDotIndex(QStringView path);

// The path without "." and its extension; unchanged when pathExtension is empty.
QString deletingPathExtension(QStringView path);

} // namespace quillon::path
