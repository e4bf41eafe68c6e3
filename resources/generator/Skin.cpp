/*
 * Draws every picture in logical pixels. A file-wide scale, set with setScale, makes blank() and
 * filled() allocate that many times the pixels with a matching device pixel ratio, so the later
 * painter calls keep their logical coordinates. glyph() maps a named shape's unit coordinates into
 * the caller's box through Box and polyline, with one round-capped pen per call.
 * windowBackground() builds a window image from a filled rounded shape, a clipped title gradient,
 * an accent strip, an optional title and a border. The scale must be set before an image is
 * created, because images made earlier keep the size they were given.
 */
#include "Skin.h"

#include <QLinearGradient>

#include <cmath>

namespace skin {

namespace {
// Read only when blank() or filled() create an image, so changing it later does not resize images
// that already exist.
int g_scale = 1;
} // namespace

void setScale(int scale)
{
    // Nothing is redrawn here; only images created after this call use the new scale.
    g_scale = scale;
}

int scale()
{
    return g_scale;
}

QImage blank(int w, int h)
{
    // Starts fully transparent, so any pixel that is not painted stays see-through, such as the
    // corners outside windowBackground's rounded shape.
    return filled(w, h, Qt::transparent);
}

QImage filled(int w, int h, const QColor &c)
{
    // For example, filled(20, 10, c) at scale 2 gives a 40×20 pixel image. The device pixel ratio
    // of 2 then makes QPainter treat it as 20×10, so drawing code written for 1x covers every
    // pixel.
    QImage image(w * g_scale, h * g_scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(g_scale);
    image.fill(c);
    return image;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont uiFont(qreal pixelSize, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // setPixelSize takes an int, so the size is rounded to the nearest whole pixel, with halves
    // going away from zero: 12.5 becomes 13. With hinting off, outlines are not snapped to the
    // pixel grid.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, qreal px, bool bold,
          Qt::Alignment align)
{
    // save/restore keeps the font and pen from leaking into the caller's painter.
    p.save();
    p.setFont(uiFont(px, bold));
    p.setPen(c);
    p.drawText(r, int(align), s);
    p.restore();
}

namespace {

// Maps unit coordinates (0..1) into the glyph box.
struct Box
{
    // at() maps unit coordinates into r: with r = (10, 20, 40×40), at(0.5, 0.5) gives (30, 40).
    // s() scales by the shorter side, so circles stay round in a non-square box: for a 40×20 box,
    // s(0.2) = 4.
    QRectF r;
    QPointF at(qreal x, qreal y) const { return {r.left() + x * r.width(), r.top() + y * r.height()}; }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const
    {
        return {at(x, y), QSizeF(w * r.width(), h * r.height())};
    }
    qreal s(qreal v) const { return v * std::min(r.width(), r.height()); }
};

// The first point starts the path and each later point adds a line. The path stays open unless the
// last point repeats the first, as in Note and Compose. It is drawn with the painter's current
// brush, so callers clear the brush first.
void polyline(QPainter &p, const Box &b, std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &u : pts) {
        const QPointF q = b.at(u.x(), u.y());
        first ? path.moveTo(q) : path.lineTo(q);
        first = false;
    }
    p.drawPath(path);
}

} // namespace

void glyph(QPainter &p, Glyph g, const QRectF &box, const QColor &c, qreal stroke)
{
    // The save/restore around the whole switch undoes each case's setBrush/setPen and the render
    // hints set by prepare(), so no case leaks state into the caller's painter.
    p.save();
    prepare(p);
    const Box b{box};
    QPen pen(c, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::Chat: {
        QPainterPath path;
        // The bubble takes the box from 10% to 72% of its height, and the tail hangs from its
        // bottom edge.
        path.addRoundedRect(b.rect(0.05, 0.1, 0.9, 0.62), b.s(0.2), b.s(0.2));
        p.drawPath(path);
        polyline(p, b, {{0.3, 0.72}, {0.22, 0.95}, {0.5, 0.72}});
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        // The three dots sit at y 0.41, the bubble's vertical middle (0.1 + 0.62/2).
        for (qreal x : {0.3, 0.5, 0.7})
            p.drawEllipse(b.at(x, 0.41), b.s(0.07), b.s(0.07));
        break;
    }
    case Glyph::Schedule:
        p.drawRoundedRect(b.rect(0.08, 0.15, 0.84, 0.8), b.s(0.12), b.s(0.12));
        polyline(p, b, {{0.08, 0.38}, {0.92, 0.38}});
        polyline(p, b, {{0.3, 0.05}, {0.3, 0.25}});
        polyline(p, b, {{0.7, 0.05}, {0.7, 0.25}});
        polyline(p, b, {{0.25, 0.58}, {0.75, 0.58}});
        polyline(p, b, {{0.25, 0.77}, {0.6, 0.77}});
        break;
    case Glyph::Note:
        polyline(p, b, {{0.15, 0.08}, {0.65, 0.08}, {0.88, 0.3}, {0.88, 0.92}, {0.15, 0.92}, {0.15, 0.08}});
        polyline(p, b, {{0.65, 0.08}, {0.65, 0.3}, {0.88, 0.3}});
        polyline(p, b, {{0.3, 0.52}, {0.72, 0.52}});
        polyline(p, b, {{0.3, 0.72}, {0.62, 0.72}});
        break;
    case Glyph::Compose:
        polyline(p, b, {{0.12, 0.88}, {0.18, 0.66}, {0.7, 0.12}, {0.9, 0.32}, {0.38, 0.84}, {0.12, 0.88}});
        polyline(p, b, {{0.6, 0.22}, {0.8, 0.42}});
        break;
    case Glyph::Channel:
        p.drawEllipse(b.at(0.5, 0.55), b.s(0.14), b.s(0.14));
        // drawArc angles are in sixteenths of a degree, counterclockwise from three o'clock:
        // 30°..150° is the upper part. In a square box both arcs' rectangles are centred on (0.5,
        // 0.55), the dot's centre, so the arcs are concentric with it.
        p.drawArc(QRectF(b.at(0.22, 0.27), QSizeF(b.s(0.56), b.s(0.56))), 30 * 16, 120 * 16);
        p.drawArc(QRectF(b.at(0.05, 0.1), QSizeF(b.s(0.9), b.s(0.9))), 35 * 16, 110 * 16);
        polyline(p, b, {{0.5, 0.69}, {0.5, 0.95}});
        break;
    case Glyph::Pause:
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(b.rect(0.2, 0.12, 0.2, 0.76), b.s(0.05), b.s(0.05));
        p.drawRoundedRect(b.rect(0.6, 0.12, 0.2, 0.76), b.s(0.05), b.s(0.05));
        break;
    // The pen is kept here, unlike Pause and Stop, so the triangle is both filled and stroked with
    // round joins.
    case Glyph::Play: {
        p.setBrush(c);
        QPainterPath path;
        path.moveTo(b.at(0.25, 0.1));
        path.lineTo(b.at(0.88, 0.5));
        path.lineTo(b.at(0.25, 0.9));
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Stop:
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(b.rect(0.2, 0.2, 0.6, 0.6), b.s(0.08), b.s(0.08));
        break;
    case Glyph::Collapse:
        polyline(p, b, {{0.2, 0.3}, {0.5, 0.1}, {0.8, 0.3}});
        polyline(p, b, {{0.2, 0.62}, {0.5, 0.42}, {0.8, 0.62}});
        polyline(p, b, {{0.15, 0.88}, {0.85, 0.88}});
        break;
    case Glyph::At: {
        p.drawEllipse(b.at(0.5, 0.5), b.s(0.17), b.s(0.17));
        QPainterPath path;
        path.moveTo(b.at(0.67, 0.35));
        path.lineTo(b.at(0.67, 0.6));
        path.cubicTo(b.at(0.67, 0.75), b.at(0.92, 0.75), b.at(0.92, 0.5));
        // QPainterPath::arcTo takes whole degrees. The arc starts at 0°, the point (0.92, 0.5)
        // where the cubic ends, so arcTo adds no connecting line before it sweeps 300°.
        path.arcTo(QRectF(b.at(0.08, 0.08), QSizeF(b.s(0.84), b.s(0.84))), 0, 300);
        p.drawPath(path);
        break;
    }
    case Glyph::Feed:
        for (qreal y : {0.22, 0.5, 0.78}) {
            // The brush is set only for the bullet and cleared again, so the following open
            // polyline is not filled along its implicit closing edge.
            p.setBrush(c);
            p.drawEllipse(b.at(0.14, y), b.s(0.05), b.s(0.05));
            p.setBrush(Qt::NoBrush);
            polyline(p, b, {{0.32, y}, {0.9, y}});
        }
        break;
    case Glyph::Mail:
        p.drawRoundedRect(b.rect(0.06, 0.2, 0.88, 0.62), b.s(0.08), b.s(0.08));
        polyline(p, b, {{0.1, 0.26}, {0.5, 0.56}, {0.9, 0.26}});
        break;
    case Glyph::Comment: {
        QPainterPath path;
        path.addEllipse(b.rect(0.06, 0.1, 0.88, 0.68));
        p.drawPath(path);
        polyline(p, b, {{0.28, 0.7}, {0.2, 0.94}, {0.46, 0.77}});
        break;
    }
    case Glyph::Gear: {
        const QPointF centre = b.at(0.5, 0.5);
        for (int i = 0; i < 8; ++i) {
            // Eight spokes at 45° steps, running from the ring's radius of 0.3 out to 0.45.
            const qreal a = i * M_PI / 4;
            p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * b.s(0.3),
                       centre + QPointF(std::cos(a), std::sin(a)) * b.s(0.45));
        }
        p.drawEllipse(centre, b.s(0.3), b.s(0.3));
        p.drawEllipse(centre, b.s(0.11), b.s(0.11));
        break;
    }
    case Glyph::Smile:
        p.drawEllipse(b.at(0.5, 0.5), b.s(0.42), b.s(0.42));
        // The span from 200° to 340° lies below the rectangle's centre because y grows downward,
        // which gives the smile.
        p.drawArc(QRectF(b.at(0.28, 0.3), QSizeF(b.s(0.44), b.s(0.42))), 200 * 16, 140 * 16);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(b.at(0.36, 0.4), b.s(0.06), b.s(0.07));
        p.drawEllipse(b.at(0.64, 0.4), b.s(0.06), b.s(0.07));
        break;
    case Glyph::Picture:
        p.drawRoundedRect(b.rect(0.06, 0.14, 0.88, 0.72), b.s(0.1), b.s(0.1));
        polyline(p, b, {{0.12, 0.78}, {0.38, 0.5}, {0.56, 0.68}, {0.7, 0.55}, {0.9, 0.76}});
        p.drawEllipse(b.at(0.68, 0.34), b.s(0.07), b.s(0.07));
        break;
    case Glyph::Mic:
        p.drawRoundedRect(b.rect(0.36, 0.06, 0.28, 0.52), b.s(0.14), b.s(0.14));
        // A start of 180° and a span of 180° give the lower half circle, the holder under the
        // capsule.
        p.drawArc(QRectF(b.at(0.2, 0.2), QSizeF(b.s(0.6), b.s(0.55))), 180 * 16, 180 * 16);
        polyline(p, b, {{0.5, 0.75}, {0.5, 0.92}});
        polyline(p, b, {{0.34, 0.93}, {0.66, 0.93}});
        break;
    case Glyph::Topic:
        polyline(p, b, {{0.38, 0.08}, {0.26, 0.92}});
        polyline(p, b, {{0.74, 0.08}, {0.62, 0.92}});
        polyline(p, b, {{0.12, 0.34}, {0.92, 0.34}});
        polyline(p, b, {{0.08, 0.66}, {0.88, 0.66}});
        break;
    case Glyph::Forward:
        polyline(p, b, {{0.58, 0.14}, {0.9, 0.42}, {0.58, 0.7}});
        {
            QPainterPath path;
            path.moveTo(b.at(0.9, 0.42));
            path.lineTo(b.at(0.45, 0.42));
            // The quadratic curve bends the arrow's tail from the shaft down to the lower left.
            path.quadTo(b.at(0.1, 0.42), b.at(0.12, 0.9));
            p.drawPath(path);
        }
        break;
    case Glyph::More:
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        for (qreal x : {0.2, 0.5, 0.8})
            p.drawEllipse(b.at(x, 0.5), b.s(0.09), b.s(0.09));
        break;
    case Glyph::ChevronDown:
        polyline(p, b, {{0.22, 0.38}, {0.5, 0.66}, {0.78, 0.38}});
        break;
    case Glyph::Refresh: {
        // A 280° arc starting at 60° leaves an 80° gap at the upper right, where the filled
        // arrowhead sits.
        p.drawArc(QRectF(b.at(0.12, 0.12), QSizeF(b.s(0.76), b.s(0.76))), 60 * 16, 280 * 16);
        p.setBrush(c);
        QPainterPath head;
        head.moveTo(b.at(0.62, 0.02));
        head.lineTo(b.at(0.86, 0.2));
        head.lineTo(b.at(0.58, 0.32));
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case Glyph::Cross:
        polyline(p, b, {{0.2, 0.2}, {0.8, 0.8}});
        polyline(p, b, {{0.8, 0.2}, {0.2, 0.8}});
        break;
    case Glyph::Minus:
        polyline(p, b, {{0.18, 0.62}, {0.82, 0.62}});
        break;
    case Glyph::Plus:
        polyline(p, b, {{0.5, 0.18}, {0.5, 0.82}});
        polyline(p, b, {{0.18, 0.5}, {0.82, 0.5}});
        break;
    case Glyph::Check:
        polyline(p, b, {{0.18, 0.52}, {0.42, 0.76}, {0.84, 0.26}});
        break;
    case Glyph::Heart: {
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        QPainterPath path;
        path.moveTo(b.at(0.5, 0.9));
        // Control points at -0.1, 1.1 and -0.05 lie outside the unit box, so the lobes may reach
        // slightly beyond the given box.
        path.cubicTo(b.at(-0.1, 0.45), b.at(0.2, -0.05), b.at(0.5, 0.28));
        path.cubicTo(b.at(0.8, -0.05), b.at(1.1, 0.45), b.at(0.5, 0.9));
        p.drawPath(path);
        break;
    }
    case Glyph::Person:
        p.drawEllipse(b.at(0.5, 0.32), b.s(0.2), b.s(0.2));
        // Only the upper half (0°..180°) of a rectangle starting at y 0.6 is drawn, which forms
        // the shoulders.
        p.drawArc(QRectF(b.at(0.14, 0.6), QSizeF(b.s(0.72), b.s(0.7))), 0, 180 * 16);
        break;
    }
    p.restore();
}

QImage windowBackground(int w, int h, int titleHeight, const QString &title)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    // The 0.5 inset puts the 1-pixel border stroke on pixel centres, so it stays inside the image
    // and sharp.
    const QRectF outer(0.5, 0.5, w - 1, h - 1);
    QPainterPath shape;
    shape.addRoundedRect(outer, kWindowRadius, kWindowRadius);
    p.fillPath(shape, kSurface);
    p.save();
    // The clip keeps the title band and accent strip inside the rounded shape, so the corners stay
    // transparent. restore() removes it before the title and border are drawn.
    p.setClipPath(shape);
    QLinearGradient band(0, 0, 0, titleHeight);
    band.setColorAt(0, kTitleTop);
    band.setColorAt(1, kTitleBottom);
    p.fillRect(QRectF(0, 0, w, titleHeight), band);
    p.fillRect(QRectF(0, 0, w, 3), kAccent);
    p.setPen(QPen(kLine, 1));
    // The -0.5 puts the 1-pixel divider on the band's last row.
    p.drawLine(QPointF(0, titleHeight - 0.5), QPointF(w, titleHeight - 0.5));
    p.restore();
    if (!title.isEmpty()) {
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        // The mark is an accent disc of radius 6 with a surface-coloured disc of radius 2.2 inside
        // it. The +1 shifts it down to balance the 3-pixel accent strip at the top.
        p.drawEllipse(QPointF(18, titleHeight / 2.0 + 1), 6, 6);
        p.setBrush(kSurface);
        p.drawEllipse(QPointF(18, titleHeight / 2.0 + 1), 2.2, 2.2);
        // The text box starts below the 3-pixel strip and right of the mark at x 30.
        text(p, QRectF(30, 3, w - 60, titleHeight - 3), title, kInk, 13, true, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The border is stroked last, over the band and strip edges.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBorder, 1));
    p.drawPath(shape);
    return image;
}

} // namespace skin
