#pragma once

#include <QList>
#include <QString>

class QMenu;
class QWidget;

namespace quillon {

// The menu of common regular-expression constructs of the RegEx editor.
class RegExSyntaxMenu
{
public:
    struct Entry
    {
        QString syntax;
        QString description;
    };

    // The twelve constructs, in menu order.
    static const QList<Entry> &entries();
    // "syntax (description)".
    static QString titleOf(const Entry &entry);

    // A new menu of the entries; each action holds its syntax as data.
    static QMenu *build(QWidget *parent = nullptr);
};

} // namespace quillon
