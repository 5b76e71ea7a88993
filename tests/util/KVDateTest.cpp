/*
 * Tests KVDate's formatting by pinning ICU's default locale and time zone around each case. The
 * table checks the display and file-name patterns side by side, which differ only in the time
 * separators. The later tests check conversion into the current zone, the shape of the current
 * time, and splitting a count of seconds.
 */
#include "util/KVDate.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using namespace quillon;

namespace {

QDateTime utc(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

// Pins ICU's default locale and time zone for one test.
class PinnedLocale
{
public:
    // The previous locale is copied and the previous zone cloned before anything changes; the
    // destructor hands the zone back through adoptDefault, which takes ownership, hence release.
    PinnedLocale(const char *locale, const char *zone)
        : previousLocale_(icu::Locale::getDefault()), previousZone_(icu::TimeZone::createDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~PinnedLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousLocale_, status);
        icu::TimeZone::adoptDefault(previousZone_.release());
    }

private:
    icu::Locale previousLocale_;
    std::unique_ptr<icu::TimeZone> previousZone_;
};

struct DateCase
{
    const char *name;
    const char *locale;
    QDateTime date;
    const char *display;
    const char *filename;
};

class DateTest : public ::testing::TestWithParam<DateCase>
{
};

} // namespace

TEST_P(DateTest, FormatsInBothPatterns)
{
    const DateCase &c = GetParam();
    PinnedLocale pin(c.locale, "UTC");
    EXPECT_EQ(KVDate::formattedStringForDate(c.date), QString::fromUtf8(c.display));
    EXPECT_EQ(KVDate::formattedFilenameStringForDate(c.date), QString::fromUtf8(c.filename));
}

// Expected years follow the week-based year: in en_US the Sunday-started week holding 29 Dec 2024
// also holds 1 Jan 2025, so both 29 and 30 Dec show 2025. In de_DE weeks start on Monday, so 29
// Dec still ends a week of 2024. The afternoon row shows a 24-hour clock.
INSTANTIATE_TEST_SUITE_P(Cases, DateTest, ::testing::Values(
    DateCase{"plain", "en_US", utc(2026, 6, 3, 9, 5, 7), "03 Jun 2026 09:05:07", "03 Jun 2026 09-05-07"},
    DateCase{"afternoonIs24Hour", "en_US", utc(2026, 6, 3, 21, 0, 0), "03 Jun 2026 21:00:00", "03 Jun 2026 21-00-00"},
    // The week-based year: 30 Dec 2024 lies in week 1 of 2025.
    DateCase{"weekYearUS", "en_US", utc(2024, 12, 30), "30 Dec 2025 12:00:00", "30 Dec 2025 12-00-00"},
    // Weeks begin on Sunday in the US, on Monday in Germany.
    DateCase{"sundayBeforeUS", "en_US", utc(2024, 12, 29), "29 Dec 2025 12:00:00", "29 Dec 2025 12-00-00"},
    DateCase{"sundayBeforeDE", "de_DE", utc(2024, 12, 29), "29 Dez. 2024 12:00:00", "29 Dez. 2024 12-00-00"},
    DateCase{"mondayDE", "de_DE", utc(2024, 12, 30), "30 Dez. 2025 12:00:00", "30 Dez. 2025 12-00-00"},
    // 1 Jan 2021 still belongs to the last week of 2020 under German rules.
    DateCase{"januaryDE", "de_DE", utc(2021, 1, 1), "01 Jan. 2020 12:00:00", "01 Jan. 2020 12-00-00"}),
    [](const ::testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

TEST(KVDateTest, UsesTheCurrentTimeZone)
{
    PinnedLocale pin("en_US", "Asia/Tokyo");
    // Tokyo is UTC+9, so 20:00 UTC on 31 Dec 2026 is 05:00 on 1 Jan 2027 there.
    EXPECT_EQ(KVDate::formattedFilenameStringForDate(utc(2026, 12, 31, 20)), "01 Jan 2027 05-00-00");
}

TEST(KVDateTest, NowIsFormattedInThePatterns)
{
    PinnedLocale pin("en_US", "UTC");
    const QString now = KVDate::nowFormattedFilename();
    // The current time can't be compared exactly, so only the length is checked against a sample
    // string of the same pattern.
    EXPECT_EQ(now.size(), QString("15 Dec 2026 03-50-00").size());
    EXPECT_FALSE(now.contains(':'));
    EXPECT_EQ(KVDate::nowFormatted().count(':'), 2);
}

TEST(KVDateTest, SplitsSecondsIntoDaysHoursMinutesSeconds)
{
    // 86400, 3600 and 60 are the seconds in a day, an hour and a minute, so 90061 seconds is
    // exactly one of each.
    const QVariantMap one = KVDate::timeLeftInfoForSeconds(86400 + 3600 + 60 + 1);
    EXPECT_EQ(one.value("days").toLongLong(), 1);
    EXPECT_EQ(one.value("hours").toLongLong(), 1);
    EXPECT_EQ(one.value("minutes").toLongLong(), 1);
    EXPECT_EQ(one.value("seconds").toLongLong(), 1);

    const QVariantMap some = KVDate::timeLeftInfoForSeconds(2 * 86400 + 23 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(some.value("days").toLongLong(), 2);
    EXPECT_EQ(some.value("hours").toLongLong(), 23);
    EXPECT_EQ(some.value("minutes").toLongLong(), 59);
    EXPECT_EQ(some.value("seconds").toLongLong(), 59);

    // Negative input splits by truncating toward zero: -61 gives -1 minute and -1 second, not -2
    // minutes and 59 seconds.
    const QVariantMap negative = KVDate::timeLeftInfoForSeconds(-61);
    EXPECT_EQ(negative.value("minutes").toLongLong(), -1);
    EXPECT_EQ(negative.value("seconds").toLongLong(), -1);
}
