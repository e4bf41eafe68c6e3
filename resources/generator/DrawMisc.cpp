// Marks, icons, frames, placeholders, animations, bubble pieces, strips and tray icons.

#include "ResourceSink.h"
#include "Skin.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace skin {

namespace {

// The 0.5 offset puts the 1-pixel border on pixel centres so it stays sharp; only the checked
// state gets the accent fill and a white tick inset 2 pixels.
QImage checkBox(bool on)
{
    QImage image = blank(14, 14);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(on ? kAccentDark : kBorder, 1));
    p.setBrush(on ? kAccent : kSurface);
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    if (on)
        glyph(p, Glyph::Check, QRectF(2, 2, 10, 10), Qt::white, 1.8);
    return image;
}

// Unlike the check box, the checked radio keeps the surface fill and adds a 7-pixel accent dot
// centred at (7, 7), since 3.5 + 7 / 2 = 7.
QImage radio(bool on)
{
    QImage image = blank(14, 14);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(on ? kAccent : kBorder, 1));
    p.setBrush(kSurface);
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(3.5, 3.5, 7, 7));
    }
    return image;
}

// Male and female symbols.
QImage sexIcon(bool male)
{
    QImage image = blank(14, 14);
    QPainter p(&image);
    prepare(p);
    const QColor c = male ? QColor(0x3B, 0x8E, 0xE0) : QColor(0xE8, 0x6A, 0x9E);
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Circle at the lower left with an arrow to the top right: the shaft from (8, 6) and two short
    // strokes meeting at (12.5, 1.5) form the head.
    if (male) {
        p.drawEllipse(QRectF(1.5, 4.5, 7.5, 7.5));
        p.drawLine(QPointF(8, 6), QPointF(12.5, 1.5));
        p.drawLine(QPointF(9, 1.5), QPointF(12.5, 1.5));
        p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 5));
    } else {
        p.drawEllipse(QRectF(3.25, 1, 7.5, 7.5));
        p.drawLine(QPointF(7, 8.5), QPointF(7, 13.5));
        p.drawLine(QPointF(4.5, 11), QPointF(9.5, 11));
    }
    return image;
}

// Relation badges: "follows you" (one arrow) and "mutual" (two arrows).
QImage relationIcon(bool mutual)
{
    QImage image = blank(16, 16);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    // Mutual uses the success colour, one-way the warm colour.
    p.setBrush(mutual ? kSuccess : kWarm);
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 4, 4);
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two opposite arrows: the upper one points right, the lower one left, each head a single
    // stroke back from the tip.
    if (mutual) {
        p.drawLine(QPointF(3.5, 6), QPointF(12.5, 6));
        p.drawLine(QPointF(10, 3.5), QPointF(12.5, 6));
        p.drawLine(QPointF(12.5, 10), QPointF(3.5, 10));
        p.drawLine(QPointF(6, 12.5), QPointF(3.5, 10));
    } else {
        p.drawLine(QPointF(12.5, 8), QPointF(3.5, 8));
        p.drawLine(QPointF(6.5, 5), QPointF(3.5, 8));
        p.drawLine(QPointF(6.5, 11), QPointF(3.5, 8));
    }
    return image;
}

// The 0.6 inset is half the 1.2 pen, so the white ring stays inside the image; size 10 gives an
// 8.8-pixel ellipse.
QImage dot(int size, const QColor &c)
{
    QImage image = blank(size, size);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(c);
    p.drawEllipse(QRectF(0.6, 0.6, size - 1.2, size - 1.2));
    return image;
}

// Drawn like dot at 15 pixels, with a bold white letter centred over the disc.
QImage newMark()
{
    QImage image = blank(15, 15);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kDanger);
    p.drawEllipse(QRectF(0.6, 0.6, 13.8, 13.8));
    text(p, QRectF(0, 0, 15, 15), QStringLiteral("N"), Qt::white, 9, true);
    return image;
}

// The outcome pictures of hints and result panels: a badge centred in a tall 40 x 78 strip.
QImage outcome(bool success)
{
    QImage image = blank(40, 78);
    QPainter p(&image);
    prepare(p);
    const QColor c = success ? kSuccess : kDanger;
    p.setPen(Qt::NoPen);
    // Alpha 40 gives a faint halo of radius 19 around the solid badge of radius 15, both centred
    // at (20, 40).
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 40));
    p.drawEllipse(QPointF(20, 40), 19, 19);
    p.setBrush(c);
    p.drawEllipse(QPointF(20, 40), 15, 15);
    // The 18-pixel glyph box starts at (11, 31), so it is centred on (20, 40) as well.
    glyph(p, success ? Glyph::Check : Glyph::Cross, QRectF(11, 31, 18, 18), Qt::white, 2.6);
    return image;
}

