/*
 * Writes generated images into an output directory and records each one so a Qt resource file can
 * list them. png and ico save through QImage. gif goes through giflib after all frames are reduced
 * to one shared palette. raw and adopt register files written directly or by other steps. Every
 * registration passes through add, which rejects a name already taken regardless of case and
 * stores it lower-cased. A failure prints a message, clears m_ok and lets the run go on. writeQrc
 * emits entries in the order they were recorded, so it belongs after every resource has been
 * added.
 */
#include "ResourceSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <gif_lib.h>

#include <cstdio>
#include <vector>

namespace {

// Colour that translucent pixels are blended onto; it also fills unused palette slots.
constexpr QRgb kMatte = 0xFFFFFFFF;

QRgb matted(QRgb pixel)
{
    const int a = qAlpha(pixel);
    // Linear blend toward the matte by alpha: red 0 at alpha 128 gives (0 * 128 + 255 * 127) / 255
    // = 127.
    const auto mix = [a](int c, int m) { return (c * a + m * (255 - a)) / 255; };
    return qRgb(mix(qRed(pixel), qRed(kMatte)), mix(qGreen(pixel), qGreen(kMatte)),
                mix(qBlue(pixel), qBlue(kMatte)));
}

// Colours of all frames reduced until they fit a 255-entry palette (index 0 is transparent):
// each step drops one more low bit per channel and the bucket keeps its average colour.
class Palette
{
public:
    explicit Palette(const QList<QImage> &frames)
    {
        // Tries coarser buckets until at most 255 remain. At shift 6 each channel keeps only 4
        // values, so there are at most 64 buckets and the loop always ends by then.
        for (int shift = 0; shift <= 6; ++shift) {
            m_shift = shift;
            QHash<quint32, std::array<quint64, 4>> sums;
            for (const QImage &frame : frames)
                for (int y = 0; y < frame.height(); ++y)
                    for (int x = 0; x < frame.width(); ++x) {
                        const QRgb p = frame.pixel(x, y);
                        // Pixels under half opacity go to the transparent index and are not
                        // counted.
                        if (qAlpha(p) < 128)
                            continue;
                        const QRgb c = matted(p);
                        auto &s = sums[key(c)];
                        s[0] += qRed(c), s[1] += qGreen(c), s[2] += qBlue(c), ++s[3];
                    }
            if (sums.size() <= 255) {
                for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
                    const auto &s = it.value();
                    // Indices start at 1 because 0 is kept for transparency; hash order decides
                    // which colour gets which index.
                    m_index.insert(it.key(), int(m_colours.size()) + 1);
                    m_colours.push_back(qRgb(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3])));
                }
                return;
            }
        }
    }

    int indexOf(QRgb pixel) const
    {
        // Opaque pixels are looked up by their bucket; a bucket not seen while building falls back
        // to index 1.
        return qAlpha(pixel) < 128 ? 0 : m_index.value(key(matted(pixel)), 1);
    }

    ColorMapObject *makeMap() const
    {
        ColorMapObject *map = GifMakeMapObject(256, nullptr);
        for (int i = 0; i < 256; ++i) {
            // Slot 0 and every slot past the used colours get the matte; slot 0 is also the
            // transparent colour named in each frame's control block.
            const QRgb c = i >= 1 && i <= int(m_colours.size()) ? m_colours[i - 1] : kMatte;
            map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        return map;
    }

private:
    quint32 key(QRgb c) const
    {
        return (quint32(qRed(c) >> m_shift) << 16) | (quint32(qGreen(c) >> m_shift) << 8) | quint32(qBlue(c) >> m_shift);
    }

    int m_shift = 0;
    QHash<quint32, int> m_index;
    std::vector<QRgb> m_colours;
};

