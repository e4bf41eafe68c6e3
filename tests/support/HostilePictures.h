#pragma once
// Small picture files whose headers declare a huge picture: a few hundred bytes that would
// take gigabytes once decoded. Each starts as a real tiny picture made by Qt and gets its
// declared size patched in (with the PNG chunk checksum fixed), so a reader sees a sound
// file. Header-only; needs Qt GUI.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace velmor::test {

inline QByteArray encodedPicture(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray tinyPicture(const char *format)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encodedPicture(image, format);
}

inline quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A 2 x 2 PNG whose IHDR says width x height (its data stays that of 2 x 2: decoding would
// fail late, after the picture's memory was taken).
inline QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray png = tinyPicture("png");
    // Signature (8), length (4), "IHDR" at 12, width at 16, height at 20, CRC at 29.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(crc32Of(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A GIF whose logical screen is width x height around one 2 x 2 frame.
inline QByteArray gifDeclaring(quint16 width, quint16 height)
{
    // Qt writes no GIF: a hand-made 2 x 2 file with a two-colour table.
    QByteArray gif = QByteArray::fromBase64("R0lGODlhAgACAIAAAP8AAAAAACwAAAAAAgACAAACAoRRADs=");
    qToLittleEndian(width, gif.data() + 6);
    qToLittleEndian(height, gif.data() + 8);
    return gif;
}

inline QByteArray bmpDeclaring(qint32 width, qint32 height)
{
    QByteArray bmp = tinyPicture("bmp");
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    return bmp;
}

// A JPEG whose start-of-frame marker says width x height.
inline QByteArray jpegDeclaring(quint16 width, quint16 height)
{
    QByteArray jpeg = tinyPicture("jpeg");
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

} // namespace velmor::test