// The voice attachment thumbnail.
QImage voiceFile()
{
    QImage image = blank(49, 47);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(kAccentLight);
    // The card is inset 4.5 pixels from each side of the 49-pixel width; the microphone sits above
    // a caption in the lower 16 pixels.
    p.drawRoundedRect(QRectF(4.5, 1.5, 40, 44), 5, 5);
    glyph(p, Glyph::Mic, QRectF(14, 6, 21, 21), kAccent, 2);
    text(p, QRectF(4, 28, 41, 16), QStringLiteral("MP3"), kAccentDark, 10, true);
    return image;
}

// An upward triangle, 9 wide and 5 high, with its apex at the top centre.
QImage pointer()
{
    QImage image = blank(9, 5);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    QPainterPath path;
    path.moveTo(0, 5);
    path.lineTo(4.5, 0);
    path.lineTo(9, 5);
    path.closeSubpath();
    p.drawPath(path);
    return image;
}

// A square frame with a transparent inside and rounded outer corners.
QImage frame(int size, qreal width, const QColor &c, qreal radius)
{
    QImage image = blank(size, size);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    // Insetting by half the pen width keeps the whole stroke inside the image; size 36 and width 2
    // give a 34-pixel rectangle at (1, 1).
    const qreal half = width / 2;
    p.drawRoundedRect(QRectF(half, half, size - width, size - width), radius, radius);
    return image;
}

// An official channel's tile: the 103-pixel picture lies at the top left of the 107-pixel
// frame, which outlines it and casts a soft shadow into the 4 pixels right and below.
QImage tileFrame(bool highlighted)
{
    const int size = 107;
    const qreal picture = 103;
    QImage image = blank(size, size);
    QPainter p(&image);
    prepare(p);
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, size, size));
    QPainterPath inside;
    inside.addRoundedRect(QRectF(0, 0, picture, picture), 4, 4);
    // The clip is everything outside the rounded picture area, so the shadow layers below show
    // only in the corners and the 4-pixel margin.
    p.setClipPath(outside.subtracted(inside));
    // Four layers, largest offset first: step 4 is offset 3 pixels with alpha 10, step 1 sits at 0
    // with alpha 40, so the shadow darkens toward the picture.
    for (int step = 4; step >= 1; --step) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1B, 0x2A, 0x40, 10 * (5 - step)));
        p.drawRoundedRect(QRectF(step - 1, step - 1, picture + 1, picture + 1), 5, 5);
    }
    // Clipping is turned off so the outline can be drawn over the picture's own edge.
    p.setClipping(false);
    const qreal width = highlighted ? 3 : 1;
    p.setPen(QPen(highlighted ? kAccent : kLine, width));
    p.setBrush(Qt::NoBrush);
    // Same half-width inset as frame: the highlighted 3-pixel accent line is centred at 1.5 and
    // spans 100 pixels.
    p.drawRoundedRect(QRectF(width / 2, width / 2, picture - width, picture - width), 4, 4);
    return image;
}

QImage noHead()
{
    // The body ellipse runs past the bottom edge, since 23 + 24 = 47 exceeds 36, so only its top
    // shows as shoulders.
    QImage image = filled(36, 36, QColor(0xE3, 0xE9, 0xF1));
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB4, 0xC2, 0xD4));
    p.drawEllipse(QPointF(18, 14), 7, 7);
    p.drawEllipse(QRectF(5, 23, 26, 24));
    return image;
}

QImage noChannel()
{
    QImage image = blank(103, 103);
    QPainter p(&image);
    prepare(p);
    QLinearGradient g(0, 0, 103, 103);
    g.setColorAt(0, QColor(0xEC, 0xF3, 0xFC));
    g.setColorAt(1, QColor(0xD5, 0xE3, 0xF5));
    p.fillRect(QRectF(0, 0, 103, 103), g);
    // Glyph and caption use a lighter accent so they read softly over the diagonal gradient.
    glyph(p, Glyph::Channel, QRectF(29, 22, 45, 45), kAccent.lighter(125), 3);
    text(p, QRectF(0, 72, 103, 20), QStringLiteral(u"Velmor FM"), kAccent.lighter(120), 12, true);
    return image;
}

