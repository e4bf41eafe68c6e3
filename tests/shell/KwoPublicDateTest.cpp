// Service times shown in UTC+8 whatever the machine's zone, friendly ages, clocks.

#include "QtTestPrinters.h"
#include "uKwoPublicDate.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <ctime>

using namespace velmor;

namespace {

// 2021-01-01 00:00:00.999 UTC, which is 08:00:00 in UTC+8.
const QString kNewYearUtcMs = QStringLiteral("1609459200999");

// Sets TZ for one scope, then restores it, or unsets it if it was unset before. Calling tzset
// after each change makes the C library reread the zone.
class ScopedTz
{
public:
    explicit ScopedTz(const QByteArray &zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTz()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

class ZoneTest : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(ZoneTest, ServiceTimeIsUtcPlusEightWallClock)
{
    ScopedTz tz(GetParam());
    // The string carries 999 ms, yet the time compares equal to 08:00:00.000, so the milliseconds
    // are dropped rather than rounded up to 08:00:01.
    const QDateTime t = UnixMsToDateTime(kNewYearUtcMs);
    EXPECT_EQ(t.date(), QDate(2021, 1, 1));
    EXPECT_EQ(t.time(), QTime(8, 0, 0));
    EXPECT_EQ(FormatUnixMs(kNewYearUtcMs), QStringLiteral("2021-01-01 08:00:00"));
    // 1609545599000 is 86399 s after the constant, which is 23:59:59 UTC on 1 January and so 07:59
    // on the 2nd in UTC+8. The pattern is in Delphi style, where nn means minutes.
    EXPECT_EQ(FormatUnixMs(QStringLiteral("1609545599000"), QStringLiteral("yyyy.mm.dd hh:nn")),
              QStringLiteral("2021.01.02 07:59"));
}

TEST_P(ZoneTest, FriendlyTimeOfAServiceTimeComparesInstants)
{
    ScopedTz tz(GetParam());
    const qint64 ninetySecondsAgo = QDateTime::currentMSecsSinceEpoch() - 90'000;
    // 90 s comes out as a whole minute in every zone only if instants are compared, not wall
    // clocks.
    EXPECT_EQ(FriendlyTime(UnixMsToDateTime(QString::number(ninetySecondsAgo))), QStringLiteral("1分钟前"));
}

// The zones run from UTC-11 (Pago Pago) to UTC+14 (Kiritimati), plus UTC and the service's own
// UTC+8.
INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest,
                         ::testing::Values("UTC0", "America/New_York", "Asia/Shanghai",
                                           "Pacific/Kiritimati", "Pacific/Pago_Pago"));

TEST(UnixMsTest, NotANumberGivesNoTime)
{
    EXPECT_TRUE(UnixMsToDateTime(QStringLiteral("abc")).isNull());
    EXPECT_TRUE(UnixMsToDateTime(QString()).isNull());
    EXPECT_EQ(FormatUnixMs(QStringLiteral("12x")), QString());
}

struct PatternCase
{
    // A Delphi-style date pattern and the Qt pattern it is expected to become.
    const char16_t *delphi;
    const char16_t *qt;
    friend void PrintTo(const PatternCase &c, std::ostream *os) { *os << QString::fromUtf16(c.delphi).toStdString(); }
};

class PatternTest : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(PatternTest, DelphiPatternMapsToQt)
{
    EXPECT_EQ(DelphiToQtDatePattern(QString::fromUtf16(GetParam().delphi)), QString::fromUtf16(GetParam().qt));
}

// In Delphi patterns m is the month and nn the minutes, while mm right after hh stays minutes, as
// the "hh:mm" case shows. Text in double quotes becomes Qt single-quoted text, and the last case
// covers unquoted letters.
INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest,
                         ::testing::Values(PatternCase{u"yyyy-mm-dd hh:nn:ss", u"yyyy-MM-dd hh:mm:ss"},
                                           PatternCase{u"yyyy.mm.dd", u"yyyy.MM.dd"},
                                           PatternCase{u"hh:mm", u"hh:mm"},
                                           PatternCase{u"m/d", u"M/d"},
                                           PatternCase{u"yyyy年m月d日", u"yyyy年M月d日"},
                                           PatternCase{u"\"at\" hh:nn", u"'at' hh:mm"},
                                           PatternCase{u"hh:nn at", u"hh:mm 'a''t'"}));

struct AgeCase
{
    qint64 secondsAgo;
    const char16_t *expected;
    friend void PrintTo(const AgeCase &c, std::ostream *os) { *os << c.secondsAgo << "s"; }
};

class FriendlyTimeTest : public ::testing::TestWithParam<AgeCase>
{
};

TEST_P(FriendlyTimeTest, FirstWholeUnitAboveZero)
{
    // A fixed "now" in UTC keeps the cases independent of the machine's clock and zone.
    const QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(FriendlyTime(now.addSecs(-GetParam().secondsAgo), now), QString::fromUtf16(GetParam().expected));
}

constexpr qint64 kDay = 86400;
// Ages at or below zero read as just now. Each age shows only its largest whole unit, truncated,
// so 3 h 59 s is 3 hours. The 365-day and 365¼-day cases show that a year counts as more than 365
// days, so a full 365 days is still 11 months, while 1000 days is 2 years.
INSTANTIATE_TEST_SUITE_P(Ages, FriendlyTimeTest,
                         ::testing::Values(AgeCase{-30, u"刚刚"}, AgeCase{0, u"刚刚"},
                                           AgeCase{1, u"1秒前"}, AgeCase{59, u"59秒前"},
                                           AgeCase{90, u"1分钟前"}, AgeCase{3 * 3600 + 59, u"3小时前"},
                                           AgeCase{30 * kDay, u"30天前"}, AgeCase{31 * kDay, u"1个月前"},
                                           AgeCase{365 * kDay, u"11个月前"},
                                           AgeCase{365 * kDay + kDay / 4, u"1年前"},
                                           AgeCase{1000 * kDay, u"2年前"}));

struct ClockCase
{
    const char16_t *seconds;
    const char16_t *clock;
    friend void PrintTo(const ClockCase &c, std::ostream *os) { *os << '"' << QString::fromUtf16(c.seconds).toStdString() << '"'; }
};

class SecondsToClockTest : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P(SecondsToClockTest, Formats)
{
    EXPECT_EQ(SecondsToClock(QString::fromUtf16(GetParam().seconds)), QString::fromUtf16(GetParam().clock));
}

// Under an hour the result is mm:ss; otherwise it is hours:mm:ss, with the hours growing past two
// digits. Text that is not a number reads as zero, but empty text gives empty text.
INSTANTIATE_TEST_SUITE_P(Clocks, SecondsToClockTest,
                         ::testing::Values(ClockCase{u"65", u"01:05"}, ClockCase{u"3725", u"01:02:05"},
                                           ClockCase{u"0", u"00:00"}, ClockCase{u"3600", u"01:00:00"},
                                           ClockCase{u"360000", u"100:00:00"}, ClockCase{u"abc", u"00:00"},
                                           ClockCase{u"", u""}));

// 1900 is not a leap year and 2000 is, following the century rule. Month 13 gives 0 rather than
// failing.
TEST(DaysInMonthTest, LeapYearsAndMonthLengths)
{
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
}
