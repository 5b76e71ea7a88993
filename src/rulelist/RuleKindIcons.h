#pragma once

#include <QIcon>
#include <QString>

namespace quillon {

// The palette icon of a rule kind, by its icon name (the kind's repoId).
QIcon ruleKindIcon(const QString &iconName);

} // namespace quillon
