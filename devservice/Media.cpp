/*
 * Builds small PNG pictures and MP3 silence in memory, with no image or audio library.
 * makePicturePng and makeBadgePng paint an RGB pixel vector and hand it to encodePng. encodePng
 * lays out the rows, wraps them in a stored zlib stream through zlibStored, and frames the
 * signature and three chunks through chunk, putU32 and crc32. makeSilentMp3 repeats one fixed
 * frame. Each result is a std::string of raw bytes.
 */
#include "Media.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmor::dev {
namespace {

// CRC-32 as PNG chunk checksums use it; the 256-entry table is built on the first call and kept in
// a function-local static.
std::uint32_t crc32(const std::string &data)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends v big-endian, most significant byte first: 0x0000010F becomes the bytes 00 00 01 0F.
void putU32(std::string &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// The length field counts only data, while the CRC covers the four type bytes plus data; type must
// point to at least four characters.
void chunk(std::string &png, const char *type, const std::string &data)
{
    putU32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putU32(png, crc32(typed));
}

// zlib stream made of stored (uncompressed) deflate blocks.
std::string zlibStored(const std::string &raw)
{
    std::string out("\x78\x01", 2);
    std::size_t pos = 0;
    // A do-while, so empty input still yields one final block of length 0, since a deflate stream
    // needs at least one block marked last.
    do {
        // Stored blocks hold at most 65535 bytes: 70000 raw bytes become a 65535-byte block
        // followed by a final 4465-byte one.
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + len == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        // Each block header is the final-flag byte, then the length little-endian, then its one's
        // complement.
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed data closes the zlib stream, written big-endian.
    std::uint32_t a = 1, b = 0;
    for (const unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putU32(out, (b << 16) | a);
    return out;
}

// pixels must hold width*height entries in row order; nothing checks this.
std::string encodePng(int width, int height, const std::vector<Rgb> &pixels)
{
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Each row starts with filter byte 0, so raw holds height*(width*3+1) bytes: a 24x16 badge
        // gives 16*73 = 1168.
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const Rgb &p = pixels[static_cast<std::size_t>(y * width + x)];
            raw += static_cast<char>(p.r);
            raw += static_cast<char>(p.g);
            raw += static_cast<char>(p.b);
        }
    }
    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

} // namespace

std::string makePicturePng(int size, Rgb background, Rgb disc, int band)
{
    std::vector<Rgb> px(static_cast<std::size_t>(size * size), background);
    const int c = size / 2, r = size / 3;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb &p = px[static_cast<std::size_t>(y * size + x)];
            // Size 90 gives centre 45 and radius 30, so a pixel joins the disc when its squared
            // distance is at most 900. Outside it, diagonal stripes band pixels wide alternate
            // with plain background. Striped pixels take 7/8 of each channel, so red 200 becomes
            // 175. A band of 0 or less leaves the background plain.
            if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r)
                p = disc;
            else if (band > 0 && ((x + y) / band) % 2 == 0)
                p = Rgb{static_cast<std::uint8_t>(background.r * 7 / 8), static_cast<std::uint8_t>(background.g * 7 / 8),
                        static_cast<std::uint8_t>(background.b * 7 / 8)};
        }
    }
    return encodePng(size, size, px);
}

std::string makeBadgePng(int number, bool typeBadge)
{
    const int w = typeBadge ? 15 : 24, h = 16;
    static const Rgb palette[] = {{160, 160, 160}, {232, 176, 40}, {60, 140, 220}, {220, 70, 60},
                                  {90, 180, 90},   {150, 90, 200}, {40, 170, 170}, {230, 120, 30}};
    // The colour repeats every eight numbers: 1 and 9 share one.
    const Rgb colour = palette[static_cast<std::size_t>(number) % std::size(palette)];
    std::vector<Rgb> px(static_cast<std::size_t>(w * h), Rgb{255, 255, 255});
    // Fills all but a one-pixel white border. White bars then follow at x = 3, 6, 9, and so on, on
    // rows 5 to 10. They are capped at 6 bars on the 24-wide badge and 3 on the 15-wide one, so
    // level 2 gets bars at x 3 and 6.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            px[static_cast<std::size_t>(y * w + x)] = colour;
    // One light bar per level step, so that badges of different levels differ visibly.
    for (int i = 0; i < std::min(number, (w - 4) / 3); ++i)
        for (int y = 5; y < 11; ++y)
            px[static_cast<std::size_t>(y * w + 3 + i * 3)] = Rgb{255, 255, 255};
    return encodePng(w, h, px);
}

std::string makeSilentMp3(int seconds)
{
    // 128 kbit/s at 44.1 kHz: 417-byte frames of 1152 samples; all-zero side information
    // decodes to silence.
    constexpr int kFrameBytes = 417;
    // 10 seconds gives 441000/1152 = 382 frames of 159294 bytes in all, about 9.98 s; 0 or less
    // still yields one frame.
    const int frames = std::max(1, seconds * 44100 / 1152);
    std::string frame(kFrameBytes, '\0');
    // Only these four header bytes are set; they are the same in every frame, and the other 413
    // bytes stay zero.
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\xC4';
    std::string out;
    out.reserve(static_cast<std::size_t>(frames) * kFrameBytes);
    for (int i = 0; i < frames; ++i)
        out += frame;
    return out;
}

} // namespace velmor::dev
