#pragma once

#include "engine/RenamingRule.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace quillon::testing {

using OptionValues = std::vector<std::pair<QString, QVariant>>;

// Sets each named option; fails the test for a name the kind does not declare.
void setOptions(RenamingRule &rule, const OptionValues &values);

// What the preview makes of `name` with this rule alone (the extension set
// aside where the rule asks), for an item of that name in a one-item list.
QString applyToName(const RenamingRulePtr &rule, const QString &name);

// Sets the process locale (LC_ALL) and ICU's default locale for its lifetime.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char *posixName);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;
    bool ok() const { return ok_; }

private:
    QByteArray savedPosix_;
    QByteArray savedIcu_;
    bool ok_ = false;
};

// The process locales the case and sequence tests run under.
inline const char *const kTestLocales[] = {"C.UTF-8", "tr_TR.UTF-8"};

} // namespace quillon::testing
