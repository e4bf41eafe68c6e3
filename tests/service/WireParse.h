/*
 * Decodes request bodies the way a server would, so tests can compare what was sent. parseForm
 * splits an urlencoded body into decoded (name, value) pairs in order, and formNames and formValue
 * are built on it. parseMultipart finds the boundary in the Content-Type header and cuts the body
 * into parts. Each part records its name, file name, content type and raw data, and partNames
 * lists the names in order.
 */
#pragma once
// Reading request bodies the way a server would, for wire tests of the service layer.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace velmor::test {

// Form fields of an x-www-form-urlencoded body, decoded, in order.
inline QList<QPair<QString, QString>> parseForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](const QByteArray &raw) {
            QByteArray text = raw;
            // '+' is turned into a space before percent-decoding, so a literal plus sent as %2B
            // survives. For example, "a+b%2B" decodes to "a b+"; decoding first would turn both
            // into spaces.
            text.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
        };
        fields.append({decode(pair.left(eq)), decode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return fields;
}

inline QStringList formNames(const QByteArray &body)
{
    QStringList names;
    for (const auto &field : parseForm(body))
        names << field.first;
    return names;
}

// The first field with that name wins. An absent field and an empty value both give an empty
// string.
inline QString formValue(const QByteArray &body, const QString &name)
{
    for (const auto &field : parseForm(body)) {
        if (field.first == name)
            return field.second;
    }
    return {};
}

struct MultipartPart
{
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// Parts of a multipart/form-data body whose Content-Type header is `contentType`.
inline QList<MultipartPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<MultipartPart> parts;
    const qsizetype b = contentType.indexOf("boundary=");
    if (b < 0)
        return parts;
    // The offset 9 is the length of "boundary=". Everything after it is taken as the boundary, so
    // it must be the last parameter. Surrounding quotes are stripped: `boundary="xyz"` gives xyz.
    QByteArray boundary = contentType.mid(b + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the closing delimiter, which ends the loop.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2;  // CRLF
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        // The search includes the CRLF before the next delimiter, because that CRLF belongs to the
        // delimiter, not to the part's data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0)
            break;
        MultipartPart part;
        // Header lines are split on '\n', and trimmed() removes the '\r' left at their ends. The
        // offset 13 is the length of "content-type:".
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                auto attribute = [&](const QByteArray &key) {
                    const qsizetype at = l.indexOf(key + "=\"");
                    if (at < 0)
                        return QString();
                    const qsizetype start = at + key.size() + 2;
                    return QString::fromUtf8(l.mid(start, l.indexOf('"', start) - start));
                };
                part.name = attribute("name");
                part.fileName = attribute("filename");
            }
        }
        // The data starts after the blank line (headEnd + 4) and stops at the CRLF before the next
        // delimiter.
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Skipping the CRLF puts pos on the next delimiter's "--", so the loop's delimiter step
        // lines up again.
        pos = next + 2;
    }
    return parts;
}

inline QStringList partNames(const QList<MultipartPart> &parts)
{
    QStringList names;
    for (const MultipartPart &part : parts)
        names << part.name;
    return names;
}

} // namespace velmor::test
