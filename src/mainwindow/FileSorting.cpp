/*
 * Reorders a file list in place, either by one metadata value or by the name a table column shows.
 * Both go through sortDecorated. It computes each file's key once into a vector that matches the
 * files by position, stable-sorts positions by those keys, and then rebuilds the list.
 * readsAsNumber decides whether a metadata value ranks and compares as a number.
 */
#include "mainwindow/FileSorting.h"

#include "platform/PathUtil.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillon::filesorting {

bool readsAsNumber(const QString &text, double *value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    // A stop before the end means trailing text. For example, "1e5" stops at 'e' and "12 " stops
    // at the space, so both fail.
    if (digits == 0 || i != n)
        return false;
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    if (value)
        *value = parsed;
    return true;
}

namespace {

struct MetaSortKey {
    int rank = 2; // 0 number, 1 text, 2 no value
    double number = 0;
    QString text;
};

// Sorting positions instead of files lets each comparison find its precomputed key.
// std::stable_sort keeps items with equal keys in their incoming order.
template <typename Key, typename Less>
void sortDecorated(FileList &files, std::vector<Key> keys, Less less)
{
    std::vector<qsizetype> order(size_t(files.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    FileList sorted;
    sorted.reserve(files.size());
    for (qsizetype index : order)
        sorted.append(files[index]);
    files = std::move(sorted);
}

} // namespace

void sortByMetaKey(FileList &files, const QString &key)
{
    // Every key starts at rank 2, so items with no metadata, or without this key, sort last.
    std::vector<MetaSortKey> keys(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto &meta = files[i]->meta();
        if (!meta)
            continue;
        const auto it = meta->constFind(key);
        if (it == meta->constEnd())
            continue;
        MetaSortKey &k = keys[size_t(i)];
        // Example values "10", "9" and "abc", plus one missing value, come out as 9, 10, "abc",
        // then the missing one.
        if (readsAsNumber(*it, &k.number)) {
            k.rank = 0;
        } else {
            k.rank = 1;
            k.text = *it;
        }
    }
    sortDecorated(files, std::move(keys), [](const MetaSortKey &a, const MetaSortKey &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.rank == 0)
            return a.number < b.number;
        if (a.rank == 1)
            return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
        // Two items without a value are never "less", so the stable sort leaves them in input
        // order.
        return false;
    });
}

QCollator fileNameCollator()
{
    // The C locale collates by code units: use a real collation then.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void sortByColumn(FileList &files, Column column, bool ascending)
{
    const QCollator collator = fileNameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(files.size()));
    for (const FilePtr &file : files) {
        // CurrentName uses the resource's last component. NewName uses the last component of
        // destinationPath, which can be empty.
        const QString name = column == Column::CurrentName ? file->resourceLastComponent()
                                                           : path::lastPathComponent(file->destinationPath());
        keys.push_back(collator.sortKey(name));
    }
    sortDecorated(files, std::move(keys), [ascending](const QCollatorSortKey &a, const QCollatorSortKey &b) {
        // For a descending sort the arguments are swapped rather than the result negated. Equal
        // keys therefore stay "not less" both ways and keep their input order.
        return ascending ? a.compare(b) < 0 : b.compare(a) < 0;
    });
}

} // namespace quillon::filesorting
