#include "uPictureDecode.h"

#include <QBuffer>
#include <QImageReader>

namespace velmor {

int DetectImageType(const QByteArray &data)
{
    if (data.size() < 2)
        return ikNone;
    const quint16 head = quint16(quint8(data[0])) | quint16(quint8(data[1])) << 8;
    switch (head) {
    case 0x4D42: return ikBitmap;
    case 0xD8FF: return ikJpeg;
    case 0x4947: return ikGif;
    case 0x5089: return ikPng;
    default: return ikNone;
    }
}

bool PictureSizeAllowed(const QSize &size, qint64 maxPixels)
{
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() <= maxPixels;
}

namespace {

// The size a picture will be decoded at. A GIF is drawn on its logical screen (header bytes
// 6..9), which Qt's reader does not report: it gives the first frame's size, so a frame of
// 2 x 2 pixels could come with a screen of thousands squared.
QSize declaredSize(QImageReader &reader, int kind, const QByteArray &data)
{
    const QSize size = reader.size();
    if (kind != ikGif)
        return size;
    if (data.size() < 10)
        return {};
    const auto word = [&](int at) { return int(quint8(data[at])) | int(quint8(data[at + 1])) << 8; };
    return size.expandedTo(QSize(word(6), word(8)));
}

} // namespace

TGraphic DecodeGraphic(const QByteArray &data, qint64 maxPixels)
{
    static const char *const formats[] = {nullptr, "bmp", "jpeg", "gif", "png"};
    TGraphic graphic;
    const int kind = DetectImageType(data);
    if (kind == ikNone)
        return graphic;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formats[kind]);
    // The kind is known from the first bytes: probing would load every image plugin
    // installed, each asked in turn, before Qt falls back to its built-in PNG reader.
    reader.setAutoDetectImageFormat(false);
    // The header's size decides before a single pixel is allocated: a few hundred bytes
    // may declare a picture of gigabytes.
    if (!PictureSizeAllowed(declaredSize(reader, kind, data), maxPixels))
        return graphic;
    const QImage first = reader.read();
    if (first.isNull())
        return graphic;
    graphic.kind = kind;
    graphic.data = data;
    graphic.image = first;
    graphic.animated = kind == ikGif && reader.imageCount() > 1;
    return graphic;
}

} // namespace velmor
