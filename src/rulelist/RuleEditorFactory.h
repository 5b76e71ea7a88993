#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quillon {

class RuleTableCellView;

// Editor views by rule class name; a class without its own editor gets the
// base view.
class RuleEditorFactory
{
public:
    using Factory = std::function<RuleTableCellView *(QWidget *parent)>;

    static RuleTableCellView *create(const QString &className, QWidget *parent);
    static void registerEditor(const QString &className, Factory factory);
};

} // namespace quillon
