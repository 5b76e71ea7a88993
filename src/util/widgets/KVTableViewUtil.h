#pragma once

class QAbstractItemView;

namespace quillon {

// Column sizing of tables.
class KVTableViewUtil
{
public:
    KVTableViewUtil() = delete;

    // The columns share the table's width equally and all stay visible; the
    // user may still resize them, and a change of the table's width is shared
    // alike by every column. Works for table and tree views.
    static void autoResizeColumnsEqually(QAbstractItemView *table);
};

} // namespace quillon
