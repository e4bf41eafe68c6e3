#pragma once
// Readable gtest messages for Qt values.

#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
// Control characters are written as escapes: a raw line break would split a case's name in
// ctest's list and hide where a text ends.
inline void PrintTo(const QString &text, std::ostream *os)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *os << '"';
    for (const char c : text.toStdString()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            *os << "\\n";
        else if (c == '\t')
            *os << "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            *os << "\\x" << kHex[byte >> 4] << kHex[byte & 0xf];
        else
            *os << c;
    }
    *os << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (const QString &text : list) {
        PrintTo(text, os);
        *os << ' ';
    }
    *os << ']';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << bytes.toHex(' ').toStdString();
}
QT_END_NAMESPACE