QList<GifFrame> loadingFrames(int size)
{
    QList<GifFrame> frames;
    // Eight dots and eight frames, one frame for each position of the brightest dot.
    const int count = 8;
    for (int f = 0; f < count; ++f) {
        QImage image = blank(size, size);
        QPainter p(&image);
        prepare(p);
        const QPointF centre(size / 2.0, size / 2.0);
        for (int i = 0; i < count; ++i) {
            // Angles start at -90 degrees, so dot 0 is at the top and later dots advance clockwise
            // in screen coordinates.
            const qreal a = 2 * M_PI * i / count - M_PI / 2;
            // Age counts how many frames ago the head passed dot i; frame 2 and dot 5 give (2 - 5
            // + 8) % 8 = 5.
            const int age = (f - i + count) % count;
            QColor c = kAccent;
            // Alpha falls 0.13 per step of age with a floor of 0.18: age 0 gives 1.0, age 5 gives
            // 0.35, and age 7 would give 0.09, so it is raised to 0.18.
            c.setAlphaF(std::max(0.18, 1.0 - age * 0.13));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // For size 20 the dots sit 7.2 pixels from the centre with radius 1.8.
            const qreal r = size * 0.36;
            p.drawEllipse(centre + QPointF(std::cos(a), std::sin(a)) * r, size * 0.09, size * 0.09);
        }
        frames.push_back({image, 90});
    }
    return frames;
}

// The "on air" strip over the programme picture: a dark glass band whose lower part carries
// the player's state text and whose upper right corner holds small equaliser bars.
QImage equaliser(int w, int h, const QList<qreal> &levels, bool playing)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 32, 48, 170));
    p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
    // A level of 1 fills the 7-pixel span from y 2 to y 9, and every bar is at least 1.5 pixels
    // tall whatever its level.
    const int bars = int(levels.size());
    constexpr qreal kBarTop = 2, kBarSpan = 7;
    for (int i = 0; i < bars; ++i) {
        const qreal bh = std::max(1.5, levels[i] * kBarSpan);
        p.setBrush(playing ? QColor(0x7F, 0xC4, 0xFF) : QColor(0xA8, 0xB4, 0xC4));
        // Bars are right-aligned at a 3.5-pixel pitch and grow up from y 9: for w 64 and six bars,
        // bar 0 starts at x 38 and bar 5 at 55.5.
        p.drawRoundedRect(QRectF(w - 5 - (bars - i) * 3.5, kBarTop + kBarSpan - bh, 2.4, bh), 0.8, 0.8);
    }
    return image;
}

// Each bar follows its own phase of a sine, so levels range from 0.25 to 1.0; frame 0 gives bar 0
// exactly 0.25, and neighbouring bars are 1.3 radians apart.
QList<qreal> barLevels(int frame, int bars)
{
    QList<qreal> levels;
    for (int i = 0; i < bars; ++i)
        levels.push_back(0.25 + 0.75 * std::abs(std::sin(frame * 0.7 + i * 1.3)));
    return levels;
}

// A calm step: every frame repaints the programme picture and frame beneath the bars, for
// as long as the stream plays in a shown window.
QList<GifFrame> onAirFrames(int w, int h, int bars)
{
    QList<GifFrame> frames;
    // Eight frames of 160 ms, all in the playing colour; the paused look is a single still image
    // drawn separately.
    for (int f = 0; f < 8; ++f)
        frames.push_back({equaliser(w, h, barLevels(f, bars), true), 160});
    return frames;
}

// The schedule's "now playing" marker: a small accent tag with moving bars.
QList<GifFrame> nowMarkerFrames()
{
    QList<GifFrame> frames;
    // Six frames of 120 ms on a danger-coloured tag.
    for (int f = 0; f < 6; ++f) {
        QImage image = blank(21, 15);
        QPainter p(&image);
        prepare(p);
        p.setPen(Qt::NoPen);
        p.setBrush(kDanger);
        p.drawRoundedRect(QRectF(0, 0, 21, 15), 3, 3);
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) {
            // Bar heights range from 3 to 10 pixels; all bars stand on y 12 and sit 3.5 pixels
            // apart from x 4.
            const qreal bh = 3 + 7 * std::abs(std::sin(f * 0.9 + i * 1.1));
            p.drawRect(QRectF(4 + i * 3.5, 12 - bh, 2, bh));
        }
        frames.push_back({image, 120});
    }
    return frames;
}

