#pragma once
// Pictures from bytes: the kind by the first two bytes, and decoding through QImageReader
// with a limit on the pixels the header declares, checked before anything is decoded.
// Qt GUI only (no widgets), shared by the picture routines and the picture fuzz target.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velmor {

// Picture kinds by the first two bytes (little-endian 16-bit value).
enum TImageKind : int {
    ikNone = 0,
    ikBitmap = 1, // 0x4D42 "BM"
    ikJpeg = 2,   // 0xD8FF
    ikGif = 3,    // 0x4947 "GI"
    ikPng = 4,    // 0x5089
};

// A loaded picture: its encoded bytes (kept so that an animated GIF can play and a saved
// copy keeps its format) and its first frame. Safe to make and pass between threads.
struct TGraphic
{
    int kind = ikNone;
    QByteArray data;
    QImage image;
    bool animated = false;

    bool isNull() const { return image.isNull(); }
    QSize size() const { return image.size(); }
};

// The kind of the first two bytes; ikNone for anything else or fewer bytes.
int DetectImageType(const QByteArray &data);

// True when a picture of that size is not empty and has at most maxPixels pixels.
bool PictureSizeAllowed(const QSize &size, qint64 maxPixels);

// Decodes the data by its kind; a null graphic for ikNone, data that does not decode, or a
// header that declares more than maxPixels pixels (refused before decoding: a few hundred
// bytes may declare gigabytes).
TGraphic DecodeGraphic(const QByteArray &data, qint64 maxPixels);

} // namespace velmor
