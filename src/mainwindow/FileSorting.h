#pragma once

#include "engine/File.h"

#include <QCollator>
#include <QString>

namespace quillon {

// Sorting of the file list. Both sorts are stable.
namespace filesorting {

// Ascending by the items' values for a metadata key: values that read as
// numbers first, by value; then the other texts, by code units; then the
// items without a value.
void sortByMetaKey(FileList &files, const QString &key);

// The order a file manager shows names in: the user's locale (a real
// collation in place of C), digits by value, letter case ignored.
QCollator fileNameCollator();

enum class Column { CurrentName, NewName };
// By the name a column shows, in the order of fileNameCollator().
void sortByColumn(FileList &files, Column column, bool ascending);

// Whether a text reads as a number (optional sign, digits, optional
// fraction), and its value.
bool readsAsNumber(const QString &text, double *value);

} // namespace filesorting
} // namespace quillon