bool writeGif(const QString &path, const QList<GifFrame> &frames)
{
    if (frames.isEmpty())
        return false;
    QList<QImage> images;
    for (const GifFrame &f : frames)
        images.push_back(f.image.convertToFormat(QImage::Format_ARGB32));
    const Palette palette(images);
    // The screen size comes from the first frame, and every frame is then read and written at this
    // size.
    const int w = images.first().width(), h = images.first().height();

    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    // Selects GIF89a, which the transparency and delay extensions need.
    EGifSetGifVersion(gif, true);
    ColorMapObject *map = palette.makeMap();
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    // Only animations get the looping application extension; the block 1, 0, 0 sets a loop count
    // of 0, which means repeat forever.
    if (ok && frames.size() > 1) {
        static const GifByteType netscape[] = "NETSCAPE2.0";
        static const GifByteType loop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
            && EGifPutExtensionBlock(gif, 11, netscape) == GIF_OK
            && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    std::vector<GifByteType> line(static_cast<size_t>(w));
    for (qsizetype i = 0; ok && i < images.size(); ++i) {
        GraphicsControlBlock gcb{};
        // Each frame is cleared to background before the next, so transparent areas do not keep
        // the previous frame's pixels.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        // GIF delays are in hundredths of a second, so 90 ms becomes 9.
        gcb.DelayTime = frames[i].delayMs / 10;
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_OK
            && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = GifByteType(palette.indexOf(images[i].pixel(x, y)));
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The file is closed even after an earlier failure, and both the close and the writing must
    // succeed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace

ResourceSink::ResourceSink(const QString &outDir) : m_outDir(outDir)
{
    // Creates the whole directory path if needed; a failure here shows up later when a file cannot
    // be written.
    QDir().mkpath(outDir);
}

QString ResourceSink::filePath(const QString &fileName) const { return m_outDir + u'/' + fileName; }

void ResourceSink::fail(const QString &what)
{
    std::fprintf(stderr, "velmor-resgen: %s\n", qPrintable(what));
    m_ok = false;
}

void ResourceSink::add(const QString &name, const QString &fileName)
{
    // A case-insensitive duplicate is reported and the first entry is kept.
    for (const auto &entry : m_entries)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("resource %1 drawn twice").arg(name));
    m_entries.push_back({name.toLower(), fileName});
}

QString ResourceSink::pictureFile(const QString &name, const char *ext) const
{
    // File name: the lower-cased name, then the suffix, then the extension.
    return name.toLower() + m_suffix + u'.' + QLatin1StringView(ext);
}

void ResourceSink::png(const QString &name, const QImage &image)
{
    const QString file = pictureFile(name, "png");
    if (!image.save(filePath(file), "png"))
        return fail(QStringLiteral("cannot write %1").arg(file));
    // Registered only after the save succeeds, under the name with the same suffix as its file.
    add(name + m_suffix, file);
}

void ResourceSink::gif(const QString &name, const QList<GifFrame> &frames)
{
    const QString file = pictureFile(name, "gif");
    if (!writeGif(filePath(file), frames))
        return fail(QStringLiteral("cannot write %1").arg(file));
    add(name + m_suffix, file);
}

void ResourceSink::ico(const QString &name, const QImage &image)
{
    const QString file = pictureFile(name, "ico");
    if (!image.save(filePath(file), "ico"))
        return fail(QStringLiteral("cannot write %1").arg(file));
    add(name + m_suffix, file);
}

// Unlike the picture methods, raw and adopt register the name and file name exactly as given, with
// no suffix added.
void ResourceSink::raw(const QString &name, const QString &fileName, const QByteArray &data)
{
    QFile file(filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return fail(QStringLiteral("cannot write %1").arg(fileName));
    add(name, fileName);
}

void ResourceSink::adopt(const QString &name, const QString &fileName)
{
    // A file that does not exist reports size 0 as well, so both missing and empty files fail.
    if (QFileInfo(filePath(fileName)).size() <= 0)
        return fail(QStringLiteral("%1 was not made").arg(fileName));
    add(name, fileName);
}

bool ResourceSink::writeQrc(const QString &qrcPath) const
{
    QFile file(qrcPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Paths in the resource file are relative to its own directory so that rcc can find the files.
    const QDir qrcDir = QFileInfo(qrcPath).absoluteDir();
    QTextStream out(&file);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res\">\n";
    for (const auto &[name, fileName] : m_entries)
        out << "  <file alias=\"" << name << "\">" << qrcDir.relativeFilePath(filePath(fileName)) << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    // Only stream errors are reported; the file is closed when it goes out of scope.
    return out.status() == QTextStream::Ok;
}