QList<GifFrame> progressFrames()
{
    QList<GifFrame> frames;
    const int w = 200, h = 12;
    for (int f = 0; f < 10; ++f) {
        QImage image = blank(w, h);
        QPainter p(&image);
        prepare(p);
        QPainterPath track;
        // The track is 7 pixels high, inset 2.5 from the top and bottom of the 12-pixel image.
        track.addRoundedRect(QRectF(0.5, 2.5, w - 1, h - 5), 3.5, 3.5);
        p.fillPath(track, kAccentLight);
        // Clipping to the track keeps the moving block inside the rounded ends.
        p.setClipPath(track);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The 60-pixel block moves 26 pixels per frame: frame 0 lies wholly left of the track at x
        // -60, and frame 9 starts at 174 and shows only its first 25 pixels.
        const qreal x = -60 + f * 26.0;
        p.drawRoundedRect(QRectF(x, 2.5, 60, h - 5), 3.5, 3.5);
        frames.push_back({image, 80});
    }
    return frames;
}

// The speech bubble pieces of a forwarded message (band colour, outline colour).
void bubblePieces(ResourceSink &sink)
{
    {   // Tail and top-left corner: 34 x 10, the tail rising from the band at x 12..22.
        QImage image = blank(34, 10);
        QPainter p(&image);
        prepare(p);
        // Each piece fills a closed path that runs to the image edges where it meets its
        // neighbours, then strokes a separate open path along the outer border only, so the seams
        // carry no outline.
        QPainterPath path;
        path.moveTo(-1, 10);
        path.lineTo(-1, 9);
        path.quadTo(-1, 5, 4, 5);
        path.lineTo(12, 5);
        // The tail's apex at (17, 0.5) lies midway between its base points at x 12 and x 22.
        path.lineTo(17, 0.5);
        path.lineTo(22, 5);
        path.lineTo(34, 5);
        path.lineTo(34, 10);
        path.closeSubpath();
        p.fillPath(path, kBubble);
        p.setPen(QPen(kBubbleLine, 1));
        QPainterPath edge;
        // Half-pixel coordinates put the 1-pixel pen on whole pixel rows; y 5.5 covers row 5, the
        // top row of the band fill.
        edge.moveTo(-0.5, 10);
        edge.quadTo(-0.5, 5.5, 4, 5.5);
        edge.lineTo(12, 5.5);
        edge.lineTo(17, 0.8);
        edge.lineTo(22, 5.5);
        edge.lineTo(34, 5.5);
        p.drawPath(edge);
        sink.png(QStringLiteral("9gg_dhk_1"), image);
    }
    {   // Top-right corner: 6 x 5.
        QImage image = blank(6, 5);
        QPainter p(&image);
        prepare(p);
        QPainterPath path;
        path.moveTo(0, 0.5);
        // The fill reaches x 6.5, past the 6-pixel width, while the outline curve stops at 5.5 so
        // it lands in the last column.
        path.quadTo(6.5, 0.5, 6.5, 5);
        path.lineTo(0, 5);
        path.closeSubpath();
        p.fillPath(path, kBubble);
        p.setPen(QPen(kBubbleLine, 1));
        QPainterPath edge;
        edge.moveTo(0, 0.5);
        edge.quadTo(5.5, 0.5, 5.5, 5);
        p.drawPath(edge);
        sink.png(QStringLiteral("9gg_dhk_3"), image);
    }
    {   // Bottom-right corner: 6 x 6.
        QImage image = blank(6, 6);
        QPainter p(&image);
        prepare(p);
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(6.5, 0);
        path.quadTo(6.5, 5.5, 0, 5.5);
        path.closeSubpath();
        p.fillPath(path, kBubble);
        p.setPen(QPen(kBubbleLine, 1));
        QPainterPath edge;
        edge.moveTo(5.5, 0);
        edge.quadTo(5.5, 5.5, 0, 5.5);
        p.drawPath(edge);
        sink.png(QStringLiteral("9gg_dhk_5"), image);
    }
    {   // Bottom-left corner with the start of the bottom band: 34 x 6.
        QImage image = blank(34, 6);
        QPainter p(&image);
        prepare(p);
        QPainterPath path;
        path.moveTo(-1, 0);
        path.lineTo(34, 0);
        path.lineTo(34, 5.5);
        path.lineTo(4, 5.5);
        // The curve turns from the bottom line up into the left edge, the corner of the tail piece
        // mirrored.
        path.quadTo(-1, 5.5, -1, 1);
        path.closeSubpath();
        p.fillPath(path, kBubble);
        p.setPen(QPen(kBubbleLine, 1));
        QPainterPath edge;
        edge.moveTo(-0.5, 0);
        edge.quadTo(-0.5, 5.5, 4, 5.5);
        edge.lineTo(34, 5.5);
        p.drawPath(edge);
        sink.png(QStringLiteral("9gg_dhk_7"), image);
    }
}

