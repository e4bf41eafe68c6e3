/*
 * Turns service times (epoch milliseconds as text) into wall-clock time at a fixed UTC+8 offset.
 * It also turns Delphi date patterns into QDateTime::toString syntax and gives relative ages,
 * clock strings and month lengths. FormatUnixMs chains UnixMsToDateTime with
 * DelphiToQtDatePattern. FriendlyTime walks a unit table from the largest unit to the smallest.
 */
#include "uKwoPublicDate.h"

#include <QDate>

#include <cmath>

namespace velmor {
namespace {

// A fixed offset with no daylight saving, so results do not depend on the machine's zone.
constexpr int kServiceUtcOffsetSecs = 8 * 3600;
constexpr double kSecsPerDay = 86400.0;
constexpr double kDaysPerYear = 365.25;
// 365.25 / 12, so twelve months make one year.
constexpr double kDaysPerMonth = 30.4375;

const QString kDefaultPattern = QStringLiteral("yyyy-mm-dd hh:nn:ss");

struct Unit
{
    double seconds;
    const char16_t *suffix;
};

// Ordered largest first: FriendlyTime stops at the first unit whose whole count is above 0, so
// this order picks the unit.
const Unit kUnits[] = {
    {kDaysPerYear * kSecsPerDay, u"年前"},
    {kDaysPerMonth * kSecsPerDay, u"个月前"},
    {kSecsPerDay, u"天前"},
    {3600, u"小时前"},
    {60, u"分钟前"},
    {1, u"秒前"},
};

// Counts how often the character at `from` repeats, ignoring case, and never returns less than 1:
// "yYyy-" at 0 gives 4.
qsizetype runLength(const QString &text, qsizetype from)
{
    qsizetype n = 1;
    while (from + n < text.size() && text[from + n].toLower() == text[from].toLower())
        ++n;
    return n;
}

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QDateTime UnixMsToDateTime(const QString &ms)
{
    bool ok = false;
    const qint64 value = ms.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    // Integer division drops the milliseconds: 1500 becomes 1 second, and -1500 becomes -1, toward
    // 1970.
    return QDateTime::fromSecsSinceEpoch(value / 1000, Qt::OffsetFromUTC, kServiceUtcOffsetSecs);
}

QString DelphiToQtDatePattern(const QString &pattern)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        // Quoted text becomes a Qt literal in single quotes, with any single quote inside doubled;
        // an unclosed quote takes the rest of the pattern.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += u'\'' + pattern.mid(i + 1, end - i - 1).replace(u'\'', QStringLiteral("''")) + u'\'';
            // For an unclosed quote, end is the size, so i passes the end and the loop stops.
            i = end + 1;
            continue;
        }
        const qsizetype n = runLength(pattern, i);
        const QChar lower = c.toLower();
        if (lower == u'y' || lower == u'd' || lower == u's' || lower == u'z') {
            out += QString(n, lower);
            afterHour = false;
        } else if (lower == u'h') {
            out += QString(n, lower);
            afterHour = true;
        } else if (lower == u'n' || (lower == u'm' && afterHour)) {
            out += QString(n, u'm');
            afterHour = false;
        } else if (lower == u'm') {
            out += QString(n, u'M');
        } else if (c.unicode() < 0x80 && c.isLetter()) {
            out += u'\'' + pattern.mid(i, n) + u'\'';
        } else {
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString FormatUnixMs(const QString &ms, const QString &pattern)
{
    const QDateTime t = UnixMsToDateTime(ms);
    if (!t.isValid())
        return {};
    return t.toString(DelphiToQtDatePattern(pattern.isEmpty() ? kDefaultPattern : pattern));
}

QString FriendlyTime(const QDateTime &t)
{
    return FriendlyTime(t, QDateTime::currentDateTime());
}

QString FriendlyTime(const QDateTime &t, const QDateTime &now)
{
    const qint64 elapsed = t.secsTo(now);
    if (elapsed > 0) {
        for (const Unit &unit : kUnits) {
            // 90000 seconds gives 0 years and 0 months, then floor(90000 / 86400) = 1 day.
            const auto n = static_cast<qint64>(std::floor(elapsed / unit.seconds));
            if (n > 0)
                return QString::number(n) + QString::fromUtf16(unit.suffix);
        }
    }
    return QStringLiteral("刚刚");
}

QString SecondsToClock(const QString &seconds)
{
    if (seconds.isEmpty())
        return {};
    bool ok = false;
    const qint64 n = seconds.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral("00:00");
    // 3725 gives hours 1 and the clock "02:05", so the result is "01:02:05"; 125 gives "02:05".
    const qint64 hours = n / 3600;
    const QString clock = twoDigits((n % 3600) / 60) + u':' + twoDigits(n % 60);
    return hours > 0 ? twoDigits(hours) + u':' + clock : clock;
}

int DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return QDate(year, month, 1).daysInMonth();
}

} // namespace velmor
