#pragma once
// Text routines of uKwoPublic: GUID names, measuring, eliding and wrapping by pixel width,
// splitting, and the GBK byte counts the service uses for lengths of user texts.
//
// Widths are measured with the QFontMetrics the caller draws with. A "character" is one
// grapheme (a Chinese character, a surrogate pair, a letter with its combining marks):
// it is never cut in two.

#include <QByteArray>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace velmor {

// A fresh GUID as 32 lower-case hexadecimal digits, without "-", "{" and "}".
QString NewGuidName();

// Appends to `list` the longest leading part of `text` that is at most `width` pixels
// wide, then (when something was left) the rest. One entry when the whole text fits; the
// first entry may be empty when not even the first character fits.
void SplitByWidth(const QString &text, const QFontMetrics &canvas, int width, QStringList &list);

// The first part of SplitByWidth, followed by "..." when the text had to be cut.
QString ElideText(const QString &text, const QFontMetrics &canvas, int width);

// Breaks `text` into lines of at most `width` pixels joined by line feeds. A carriage
// return ends a line (the line feed after it stays and separates the lines); the result
// never ends with the line feed added by wrapping. A character wider than `width` alone
// stays on its own line.
QString WrapText(const QString &text, const QFontMetrics &canvas, int width);

// WrapText, then SplitString on line feeds.
QStringList WrapTextToList(const QString &text, const QFontMetrics &canvas, int width);

// A tooltip that shows `text` exactly as written. Qt takes a tooltip that looks like markup
// for rich text, so another user's "<img src=...>" in a name or description would load a
// local picture and could pass for the client's own formatting.
QString PlainToolTip(const QString &text);

// Appends the pieces between separators; the last piece only when it is not empty.
void SplitString(const QString &text, const QString &separator, QStringList &list);

// GBK, the code page of the service's byte lengths and of the configuration records.
// Characters GBK cannot hold become one "?" byte.
QByteArray GbkEncode(const QString &text);
QString GbkDecode(const QByteArray &bytes);
qsizetype GbkByteLength(const QString &text);
// The longest leading part of `text` whose GBK form has at most `maxBytes` bytes, never
// cutting a double-byte character.
QString GbkLeft(const QString &text, qsizetype maxBytes);

} // namespace velmor