// Vertical gradient with a one-pixel line along the bottom row; the accent variant also gets a
// 3-pixel accent bar at the left edge.
QImage strip(int w, int h, bool accent)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, accent ? kAccentLight : kCanvas);
    g.setColorAt(1, accent ? QColor(0xDA, 0xE8, 0xFA) : QColor(0xEC, 0xF0, 0xF5));
    p.fillRect(QRectF(0, 0, w, h), g);
    p.fillRect(QRectF(0, h - 1, w, 1), kLine);
    if (accent)
        p.fillRect(QRectF(0, 0, 3, h), kAccent);
    return image;
}

QImage voiceStrip()
{
    QImage image = blank(168, 26);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(kAccentLight);
    // Radius 13 is half the 26-pixel height, so both ends are full semicircles.
    p.drawRoundedRect(QRectF(0.5, 0.5, 167, 25), 13, 13);
    p.setPen(QPen(kMuted, 1));
    // The only text baked into the strip is a separator slash between x 95 and 109.
    text(p, QRectF(95, 0, 14, 26), QStringLiteral("/"), kMuted, 11);
    return image;
}

QImage trayIcon(bool blankLook)
{
    QImage image = blank(16, 16);
    // The blank look returns the fully transparent image before any painting.
    if (blankLook)
        return image;
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 4, 4);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A white V from near the top corners down to (8, 12.5).
    QPainterPath v;
    v.moveTo(3.5, 4);
    v.lineTo(8, 12.5);
    v.lineTo(12.5, 4);
    p.drawPath(v);
    return image;
}

} // namespace

void drawMisc(ResourceSink &sink)
{
    // Each resource is written once under its name; the sink rejects a second drawing under the
    // same name, compared without case.
    sink.png(QStringLiteral("gxk_1"), checkBox(false));
    sink.png(QStringLiteral("gxk_2"), checkBox(true));
    sink.png(QStringLiteral("dd_1"), radio(false));
    sink.png(QStringLiteral("dd_2"), radio(true));
    sink.png(QStringLiteral("icon_nan"), sexIcon(true));
    sink.png(QStringLiteral("icon_nv"), sexIcon(false));
    sink.png(QStringLiteral("icon_gzw"), relationIcon(false));
    sink.png(QStringLiteral("icon_hf"), relationIcon(true));
    sink.png(QStringLiteral("bt_msgnew"), dot(10, kDanger));
    sink.png(QStringLiteral("new_mark"), newMark());
    sink.png(QStringLiteral("bg_cw1"), outcome(false));
    sink.png(QStringLiteral("bg_cw2"), outcome(true));
    sink.png(QStringLiteral("ff"), voiceFile());
    sink.png(QStringLiteral("jiao"), pointer());

    // Avatar frames: a near-white one at alpha 230 and an accent one.
    sink.png(QStringLiteral("txk_1"), frame(36, 2, QColor(255, 255, 255, 230), 5));
    sink.png(QStringLiteral("txk_2"), frame(36, 2, kAccent, 5));
    sink.png(QStringLiteral("tpk"), tileFrame(false));
    sink.png(QStringLiteral("tpkgl"), tileFrame(true));
    sink.png(QStringLiteral("frame_43"), frame(43, 2, kLine, 5));
    sink.png(QStringLiteral("frame_80"), frame(80, 2, kLine, 6));
    sink.png(QStringLiteral("nohead"), noHead());
    sink.png(QStringLiteral("nochannel"), noChannel());

    sink.gif(QStringLiteral("loading"), loadingFrames(20));
    sink.gif(QStringLiteral("dh"), onAirFrames(64, 22, 6));
    // The paused still uses the same strip with every level at 0.3 and the grey bar colour.
    sink.png(QStringLiteral("dh00"), equaliser(64, 22, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, false));
    sink.gif(QStringLiteral("icon_jmb_zzbf"), nowMarkerFrames());
    sink.gif(QStringLiteral("login_progress"), progressFrames());

    bubblePieces(sink);
    sink.png(QStringLiteral("bar"), strip(268, 33, true));
    sink.png(QStringLiteral("header"), strip(268, 33, false));
    sink.png(QStringLiteral("bfbg"), voiceStrip());

    // Tray icons are written as .ico files; the blank one is fully transparent.
    sink.ico(QStringLiteral("16x16"), trayIcon(false));
    sink.ico(QStringLiteral("16x16_blank"), trayIcon(true));
}

QImage appIcon()
{
    // The application icon reuses the visible tray icon.
    return trayIcon(false);
}

} // namespace skin
