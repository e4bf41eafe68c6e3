#pragma once
// Date and time routines of uKwoPublic. Service times are epoch milliseconds shown in
// UTC+8 whatever the machine's time zone.

#include <QDateTime>
#include <QString>

namespace velmor {

// The moment `ms` (decimal text, milliseconds since 1970-01-01 UTC) as a date-time whose
// date() and time() are the wall clock of UTC+8. Invalid (isNull) when the text is not a
// whole number.
QDateTime UnixMsToDateTime(const QString &ms);

// UnixMsToDateTime formatted with a Delphi-style pattern ("yyyy-mm-dd hh:nn:ss" when the
// pattern is empty; "mm" after an hour means minutes, "nn" is always minutes). Empty text
// when `ms` is not a number.
QString FormatUnixMs(const QString &ms, const QString &pattern = {});

// A Delphi FormatDateTime pattern in the syntax of QDateTime::toString.
QString DelphiToQtDatePattern(const QString &pattern);

// How long ago `t` was: "3年前", "2个月前", "5天前", "1小时前", "1分钟前", "9秒前" (years of
// 365.25 days, months of 30.4375 days; the first unit above 0 wins), or "刚刚" when `t` is
// now or later. Compares instants, so any time zone of `t` is fine.
QString FriendlyTime(const QDateTime &t);
QString FriendlyTime(const QDateTime &t, const QDateTime &now);

// "mm:ss", or "hh:mm:ss" from one hour on; empty for empty text, "00:00" for a non-number.
QString SecondsToClock(const QString &seconds);

// 28 to 31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

} // namespace velmor
