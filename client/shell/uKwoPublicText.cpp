#include "uKwoPublicText.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>

namespace velmor {
namespace {

const QString kEllipsis = QStringLiteral("...");
const QChar kLineFeed = u'\n';
const QChar kCarriageReturn = u'\r';

// Positions of every character boundary after position 0, the end of the text included.
QList<qsizetype> characterEnds(const QString &text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}

} // namespace

QString NewGuidName()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

void SplitByWidth(const QString &text, const QFontMetrics &canvas, int width, QStringList &list)
{
    if (canvas.horizontalAdvance(text) <= width) {
        list.append(text);
        return;
    }
    qsizetype fits = 0;
    for (qsizetype end : characterEnds(text)) {
        if (canvas.horizontalAdvance(text.left(end)) > width)
            break;
        fits = end;
    }
    list.append(text.left(fits));
    list.append(text.mid(fits));
}

QString ElideText(const QString &text, const QFontMetrics &canvas, int width)
{
    QStringList parts;
    SplitByWidth(text, canvas, width, parts);
    return parts.size() > 1 ? parts.first() + kEllipsis : parts.first();
}

QString PlainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString WrapText(const QString &text, const QFontMetrics &canvas, int width)
{
    QString result;
    QString line;
    qsizetype start = 0;
    for (qsizetype end : characterEnds(text)) {
        const QString character = text.mid(start, end - start);
        start = end;
        // A carriage return ends the line; a line feed after it (one character with it)
        // stays and separates the lines.
        if (character.startsWith(kCarriageReturn)) {
            result += line;
            line = character.mid(1);
            continue;
        }
        // A line feed kept in the line (after a carriage return) starts a new visual line,
        // so only what follows it counts against the width.
        const QString visible = line.mid(line.lastIndexOf(kLineFeed) + 1);
        if (!visible.isEmpty() && character != kLineFeed
            && canvas.horizontalAdvance(visible + character) > width) {
            result += line + kLineFeed;
            line = character;
        } else {
            line += character;
        }
    }
    if (!line.isEmpty())
        result += line + kLineFeed;
    if (result.endsWith(kLineFeed))
        result.chop(1);
    return result;
}

QStringList WrapTextToList(const QString &text, const QFontMetrics &canvas, int width)
{
    QStringList lines;
    SplitString(WrapText(text, canvas, width), QString(kLineFeed), lines);
    return lines;
}

void SplitString(const QString &text, const QString &separator, QStringList &list)
{
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            list.append(text);
        return;
    }
    QStringList pieces = text.split(separator);
    if (pieces.last().isEmpty())
        pieces.removeLast();
    list.append(pieces);
}

// GBK's single bytes are ASCII. Text that is all ASCII skips the converter, whose first use
// loads the conversion tables: the remembered login is read on the way to the home window.
QByteArray GbkEncode(const QString &text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString GbkDecode(const QByteArray &bytes)
{
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

qsizetype GbkByteLength(const QString &text)
{
    return GbkEncode(text).size();
}

QString GbkLeft(const QString &text, qsizetype maxBytes)
{
    if (GbkByteLength(text) <= maxBytes)
        return text;
    qsizetype fits = 0;
    for (qsizetype end : characterEnds(text)) {
        if (GbkByteLength(text.left(end)) > maxBytes)
            break;
        fits = end;
    }
    return text.left(fits);
}

} // namespace velmor
