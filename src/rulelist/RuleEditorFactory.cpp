#include "rulelist/RuleEditorFactory.h"

#include "rulelist/RuleTableCellView.h"

#include <QHash>

namespace quillon {

namespace {

QHash<QString, RuleEditorFactory::Factory> &factories()
{
    static QHash<QString, RuleEditorFactory::Factory> table;
    return table;
}

} // namespace

RuleTableCellView *RuleEditorFactory::create(const QString &className, QWidget *parent)
{
    const auto it = factories().constFind(className);
    if (it != factories().constEnd() && *it)
        return (*it)(parent);
    return new RuleTableCellView(parent);
}

void RuleEditorFactory::registerEditor(const QString &className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

} // namespace quillon
