#pragma once
// Pictures and sounds the service makes itself: seed pictures, level badges and, when no
// spoken sample is given, a silent voice piece.

#include <cstdint>
#include <string>

namespace velmor::dev {

struct Rgb
{
    std::uint8_t r, g, b;
};

// A square PNG: a background, a centred disc and a band, enough to tell pictures apart.
std::string makePicturePng(int size, Rgb background, Rgb disc, int band);

// Level and user-type badges: a small rounded tag whose colour follows the number.
std::string makeBadgePng(int number, bool typeBadge);

// Silent MPEG-1 layer III at 128 kbit/s, 44.1 kHz, of about the given length.
std::string makeSilentMp3(int seconds);

} // namespace velmor::dev
