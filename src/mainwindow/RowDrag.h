#pragma once

#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

// The rows of a drag that started in a list table: the span from the first
// to the last dragged row, gaps included, and the dragged items in row order.
template <typename Item>
class RowDrag
{
public:
    struct Range {
        int location = 0;
        int length = 0;
    };

    void begin(const QList<int> &rows, const QList<Item> &list)
    {
        if (rows.isEmpty())
            return;
        range_ = {rows.first(), rows.last() - rows.first() + 1};
        QList<Item> dragged;
        for (int row : rows) {
            if (row >= 0 && row < list.size())
                dragged.append(list[row]);
        }
        items_ = std::move(dragged);
    }
    void end()
    {
        range_ = {};
        items_.reset();
    }

    Range range() const { return range_; }
    const std::optional<QList<Item>> &items() const { return items_; }
    // A move may go above any row but those of the span and the one below it.
    bool acceptsMoveTo(int row) const { return row < range_.location || row > range_.location + range_.length; }

    // Where dragged item i (at `from` now) goes for a drop above `row`: the
    // dragged items arrive together in their former order.
    static qsizetype moveTarget(qsizetype from, int row, qsizetype i)
    {
        const qsizetype to = row + i;
        return from < to ? to - (i + 1) : to;
    }

    // The row numbers as decimal text, one a line, under `type`.
    static QMimeData *rowNumbersMimeData(const char *type, const QList<int> &rows)
    {
        QStringList numbers;
        for (int row : rows)
            numbers.append(QString::number(row));
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(type), numbers.join(u'\n').toUtf8());
        return data;
    }

private:
    Range range_;
    std::optional<QList<Item>> items_;
};

} // namespace quillon
