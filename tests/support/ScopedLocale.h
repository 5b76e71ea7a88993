#pragma once

#include <QByteArray>

namespace quillon::testing {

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
