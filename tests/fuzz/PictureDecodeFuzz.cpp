// Feeds arbitrary bytes to the picture decoder with a small pixel limit. Beyond not crashing,
// it checks that only the four sniffed kinds decode, that no decoded picture (nor any frame
// of an animation) is larger than the limit, and that nothing larger is ever allocated
// (run with -malloc_limit_mb so that an oversized allocation is a finding).

#include "uPictureDecode.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

using namespace velmor;

namespace {

// 1024 x 1024: a picture within it takes at most 4 MB, far below the allocation limit.
constexpr qint64 kMaxPixels = 1024 * 1024;
constexpr int kMaxFrames = 16;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The frames of an animation after the first, as a player would decode them.
void readFrames(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    for (int i = 0; i < kMaxFrames && reader.canRead(); ++i) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        check(PictureSizeAllowed(frame.size(), kMaxPixels));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv); // the JPEG and GIF readers are plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TGraphic graphic = DecodeGraphic(bytes, kMaxPixels);
    if (graphic.isNull())
        return 0;
    check(graphic.kind == DetectImageType(bytes) && graphic.kind != ikNone);
    check(PictureSizeAllowed(graphic.size(), kMaxPixels));
    if (graphic.animated)
        readFrames(bytes);
    return 0;
}
