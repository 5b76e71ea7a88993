#pragma once

#include <QString>

namespace quillon {

// One date-pattern field the preferences offer: the pattern ("MMM") and
// what it shows.
class DateFormatItem
{
public:
    DateFormatItem() = default;
    DateFormatItem(const QString &name, const QString &tip) : name_(name), tip_(tip) {}

    static DateFormatItem dateFormatItemWithName(const QString &name, const QString &tip) { return {name, tip}; }

    const QString &name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    const QString &tip() const { return tip_; }
    void setTip(const QString &tip) { tip_ = tip; }

    bool operator==(const DateFormatItem &) const = default;

private:
    QString name_;
    QString tip_;
};

} // namespace quillon
