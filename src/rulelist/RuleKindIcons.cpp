/*
 * Maps an icon name to the SVG of that name among the application's resources, for example
 * "AddText" to ":/icons/AddText.svg".
 */
#include "rulelist/RuleKindIcons.h"

namespace quillon {

QIcon ruleKindIcon(const QString &iconName)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(iconName));
}

} // namespace quillon
