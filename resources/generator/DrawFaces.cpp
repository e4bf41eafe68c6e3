// The 60 emoticons: a 30 x 30 still picture "face_<n>_0" and an animated GIF "face_<n>_1"
// (20 x 20 below 30, 22 x 22 from 30), each drawn to be read as its code text.

#include "ResourceSink.h"
#include "Skin.h"

#include <QRadialGradient>

#include <cmath>

namespace skin {

namespace {

// Eye styles for the face drawer; eyes() switches on these, and Wide, Up and Cute share one branch
// that varies only the pupil.
enum class Eyes { Dot, Happy, Closed, Wide, Heart, Spiral, Cross, Up, Sly, Cute, Shades, Wink, Angry, Tight };
// Mouth styles handled by mouth(); the Open and Grin cases share one branch that differs only in
// tooth height and the tongue.
enum class Mouth { Smile, Open, O, Frown, Wavy, Kiss, Flat, Zip, Grin, Smirk, Drool, Mask, Tongue, Vomit, Small };
// Each value is a distinct power of two, so several can be OR-ed into FaceSpec::extras. The enum
// is unscoped so the table can write Blush | Heart without qualifying the names.
enum Extra : unsigned {
    Blush = 1, Tears = 2, Sweat = 4, Horns = 8, Steam = 16, Zzz = 32, Question = 64, Dots = 128,
    Vein = 256, BigSweat = 512, Heart = 1024, Puff = 2048, Weight = 4096, Mask2 = 8192, Fear = 16384
};
// Bounce, Shake and Nod become a translation in motionOffset(). Pulse and Squash become a scale in
// face(), so motionOffset() returns a zero offset for them.
enum class Motion { None, Bounce, Shake, Nod, Pulse, Squash };

// One table row per drawn face: the features, the decorations and how the whole face moves across
// the animation.
struct FaceSpec
{
    Eyes eyes;
    Mouth mouth;
    // Bitwise OR of Extra values; zero draws no decorations.
    unsigned extras;
    Motion motion;
    // Default disc colour. The table overrides it only for the tinted faces, such as the green,
    // red and purple ones.
    QColor skin = QColor(0xFF, 0xD3, 0x4E);
};

const QColor kFaceEdge(0xD8, 0x93, 0x1F);
const QColor kFeature(0x4A, 0x31, 0x1C);
const QColor kRed(0xE2, 0x3D, 0x4B);
const QColor kTear(0x5B, 0xB8, 0xF0);

// Round caps and joins keep short strokes, like eye arcs and zip ticks, from looking clipped at
// the small GIF sizes.
QPen featurePen(qreal w = 1.5) { return QPen(kFeature, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Heart centred near c, with its point s * 0.9 below c. The two cubic lobes meet at the notch s *
// 0.45 above c, so s scales the whole shape.
void heartShape(QPainter &p, const QPointF &c, qreal s, const QColor &colour)
{
    QPainterPath path;
    path.moveTo(c + QPointF(0, s * 0.9));
    path.cubicTo(c + QPointF(-s * 1.6, -s * 0.1), c + QPointF(-s * 0.7, -s * 1.4), c + QPointF(0, -s * 0.45));
    path.cubicTo(c + QPointF(s * 0.7, -s * 1.4), c + QPointF(s * 1.6, -s * 0.1), c + QPointF(0, s * 0.9));
    // Filled with no outline, so whatever pen the caller left set has no effect on the heart.
    p.fillPath(path, colour);
}

// Teardrop hanging from tip: two mirrored cubics bulge to about s on each side and round off 2.4 *
// s below the tip. With s = 1.3, the drop is about 3.1 units tall.
void drop(QPainter &p, const QPointF &tip, qreal s, const QColor &colour)
{
    QPainterPath path;
    path.moveTo(tip);
    path.cubicTo(tip + QPointF(s, s * 1.3), tip + QPointF(s * 0.9, s * 2.4), tip + QPointF(0, s * 2.4));
    path.cubicTo(tip + QPointF(-s * 0.9, s * 2.4), tip + QPointF(-s, s * 1.3), tip);
    p.fillPath(path, colour);
}

// Face background in the 30-unit design space. The disc is centred at (15, 15.5) with radius 13.2,
// so it spans y 2.3 to 28.7 and leaves room above for horns, steam and similar extras.
void faceDisc(QPainter &p, const QColor &skinColour)
{
    // The gradient centre sits up and left of the disc centre and fades from a lighter tint to the
    // skin colour, giving a highlight in the upper-left.
    QRadialGradient g(QPointF(12, 10), 17);
    g.setColorAt(0, skinColour.lighter(118));
    g.setColorAt(1, skinColour);
    p.setPen(QPen(kFaceEdge, 1));
    p.setBrush(g);
    p.drawEllipse(QPointF(15, 15.5), 13.2, 13.2);
}

// Draws both eyes at fixed centres. t is the animation phase in [0, 1); only the Up, Heart and
// Spiral cases use it.
void eyes(QPainter &p, Eyes e, qreal t)
{
    const QPointF l(10.5, 12.5), r(19.5, 12.5);
    // Default stroke for the line-drawn styles. Cases that fill shapes switch to no pen and the
    // feature brush themselves.
    p.setPen(featurePen());
    p.setBrush(Qt::NoBrush);
    switch (e) {
    case Eyes::Dot:
        p.setPen(Qt::NoPen);
        p.setBrush(kFeature);
        p.drawEllipse(l, 1.6, 2.2);
        p.drawEllipse(r, 1.6, 2.2);
        break;
    case Eyes::Happy:
        // Qt arc angles are in 1/16 degree, counter-clockwise from three o'clock. Here the 20 to
        // 160 degree span is the top of the circle, so each eye is an upward arch.
        for (const QPointF &c : {l, r})
            p.drawArc(QRectF(c.x() - 2.5, c.y() - 1.5, 5, 5), 20 * 16, 140 * 16);
        break;
    case Eyes::Closed:
        for (const QPointF &c : {l, r})
            p.drawArc(QRectF(c.x() - 2.5, c.y() - 3, 5, 5), 200 * 16, 140 * 16);
        break;
    case Eyes::Wide:
    case Eyes::Up:
    case Eyes::Cute:
        for (const QPointF &c : {l, r}) {
            // Pen and brush are reset on each pass because the pupil step below leaves no pen and
            // the feature brush set.
            p.setPen(QPen(kFeature, 0.8));
            p.setBrush(Qt::white);
            p.drawEllipse(c, 3.2, 3.6);
            p.setPen(Qt::NoPen);
            p.setBrush(kFeature);
            // Up lifts the pupil 1.8 units and swings it sideways by 1.2 * sin(2πt): at t = 0.25
            // it sits 1.2 right, and at t = 0.75 it sits 1.2 left.
            const QPointF pupil = e == Eyes::Up ? c + QPointF(std::sin(t * 2 * M_PI) * 1.2, -1.8) : c + QPointF(0, 0.4);
            // Wide gets a small 1.2-radius pupil; Up and Cute get a large 2.0 by 2.2 pupil.
            p.drawEllipse(pupil, e == Eyes::Wide ? 1.2 : 2.0, e == Eyes::Wide ? 1.2 : 2.2);
            if (e == Eyes::Cute) {
                p.setBrush(Qt::white);
                // Highlight dot up and to the left of the pupil, on top of it, because it is drawn
                // after.
                p.drawEllipse(pupil + QPointF(-0.8, -0.9), 0.8, 0.8);
            }
        }
        break;
    case Eyes::Heart:
        for (const QPointF &c : {l, r})
            heartShape(p, c, 2.6 + 0.5 * std::sin(t * 2 * M_PI), kRed);
        break;
    case Eyes::Spiral:
        for (const QPointF &c : {l, r}) {
            QPainterPath path;
            // 25 points along an opening spiral: each step adds 0.55 rad and 0.13 units of radius,
            // ending about 3.1 units out. Adding 2πt spins the spiral one full turn per cycle.
            for (int i = 0; i <= 24; ++i) {
                const qreal a = i * 0.55 + t * 2 * M_PI;
                const QPointF q = c + QPointF(std::cos(a), std::sin(a)) * (i * 0.13);
                // The first point starts the path; every later point extends it.
                i == 0 ? path.moveTo(q) : path.lineTo(q);
            }
            // Re-set on each pass with a thinner width than the default featurePen.
            p.setPen(featurePen(0.9));
            p.drawPath(path);
        }
        break;
    case Eyes::Cross:
        for (const QPointF &c : {l, r}) {
            p.drawLine(c + QPointF(-2, -2), c + QPointF(2, 2));
            p.drawLine(c + QPointF(2, -2), c + QPointF(-2, 2));
        }
        break;
    case Eyes::Sly:
        // Half-closed eye: a flat lid line, then a filled lower half-disc (the chord from 180 to
        // 360 degrees) under it.
        for (const QPointF &c : {l, r}) {
            p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(kFeature);
            p.drawChord(QRectF(c.x() - 2.3, c.y() - 2, 4.6, 4.4), 180 * 16, 180 * 16);
            // Restores the stroke pen so the next eye's lid line is drawn, since the chord step
            // switched to no pen.
            p.setPen(featurePen());
        }
        break;
    // Braces are needed because this case declares nothing but spans several statements; it
    // ignores the eye centres and draws fixed lens boxes.
    case Eyes::Shades: {
        p.setPen(QPen(QColor(0x22, 0x22, 0x22), 1));
        p.setBrush(QColor(0x22, 0x22, 0x22));
        p.drawRoundedRect(QRectF(5.5, 10, 8, 5.5), 2, 2);
        p.drawRoundedRect(QRectF(16.5, 10, 8, 5.5), 2, 2);
        p.drawLine(QPointF(13, 11.5), QPointF(17, 11.5));
        // Translucent white strokes across the top of each lens as glints.
        p.setPen(QPen(QColor(255, 255, 255, 170), 0.9));
        p.drawLine(QPointF(7.5, 11.5), QPointF(9.5, 11.5));
        p.drawLine(QPointF(18.5, 11.5), QPointF(20.5, 11.5));
        break;
    }
    case Eyes::Wink:
        // Left eye uses the same arc as Closed; the right eye matches Dot.
        p.drawArc(QRectF(l.x() - 2.5, l.y() - 3, 5, 5), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kFeature);
        p.drawEllipse(r, 1.6, 2.2);
        break;
    case Eyes::Angry:
        // Brows slope down toward the nose: the left one from (7, 8.5) to (12.5, 10.5), mirrored
        // on the right.
        p.drawLine(QPointF(7, 8.5), QPointF(12.5, 10.5));
        p.drawLine(QPointF(23, 8.5), QPointF(17.5, 10.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kFeature);
        // Pupils sit 1.5 units below the usual centres, under the brows.
        p.drawEllipse(l + QPointF(0, 1.5), 1.5, 1.7);
        p.drawEllipse(r + QPointF(0, 1.5), 1.5, 1.7);
        break;
    case Eyes::Tight:
        // Each eye is two strokes forming a chevron whose point faces the nose: a '>' on the left
        // and a '<' on the right.
        p.drawLine(l + QPointF(-2.5, -1.5), l + QPointF(2, 0));
        p.drawLine(l + QPointF(2, 0), l + QPointF(-2.5, 1.5));
        p.drawLine(r + QPointF(2.5, -1.5), r + QPointF(-2, 0));
        p.drawLine(r + QPointF(-2, 0), r + QPointF(2.5, 1.5));
        break;
    }
}

// Draws the mouth in the same 30-unit space as eyes(). open is shared by the animated styles.
void mouth(QPainter &p, Mouth m, qreal t)
{
    p.setPen(featurePen());
    p.setBrush(Qt::NoBrush);
    // open runs from 0 to 1: 0.5 at t = 0, 1 at t = 0.25, 0 at t = 0.75. Styles add it to a depth
    // or size so the mouth opens and closes once per cycle.
    const qreal open = 0.5 + 0.5 * std::sin(t * 2 * M_PI);
    switch (m) {
    case Mouth::Smile:
        // Lower arc of a 12 by 9 box, so the curve bends down in a smile.
        p.drawArc(QRectF(9, 13, 12, 9), 200 * 16, 140 * 16);
        break;
    case Mouth::Small:
        p.drawArc(QRectF(12.5, 17, 5, 4), 200 * 16, 140 * 16);
        break;
    case Mouth::Open:
    case Mouth::Grin: {
        QPainterPath path;
        path.moveTo(8.5, 18);
        // The closed cubic from (8.5, 18) to (21.5, 18) forms a half-moon whose lowest point moves
        // down as open grows.
        path.cubicTo(9, 25 + open, 21, 25 + open, 21.5, 18);
        path.closeSubpath();
        p.setBrush(QColor(0x8A, 0x2A, 0x2A));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Tooth strip across the top lip: 3 units tall for Grin, 1.6 for Open.
        p.drawRect(QRectF(10, 18.3, 10, m == Mouth::Grin ? 3 : 1.6));
        if (m == Mouth::Open) {
            p.setBrush(QColor(0xF2, 0x7C, 0x8A));
            // Tongue near the bottom of the mouth, sinking by up to 0.4 as the mouth opens.
            p.drawEllipse(QPointF(15, 22.3 + open * 0.4), 3.2, 1.4);
        }
        break;
    }
    case Mouth::O:
        p.setBrush(QColor(0x8A, 0x2A, 0x2A));
        // Vertical radius grows from 2.6 to 3.6 with open, so the O stretches over the cycle.
        p.drawEllipse(QPointF(15, 21), 2.4, 2.6 + open);
        break;
    case Mouth::Frown:
        // Upper arc, the reverse of Smile's span, so the corners turn down.
        p.drawArc(QRectF(10, 19, 10, 7), 20 * 16, 140 * 16);
        break;
    case Mouth::Wavy: {
        QPainterPath path;
        // Three cubics through y = 21 alternate up and down, giving one wave and a half.
        path.moveTo(9.5, 21);
        path.cubicTo(11, 19, 12.5, 19, 13.5, 21);
        path.cubicTo(14.5, 23, 16, 23, 17, 21);
        path.cubicTo(18, 19, 19.5, 19, 20.5, 21);
        p.drawPath(path);
        break;
    }
    case Mouth::Kiss:
        p.setPen(QPen(kRed, 1.4, Qt::SolidLine, Qt::RoundCap));
        // Two right-side half arcs (270 to 450 degrees) stacked one above the other make a pucker
        // shaped like the digit 3.
        p.drawArc(QRectF(13, 17.5, 4, 3), 270 * 16, 180 * 16);
        p.drawArc(QRectF(13, 20.5, 4, 3), 270 * 16, 180 * 16);
        break;
    case Mouth::Flat:
        p.drawLine(QPointF(11, 21), QPointF(19, 21));
        break;
    case Mouth::Zip:
        p.drawLine(QPointF(9.5, 20.5), QPointF(20.5, 20.5));
        // Ticks at x = 10.5, 12.5, 14.5, 16.5 and 18.5: five in all, because the loop stops before
        // 20.5.
        for (qreal x = 10.5; x < 20.5; x += 2)
            p.drawLine(QPointF(x, 19.2), QPointF(x, 21.8));
        break;
    case Mouth::Smirk: {
        QPainterPath path;
        path.moveTo(11, 21);
        // One quadratic that dips below 21 and then rises to (20.5, 18.5), lifting only the right
        // corner.
        path.quadTo(17, 22.5, 20.5, 18.5);
        p.drawPath(path);
        break;
    }
    case Mouth::Drool:
        p.setBrush(QColor(0x8A, 0x2A, 0x2A));
        p.drawEllipse(QPointF(15, 20.5), 4, 2.5);
        // The drop's size swells from 1.2 to 1.7 with open.
        drop(p, QPointF(18, 21.5), 1.2 + open * 0.5, kTear);
        break;
    case Mouth::Mask:
        p.setPen(QPen(QColor(0xB8, 0xC4, 0xD2), 0.8));
        p.setBrush(QColor(0xF4, 0xF8, 0xFC));
        // Mask body over the lower face, with two straight ear loops out to the disc edge and two
        // pleat lines across it.
        p.drawRoundedRect(QRectF(7.5, 16, 15, 8.5), 3, 3);
        p.drawLine(QPointF(7.5, 18), QPointF(3.5, 15));
        p.drawLine(QPointF(22.5, 18), QPointF(26.5, 15));
        p.drawLine(QPointF(9.5, 19), QPointF(20.5, 19));
        p.drawLine(QPointF(9.5, 21.5), QPointF(20.5, 21.5));
        break;
    case Mouth::Tongue:
        // Smile arc first, then the tongue chord is filled over it.
        p.drawArc(QRectF(9.5, 14, 11, 8), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x5A, 0x74));
        // Lower half of a 5 by 6 ellipse. Its box moves down by open, so the tongue pokes out
        // further at t = 0.25.
        p.drawChord(QRectF(13, 18 + open, 5, 6), 180 * 16, 180 * 16);
        break;
    case Mouth::Vomit: {
        p.setBrush(QColor(0x8A, 0x2A, 0x2A));
        p.drawEllipse(QPointF(15, 20), 3, 2.2);
        QPainterPath spill;
        spill.moveTo(12.5, 20.5);
        // The spill's cubic hangs below the mouth by up to 2 more units as open rises. fillPath
        // closes it back to the start.
        spill.cubicTo(11, 25 + open * 2, 19, 25 + open * 2, 17.5, 20.5);
        p.setPen(Qt::NoPen);
        p.fillPath(spill, QColor(0x7C, 0xC5, 0x3E));
        break;
    }
    }
}

// Draws every decoration whose bit is set in e, in a fixed order, so later ones paint over earlier
// ones. face() calls it twice: once with only Fear, then with everything else.
void extras(QPainter &p, unsigned e, qreal t)
{
    const qreal wave = std::sin(t * 2 * M_PI);
    // Default is fill-only; the branches that stroke set a pen and reset it to no pen afterwards.
    p.setPen(Qt::NoPen);
    if (e & Blush) {
        // Blush alpha swings between 70 and 150 with the wave.
        p.setBrush(QColor(0xF0, 0x78, 0x78, int(110 + 40 * wave)));
        p.drawEllipse(QPointF(7.5, 17), 2.6, 1.6);
        p.drawEllipse(QPointF(22.5, 17), 2.6, 1.6);
    }
    if (e & Tears) {
        // For t in [0, 1), fmod leaves t unchanged, so fall runs from 0 to under 8. The second
        // drop is offset by half a cycle: at t = 0.5, fall = 4 and the second drop has wrapped
        // back to 0.
        const qreal fall = std::fmod(t, 1.0) * 8;
        p.setBrush(kTear);
        // Streams under each eye; the drops slide down over them.
        p.drawRect(QRectF(8.5, 14, 2, 9));
        p.drawRect(QRectF(19.5, 14, 2, 9));
        drop(p, QPointF(9.5, 15 + fall), 1.3, kTear);
        drop(p, QPointF(20.5, 15 + std::fmod(fall + 4, 8)), 1.3, kTear);
    }
    if (e & Sweat)
        drop(p, QPointF(23, 4 + 1.5 * t * 2), 1.5, kTear);
    if (e & BigSweat)
        drop(p, QPointF(23.5, 3 + 4 * t), 2.3, kTear);
    if (e & Horns) {
        QPainterPath horns;
        // Two separate triangular subpaths; fillPath closes each one and fills both in one call.
        horns.moveTo(5, 8);
        horns.lineTo(3, 0.5);
        horns.lineTo(10, 4.5);
        horns.moveTo(25, 8);
        horns.lineTo(27, 0.5);
        horns.lineTo(20, 4.5);
        p.fillPath(horns, QColor(0x7A, 0x2E, 0x8E));
    }
    if (e & Steam) {
        p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1.2, Qt::SolidLine, Qt::RoundCap));
        // Both puffs rise 2 units over the cycle. The 270-degree arcs leave a gap so they read as
        // curls.
        const qreal rise = t * 2;
        p.drawArc(QRectF(1, 2 - rise, 5, 5), 0, 270 * 16);
        p.drawArc(QRectF(24, 2 - rise, 5, 5), 0, 270 * 16);
        p.setPen(Qt::NoPen);
    }
    if (e & Zzz) {
        // Letters climb 4 units over the cycle, the small z starting higher and to the right of
        // the large Z.
        const qreal rise = t * 4;
        text(p, QRectF(18, 0 - rise + 4, 10, 10), QStringLiteral("Z"), kAccentDark, 8, true);
        text(p, QRectF(23, -2 - rise + 2, 8, 8), QStringLiteral("z"), kAccentDark, 6, true);
    }
    if (e & Question)
        text(p, QRectF(19, -1 + wave, 12, 12), QStringLiteral("?"), kAccentDark, 11, true);
    if (e & Dots) {
        p.setBrush(kFeature);
        for (int i = 0; i < 3; ++i)
            if (t * 4 >= i)
                p.drawEllipse(QPointF(20 + i * 3, 4), 0.9, 0.9);
    }
    if (e & Vein) {
        p.setPen(QPen(kRed, 1.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c(22, 6);
        for (int i = 0; i < 4; ++i) {
            // Four half-arcs placed 2 units from (22, 6) at 45, 135, 225 and 315 degrees, forming
            // the cross-shaped vein mark.
            const qreal a = i * M_PI / 2 + M_PI / 4;
            p.drawArc(QRectF(c.x() + std::cos(a) * 2 - 1.5, c.y() + std::sin(a) * 2 - 1.5, 3, 3), 0, 180 * 16);
        }
        p.setPen(Qt::NoPen);
    }
    if (e & Heart)
        heartShape(p, QPointF(24, 6 - t * 4), 2.5 + 0.5 * t, kRed);
    if (e & Puff) {
        // Fades from alpha 220 to 95 at t = 5/6 while drifting right and swelling.
        p.setBrush(QColor(0xE0, 0xEA, 0xF3, int(220 - 150 * t)));
        p.drawEllipse(QPointF(25 + t * 3, 21), 2 + t * 2, 1.6 + t * 1.5);
    }
    if (e & Weight) {
        p.setBrush(QColor(0x55, 0x5F, 0x6D));
        // The box grows one unit taller over the cycle. Its top edge at -0.5 sits just off the
        // image edge.
        p.drawRoundedRect(QRectF(8, -0.5, 14, 6 + t), 2, 2);
        text(p, QRectF(8, -0.5, 14, 6 + t), QStringLiteral("10t"), Qt::white, 5, true);
    }
    if (e & Fear) {
        // Vertical fade from alpha 200 at y = 2 down to clear at y = 12, so only the forehead is
        // shaded.
        QLinearGradient g(0, 2, 0, 12);
        g.setColorAt(0, QColor(0x5A, 0x6E, 0xD0, 200));
        g.setColorAt(1, QColor(0x5A, 0x6E, 0xD0, 0));
        QPainterPath top;
        // Same circle as faceDisc, so the shade cannot spill outside the face.
        top.addEllipse(QPointF(15, 15.5), 13.2, 13.2);
        // save/restore drops the clip path again, so later drawing is not clipped to the disc.
        p.save();
        p.setClipPath(top);
        p.fillRect(QRectF(0, 0, 30, 12), g);
        p.restore();
    }
}

// Translation for the whole face at phase t. For example, Bounce at t = 0.25 gives (0, -1.5), and
// Shake at t = 0.75 gives (-1.2, 0).
QPointF motionOffset(Motion m, qreal t)
{
    const qreal wave = std::sin(t * 2 * M_PI);
    switch (m) {
    // abs() makes the face hop up twice per cycle and never go below rest.
    case Motion::Bounce: return {0, -std::abs(wave) * 1.5};
    case Motion::Shake: return {wave * 1.2, 0};
    case Motion::Nod: return {0, wave * 1.5};
    default: return {};
    }
}

// Draws one table face. Only the disc, Fear shade, eyes and mouth get the motion transform; the
// other extras are drawn after restore, so they stay still while the face moves.
void face(QPainter &p, const FaceSpec &spec, qreal t)
{
    p.save();
    p.translate(motionOffset(spec.motion, t));
    // Both scale about (15, 28), near the bottom of the disc, so the chin stays put. Pulse scales
    // evenly by up to 4%. Squash widens by up to 6% and flattens by up to 8%: at t = 0.25 that is
    // 1.06 by 0.92.
    if (spec.motion == Motion::Pulse || spec.motion == Motion::Squash) {
        const qreal k = std::sin(t * 2 * M_PI);
        p.translate(15, 28);
        p.scale(spec.motion == Motion::Pulse ? 1 + 0.04 * k : 1 + 0.06 * std::abs(k),
                spec.motion == Motion::Pulse ? 1 + 0.04 * k : 1 - 0.08 * std::abs(k));
        p.translate(-15, -28);
    }
    faceDisc(p, spec.skin);
    // Fear's shade must lie under the eyes and mouth and move with the disc, so it is drawn here
    // inside the transform, before the features.
    extras(p, spec.extras & Fear, t);
    eyes(p, spec.eyes, t);
    mouth(p, spec.mouth, t);
    // Ends the motion and scale transforms before the remaining decorations.
    p.restore();
    // Every extra except Fear, drawn in the unmoved frame and on top of the features.
    extras(p, spec.extras & ~unsigned(Fear), t);
}

// ------------------------------------------------------------ objects

void thumbsUp(QPainter &p, qreal t)
{
    // Hops up by up to 1.5 units, twice per cycle. The translate is never undone, but each
    // render() uses its own painter.
    p.translate(0, -std::abs(std::sin(t * 2 * M_PI)) * 1.5);
    p.setPen(QPen(kFaceEdge, 1));
    p.setBrush(QColor(0xFF, 0xD3, 0x4E));
    QPainterPath hand;
    // Hand outline: the thumb rises from the wrist to a rounded tip, then the path runs along the
    // fingers and back to the wrist.
    hand.moveTo(9, 13);
    hand.lineTo(13, 4.5);
    hand.quadTo(16, 2.5, 16.5, 6);
    hand.lineTo(15.5, 11);
    hand.lineTo(23, 11);
    hand.quadTo(26, 11.5, 25, 14.5);
    hand.lineTo(23, 25);
    hand.quadTo(22.5, 27, 20, 27);
    hand.lineTo(9, 27);
    hand.closeSubpath();
    p.drawPath(hand);
    p.setBrush(kAccent);
    // Cuff drawn after the hand, so it covers the hand's left edge.
    p.drawRoundedRect(QRectF(3, 12, 6, 16), 1.5, 1.5);
    p.setPen(QPen(kFaceEdge, 0.8));
    // Finger creases across the fist.
    for (qreal y : {15.5, 19.5, 23.5})
        p.drawLine(QPointF(16, y), QPointF(24, y));
}

void beckon(QPainter &p, qreal t)
{
    p.setPen(QPen(kFaceEdge, 1));
    p.setBrush(QColor(0xFF, 0xD3, 0x4E));
    // Palm box; the raised finger is drawn over it.
    p.drawRoundedRect(QRectF(7, 13, 15, 14), 4, 4);
    p.save();
    // Pivot at the finger's base so the rotation curls the finger in place. save/restore keeps the
    // rotation off the heart.
    p.translate(14, 14);
    // The angle runs from -20 degrees up to 20 and back, twice per cycle.
    p.rotate(-20 + 40 * std::abs(std::sin(t * 2 * M_PI)));
    p.drawRoundedRect(QRectF(-2.2, -11, 4.4, 12), 2.2, 2.2);
    p.restore();
    heartShape(p, QPointF(25, 6), 2.6, kRed);
}

void noSign(QPainter &p, qreal t)
{
    // Side-to-side shake of up to 1.2 units, as in Motion::Shake.
    p.translate(std::sin(t * 2 * M_PI) * 1.2, 0);
    p.setPen(QPen(kRed, 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15, 15), 12.5, 12.5);
    text(p, QRectF(0, 0, 30, 30), QStringLiteral("NO"), kRed, 11, true);
}

void rose(QPainter &p, qreal t)
{
    p.setPen(QPen(QColor(0x3E, 0x9B, 0x4A), 1.6));
    // Stem and leaves are drawn first, so the rotating bloom covers the stem's top.
    p.drawLine(QPointF(15, 15), QPointF(14, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xAF, 0x50));
    p.drawEllipse(QPointF(10.5, 22), 3.5, 1.8);
    p.drawEllipse(QPointF(18.5, 20), 3.5, 1.8);
    p.save();
    p.translate(15, 10);
    // The bloom rocks up to 6 degrees around its own centre at (15, 10).
    p.rotate(std::sin(t * 2 * M_PI) * 6);
    p.setBrush(QColor(0xD9, 0x2B, 0x4A));
    p.drawEllipse(QPointF(0, 0), 7.5, 7);
    p.setPen(QPen(QColor(0x9E, 0x15, 0x30), 1));
    p.setBrush(Qt::NoBrush);
    // Two nested open arcs suggest the spiral of petals.
    p.drawArc(QRectF(-4, -4, 8, 8), 30 * 16, 300 * 16);
    p.drawArc(QRectF(-2, -2, 4, 4), 200 * 16, 300 * 16);
    p.restore();
}

void coin(QPainter &p, qreal t)
{
    // Horizontal squeeze follows |cos(πt)|, so the coin looks to spin edge-on and back within one
    // cycle: 1 at t = 0, 0 at t = 0.5, about 0.87 at t = 5/6.
    const qreal squeeze = std::abs(std::cos(t * M_PI));
    p.translate(15, 15);
    // Clamped at 0.25 so the coin never collapses to a line; at t = 0.5 it is drawn a quarter
    // width.
    p.scale(std::max(0.25, squeeze), 1);
    p.setPen(QPen(QColor(0xC2, 0x85, 0x0C), 1.2));
    p.setBrush(QColor(0xF7, 0xC3, 0x31));
    p.drawEllipse(QPointF(0, 0), 12.5, 12.5);
    p.drawEllipse(QPointF(0, 0), 9.5, 9.5);
    // The glyph rect is given in the scaled frame, so the mark squeezes with the coin.
    text(p, QRectF(-10, -10, 20, 20), QString(QChar(0xA5)), QColor(0x9A, 0x62, 0x00), 13, true);
}

void bigHeart(QPainter &p, qreal t)
{
    // Heart scale beats between 7.8 and 10.2.
    heartShape(p, QPointF(15, 14), 9 + 1.2 * std::sin(t * 2 * M_PI), kRed);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    // Translucent highlight on the upper-left lobe.
    p.drawEllipse(QPointF(9.5, 10), 2.2, 1.6);
}

void clock(QPainter &p, qreal t)
{
    p.setPen(QPen(kAccentDark, 1.8));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15, 15), 12.5, 12.5);
    // Twelve tick marks, one every 30 degrees, from radius 10 to 11.2.
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        p.drawLine(QPointF(15 + std::cos(a) * 10, 15 + std::sin(a) * 10), QPointF(15 + std::cos(a) * 11.2, 15 + std::sin(a) * 11.2));
    }
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    // Fixed hand pointing straight up.
    p.drawLine(QPointF(15, 15), QPointF(15, 8.5));
    // Offset by -π/2 so the moving hand starts at twelve o'clock when t = 0. With y growing
    // downward, at t = 0.25 the angle is 0 and the hand points to three o'clock.
    const qreal a = t * 2 * M_PI - M_PI / 2;
    p.setPen(QPen(kRed, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(15 + std::cos(a) * 9.5, 15 + std::sin(a) * 9.5));
}

void phone(QPainter &p, qreal t)
{
    // sin(4πt) shakes twice per cycle, faster than the other sways.
    p.translate(std::sin(t * 4 * M_PI) * 0.8, 0);
    p.setPen(QPen(QColor(0x33, 0x3A, 0x45), 1));
    p.setBrush(QColor(0x3C, 0x45, 0x52));
    p.drawRoundedRect(QRectF(8.5, 2, 13, 26), 2.5, 2.5);
    p.setBrush(QColor(0x8C, 0xD2, 0xFF));
    p.drawRect(QRectF(10.5, 5, 9, 16));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15, 24.5), 1.3, 1.3);
    p.setPen(QPen(kAccent, 1, Qt::SolidLine, Qt::RoundCap));
    // Two short arcs beside the body, one facing each way, as ring marks.
    p.drawArc(QRectF(22, 6, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(2, 6, 6, 8), 120 * 16, 120 * 16);
}

void sun(QPainter &p, qreal t)
{
    p.translate(15, 15);
    // Turns 45 degrees per full cycle, the gap between the eight rays. So the last frame leads
    // back into the first without a jump.
    p.rotate(t * 45);
    p.setPen(QPen(QColor(0xF5, 0x9E, 0x0B), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Rays are drawn before the centre disc, which covers their inner ends.
        const qreal a = i * M_PI / 4;
        p.drawLine(QPointF(std::cos(a) * 10, std::sin(a) * 10), QPointF(std::cos(a) * 13.5, std::sin(a) * 13.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC8, 0x2E));
    p.drawEllipse(QPointF(0, 0), 8, 8);
}

// Cloud centred on o and scaled by s: three overlapping puffs and a flat-bottom rectangle, merged
// into one outline before filling.
void cloud(QPainter &p, const QPointF &o, qreal s, const QColor &c)
{
    QPainterPath path;
    path.addEllipse(o + QPointF(-6 * s, 0), 5 * s, 4 * s);
    path.addEllipse(o + QPointF(0, -3 * s), 6 * s, 5.5 * s);
    path.addEllipse(o + QPointF(6 * s, 0), 5 * s, 4 * s);
    path.addRect(QRectF(o + QPointF(-6 * s, 0), QSizeF(12 * s, 4 * s)));
    // With winding fill, overlapping parts count as inside and are not cut out; simplified() then
    // joins the shapes into one outline.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path.simplified(), c);
}

void rain(QPainter &p, qreal t, bool hail)
{
    cloud(p, QPointF(15, 11), 1.15, QColor(0x8E, 0x9B, 0xAE));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Each drop falls 10 units per cycle from y = 17 and wraps. Phases are staggered by 3.3,
        // so at t = 0 the drops sit at 17, 20.3, 23.6 and 26.9.
        const qreal y = 17 + std::fmod(t * 10 + i * 3.3, 10);
        const qreal x = 8 + i * 4.5;
        if (hail) {
            p.setBrush(QColor(0xC9, 0xE6, 0xFA));
            // Hailstones get an outline; raindrops do not, because drop() fills only.
            p.setPen(QPen(QColor(0x7A, 0xB6, 0xE0), 0.6));
            p.drawEllipse(QPointF(x, y), 1.6, 1.6);
        } else {
            drop(p, QPointF(x, y), 1.1, kTear);
        }
    }
}

void umbrella(QPainter &p, qreal t)
{
    // Pivot under the canopy centre; the whole umbrella rocks by up to 8 degrees.
    p.translate(15, 16);
    p.rotate(std::sin(t * 2 * M_PI) * 8);
    QPainterPath canopy;
    canopy.moveTo(-13, 0);
    // The dome runs left to right. The four quadTo scallops of width 6.5 then return from x = 13
    // to -13, each bulging up to y = -3, closing the hem.
    canopy.cubicTo(-13, -15, 13, -15, 13, 0);
    for (int i = 0; i < 4; ++i)
        canopy.quadTo(13 - i * 6.5 - 3.25, -3, 13 - (i + 1) * 6.5, 0);
    p.fillPath(canopy, QColor(0xE8, 0x4C, 0x6B));
    p.setPen(QPen(QColor(0x55, 0x5F, 0x6D), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -1), QPointF(0, 10));
    // Lower half-circle below the shaft forms the hook of the handle.
    p.drawArc(QRectF(-4, 8, 4, 4), 180 * 16, 180 * 16);
}

void lightning(QPainter &p, qreal t)
{
    cloud(p, QPointF(15, 9), 1.1, QColor(0x6B, 0x78, 0x8C));
    QPainterPath bolt;
    // Zigzag bolt from under the cloud down to its tip at (12, 29).
    bolt.moveTo(16, 12);
    bolt.lineTo(11, 21);
    bolt.lineTo(15, 21);
    bolt.lineTo(12, 29);
    bolt.lineTo(20, 18);
    bolt.lineTo(16, 18);
    bolt.lineTo(19, 12);
    bolt.closeSubpath();
    // Switches colour at mid-cycle: the first three of the six GIF frames use one shade, the last
    // three the other, so the bolt flashes.
    p.fillPath(bolt, t < 0.5 ? QColor(0xFF, 0xD2, 0x1F) : QColor(0xFF, 0xF2, 0x9E));
}

void tornado(QPainter &p, qreal t)
{
    p.setPen(QPen(QColor(0x7C, 0x8B, 0xA0), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        // Bar widths shrink from 24 to 6 and rows step 4.3 units down, forming a funnel.
        const qreal w = 24 - i * 3.6;
        // Each row sways by up to 1.8 units, with its phase offset 0.8 rad from the row above so
        // the funnel twists.
        const qreal x = 15 - w / 2 + std::sin(t * 2 * M_PI + i * 0.8) * 1.8;
        p.drawLine(QPointF(x, 4 + i * 4.3), QPointF(x + w, 4 + i * 4.3));
    }
}

void cloudy(QPainter &p, qreal t)
{
    // sun() leaves its translate and rotate on the painter; save/restore keeps them and the (-3,
    // -3) shift local to the sun.
    p.save();
    p.translate(-3, -3);
    sun(p, t);
    p.restore();
    p.resetTransform();
    cloud(p, QPointF(17 + std::sin(t * 2 * M_PI), 19), 1.0, QColor(0xE4, 0xEA, 0xF1));
    p.setPen(QPen(QColor(0xB5, 0xC2, 0xD1), 0.8));
}

void bulb(QPainter &p, qreal t)
{
    // The bulb is lit for the first half of the cycle (frames 0 to 2 of six) and dark for the
    // rest.
    const bool lit = t < 0.5;
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xE3, 0x6B, 90));
        // Halo drawn first, so the glass and base cover its middle.
        p.drawEllipse(QPointF(15, 11), 13, 13);
    }
    p.setPen(QPen(QColor(0xC2, 0x85, 0x0C), 1));
    p.setBrush(lit ? QColor(0xFF, 0xD8, 0x3A) : QColor(0xF3, 0xE7, 0xB8));
    QPainterPath glass;
    glass.addEllipse(QPointF(15, 11), 8, 8);
    p.drawPath(glass);
    p.setBrush(QColor(0x9A, 0xA5, 0xB4));
    // Screw base, with two thread lines across it.
    p.drawRoundedRect(QRectF(11.5, 18.5, 7, 7), 1.5, 1.5);
    p.setPen(QPen(QColor(0x6B, 0x77, 0x8A), 0.8));
    p.drawLine(QPointF(11.5, 21), QPointF(18.5, 21));
    p.drawLine(QPointF(11.5, 23.3), QPointF(18.5, 23.3));
}

void mutualFans(QPainter &p, qreal t)
{
    // The hearts slide in opposite directions by up to 1.5 units, so they move together and apart
    // once per cycle.
    const qreal k = std::sin(t * 2 * M_PI) * 1.5;
    heartShape(p, QPointF(10 + k, 13), 6, kRed);
    heartShape(p, QPointF(20 - k, 17), 6, QColor(0xF2, 0x7C, 0xA0));
    p.setPen(QPen(kAccentDark, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Line under the hearts with an arrowhead at each end, pointing opposite ways.
    p.drawLine(QPointF(6, 26), QPointF(24, 26));
    p.drawLine(QPointF(21, 23.5), QPointF(24, 26));
    p.drawLine(QPointF(9, 28.5), QPointF(6, 26));
}

void power(QPainter &p, qreal t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0x6B, 0x1F));
    // The plate and its label use the same rect, so the text moves with the plate.
    p.drawRoundedRect(QRectF(1, 6 - std::abs(std::sin(t * 2 * M_PI)) * 1.5, 28, 18), 5, 5);
    text(p, QRectF(1, 6 - std::abs(std::sin(t * 2 * M_PI)) * 1.5, 28, 18), QStringLiteral(u"给力"), Qt::white, 11, true);
}

void syringe(QPainter &p, qreal t)
{
    p.translate(15, 15);
    // Tilted 45 degrees about the image centre.
    p.rotate(-45);
    p.setPen(QPen(QColor(0x7A, 0x88, 0x9B), 1));
    p.setBrush(QColor(0xEE, 0xF4, 0xFA));
    p.drawRect(QRectF(-9, -3.5, 14, 7));
    p.setBrush(QColor(0x6F, 0xC3, 0xF0));
    // The liquid's left edge moves 4.2 units in at t = 0 and the liquid widens as t grows, filling
    // the barrel to its full 14 units near the end of the cycle.
    p.drawRect(QRectF(-9 + 14 * (1 - t) * 0.3, -2.5, 14 - 14 * (1 - t) * 0.3, 5));
    p.setPen(QPen(QColor(0x7A, 0x88, 0x9B), 1.2));
    // Needle out of the right end, plunger rod and handle out of the left.
    p.drawLine(QPointF(5, 0), QPointF(13, 0));
    p.drawLine(QPointF(-9, 0), QPointF(-13, 0));
    p.drawLine(QPointF(-13, -4), QPointF(-13, 4));
}

void fan(QPainter &p, qreal t)
{
    p.setPen(QPen(QColor(0x7A, 0x88, 0x9B), 1.5));
    // Stand and base are drawn before the translate and rotate, so they stay still.
    p.drawLine(QPointF(15, 15), QPointF(15, 27));
    p.drawLine(QPointF(9, 28), QPointF(21, 28));
    p.translate(15, 12);
    // Turns 120 degrees per cycle, the gap between blades, so the loop joins up.
    p.rotate(t * 120);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5B, 0xB8, 0xF0));
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QRectF(-2.5, -11, 5, 10));
        // Three rotations of 120 degrees return to the start angle before the hub is drawn.
        p.rotate(120);
    }
    p.setBrush(kAccentDark);
    p.drawEllipse(QPointF(0, 0), 2, 2);
}

void bubbles(QPainter &p, qreal t)
{
    const QPointF base[] = {{9, 22}, {19, 17}, {12, 10}, {22, 7}};
    const qreal radius[] = {5, 4, 3.2, 2.4};
    for (int i = 0; i < 4; ++i) {
        // Each bubble rises 0.8 units per unit of phase, up to 3.2, then wraps. Adding i staggers
        // them so they do not all jump back on the same frame.
        const QPointF c = base[i] + QPointF(0, -std::fmod(t * 4 + i, 4) * 0.8);
        p.setPen(QPen(QColor(0x5B, 0xB8, 0xF0), 1));
        p.setBrush(QColor(0xD7, 0xEE, 0xFD, 150));
        p.drawEllipse(c, radius[i], radius[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Shine dot placed up and left of each bubble's centre, a quarter of its radius in size.
        p.drawEllipse(c + QPointF(-radius[i] * 0.35, -radius[i] * 0.35), radius[i] * 0.25, radius[i] * 0.25);
    }
}

void crown(QPainter &p, qreal t)
{
    // Bounces like thumbsUp, up to 1.5 units.
    p.translate(0, -std::abs(std::sin(t * 2 * M_PI)) * 1.5);
    QPainterPath path;
    // Crown with three points: outer corners at x = 3 and 27, the tallest point at (15, 5).
    path.moveTo(4, 23);
    path.lineTo(3, 9);
    path.lineTo(10, 15);
    path.lineTo(15, 5);
    path.lineTo(20, 15);
    path.lineTo(27, 9);
    path.lineTo(26, 23);
    path.closeSubpath();
    p.setPen(QPen(QColor(0xC2, 0x85, 0x0C), 1));
    p.setBrush(QColor(0xF7, 0xC3, 0x31));
    p.drawPath(path);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(15, 17), 2, 2);
    p.setBrush(QColor(0x3B, 0x8E, 0xE0));
    p.drawEllipse(QPointF(8.5, 18.5), 1.5, 1.5);
    p.drawEllipse(QPointF(21.5, 18.5), 1.5, 1.5);
    p.setBrush(QColor(0xC2, 0x85, 0x0C));
    // Band along the base edge of the crown.
    p.drawRect(QRectF(4, 23, 22, 3));
}

void doubleHappiness(QPainter &p, qreal t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD6, 0x1F, 0x36));
    p.drawRoundedRect(QRectF(1, 1, 28, 28), 5, 5);
    // The character's size pulses one unit up and down around 20.
    text(p, QRectF(1, 1, 28, 28), QStringLiteral(u"囍"), QColor(0xFF, 0xD5, 0x4F), 20 + std::sin(t * 2 * M_PI), true);
}

void santa(QPainter &p, qreal t)
{
    p.translate(0, -std::abs(std::sin(t * 2 * M_PI)) * 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xDB, 0xC0));
    // Face first; beard, features, hat and trim are then layered over it in order.
    p.drawEllipse(QPointF(15, 15), 9, 8.5);
    p.setBrush(Qt::white);
    QPainterPath beard;
    beard.moveTo(5, 16);
    // The beard's lower edge dips to about y = 27; its top curve cuts back up to leave the mouth
    // area uncovered.
    beard.cubicTo(6, 31, 24, 31, 25, 16);
    beard.cubicTo(21, 21, 9, 21, 5, 16);
    p.drawPath(beard);
    p.setBrush(kFeature);
    p.drawEllipse(QPointF(11.5, 13.5), 1.2, 1.4);
    p.drawEllipse(QPointF(18.5, 13.5), 1.2, 1.4);
    p.setBrush(QColor(0xF2, 0x8A, 0x8A));
    p.drawEllipse(QPointF(15, 16.5), 1.8, 1.5);
    QPainterPath hat;
    hat.moveTo(5, 10);
    // Hat body curves over to its tip at (27, 6), where the pompom is drawn last.
    hat.cubicTo(8, 0, 20, -1, 27, 6);
    hat.lineTo(25, 10);
    hat.closeSubpath();
    p.setBrush(QColor(0xD6, 0x1F, 0x36));
    p.drawPath(hat);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 8.5, 22, 3.5), 1.7, 1.7);
    p.drawEllipse(QPointF(27, 6), 2.3, 2.3);
}

void tree(QPainter &p, qreal t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(QRectF(13, 24, 4, 5));
    p.setBrush(QColor(0x2E, 0x9E, 0x4F));
    for (int i = 0; i < 3; ++i) {
        QPainterPath tier;
        // Three stacked triangles: each tier starts 5 units lower and spreads 1.5 units wider on
        // each side than the one above.
        tier.moveTo(15, 3 + i * 5);
        tier.lineTo(5 + i * -1.5 + 3, 13 + i * 5.5);
        tier.lineTo(25 + i * 1.5 - 3, 13 + i * 5.5);
        tier.closeSubpath();
        p.drawPath(tier);
    }
    const QPointF lights[] = {{12, 12}, {18, 15}, {10, 20}, {20, 21}, {15, 18}};
    const QColor colours[] = {kRed, QColor(0xFF, 0xD2, 0x1F), QColor(0x5B, 0xB8, 0xF0)};
    for (int i = 0; i < 5; ++i) {
        // int(t * 4) advances every quarter cycle, rotating the three colours among the lights.
        // Over six frames it takes the values 0, 0, 1, 2, 2, 3.
        p.setBrush(colours[(i + int(t * 4)) % 3]);
        p.drawEllipse(lights[i], 1.3, 1.3);
    }
    p.setBrush(QColor(0xFF, 0xD2, 0x1F));
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternating radius 3.2 and 1.4, starting straight up, giving a five-pointed
        // star at the top of the tree.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 ? 1.4 : 3.2;
        const QPointF q(15 + std::cos(a) * r, 3.5 + std::sin(a) * r);
        // The first point starts the path and the rest extend it; drawPath fills it as a closed
        // shape.
        i ? star.lineTo(q) : star.moveTo(q);
    }
    p.drawPath(star);
}

void car(QPainter &p, qreal t)
{
    p.translate(std::sin(t * 2 * M_PI) * 1.2, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x45, 0x4F));
    QPainterPath body;
    // Lower body and cabin overlap; winding fill plus simplified() merge them into one outline
    // with no seam.
    body.addRoundedRect(QRectF(2, 14, 26, 8), 3, 3);
    body.addRoundedRect(QRectF(7, 8, 15, 9), 3, 3);
    body.setFillRule(Qt::WindingFill);
    p.drawPath(body.simplified());
    p.setBrush(QColor(0xBF, 0xE6, 0xFF));
    p.drawRoundedRect(QRectF(9, 10, 5, 5), 1, 1);
    p.drawRoundedRect(QRectF(15.5, 10, 5, 5), 1, 1);
    p.setBrush(QColor(0x33, 0x3A, 0x45));
    // Tyres and then hubcaps; the hubcaps are drawn after so they sit on top.
    p.drawEllipse(QPointF(8.5, 22.5), 3.3, 3.3);
    p.drawEllipse(QPointF(21.5, 22.5), 3.3, 3.3);
    p.setBrush(QColor(0xC8, 0xCF, 0xD8));
    p.drawEllipse(QPointF(8.5, 22.5), 1.3, 1.3);
    p.drawEllipse(QPointF(21.5, 22.5), 1.3, 1.3);
    p.setBrush(QColor(0xFF, 0xE0, 0x7A));
    // Headlamp on the front, at the right end of the body.
    p.drawEllipse(QPointF(27, 16.5), 1.2, 1);
}

// The 囧 face: the character's own shape as a face.
void jiong(QPainter &p, qreal t)
{
    // A small sway of up to 0.8 units.
    p.translate(std::sin(t * 2 * M_PI) * 0.8, 0);
    p.setPen(QPen(kFaceEdge, 1));
    p.setBrush(QColor(0xFF, 0xD3, 0x4E));
    p.drawRoundedRect(QRectF(2.5, 2.5, 25, 25), 4, 4);
    p.setPen(featurePen(1.6));
    // Slanted brows like the strokes of the character.
    p.drawLine(QPointF(12, 7), QPointF(8, 14));
    p.drawLine(QPointF(18, 7), QPointF(22, 14));
    p.setBrush(Qt::NoBrush);
    // Mouth box split by two vertical strokes, following the character's lower part.
    p.drawRoundedRect(QRectF(10, 17, 10, 7.5), 1, 1);
    p.drawLine(QPointF(12, 17), QPointF(12, 24.5));
    p.drawLine(QPointF(18, 17), QPointF(18, 24.5));
}

using Draw = void (*)(QPainter &, qreal);

// Faces 1..33, 40 and the objects; the table is in emoticon order.
void emoticon(QPainter &p, int n, qreal t)
{
    // Static so the colours and tables are built once and reused for every frame.
    static const QColor green(0xB8, 0xDE, 0x6E), red(0xF2, 0x7A, 0x5E), purple(0xB3, 0x7C, 0xD8);
    // Indexed by n - 1. Row 32 is left empty because emoticon() sends 32 to jiong() before this
    // table is read.
    static const FaceSpec faces[] = {
        {Eyes::Happy, Mouth::Open, 0, Motion::Bounce},            // 1 开心
        {Eyes::Closed, Mouth::Small, Blush, Motion::None},        // 2 害羞
        {Eyes::Wide, Mouth::O, Fear, Motion::Shake},              // 3 惊恐
        {Eyes::Closed, Mouth::Frown, Tears, Motion::None},        // 4 流泪
        {Eyes::Tight, Mouth::Wavy, Sweat, Motion::None},          // 5 难受
        {Eyes::Cross, Mouth::Vomit, 0, Motion::None, green},      // 6 呕吐
        {Eyes::Wink, Mouth::Kiss, Blush | Heart, Motion::None},   // 7 亲亲
        {Eyes::Heart, Mouth::Open, 0, Motion::None},              // 8 色
        {Eyes::Angry, Mouth::Grin, Horns, Motion::None, purple},  // 9 魔鬼
        {Eyes::Closed, Mouth::Smirk, Sweat, Motion::None},        // 10 苦笑
        {Eyes::Dot, Mouth::Flat, BigSweat, Motion::None},         // 11 流汗
        {Eyes::Up, Mouth::Flat, 0, Motion::None},                 // 12 白眼
        {Eyes::Dot, Mouth::Zip, 0, Motion::None},                 // 13 闭嘴
        {Eyes::Shades, Mouth::Smirk, 0, Motion::Nod},             // 14 大哥
        {Eyes::Tight, Mouth::Open, 0, Motion::Shake},             // 15 大笑
        {Eyes::Sly, Mouth::Smirk, Blush, Motion::Bounce},         // 16 得意
        {Eyes::Spiral, Mouth::Wavy, 0, Motion::Shake},            // 17 发疯
        {Eyes::Tight, Mouth::Tongue, 0, Motion::None, green},     // 18 恶心
        {Eyes::Sly, Mouth::Grin, 0, Motion::None},                // 19 坏笑
        {Eyes::Cute, Mouth::Small, Blush, Motion::Bounce},        // 20 可爱
        {Eyes::Tight, Mouth::Mask, 0, Motion::Shake},             // 21 感冒
        {Eyes::Happy, Mouth::Smile, Blush | Heart, Motion::None}, // 22 示爱
        {Eyes::Happy, Mouth::Smile, 0, Motion::Nod},              // 23 同意
        {Eyes::Shades, Mouth::Grin, 0, Motion::Shake},            // 24 小偷 (bandit mask)
        {Eyes::Dot, Mouth::Wavy, Question, Motion::None},         // 25 疑问
        {Eyes::Closed, Mouth::O, Puff, Motion::None},             // 26 叹气
        {Eyes::Dot, Mouth::Flat, Dots, Motion::None},             // 27 无语
        {Eyes::Spiral, Mouth::Grin, Vein, Motion::Shake, red},    // 28 抓狂
        {Eyes::Closed, Mouth::Small, Zzz, Motion::None},          // 29 睡觉
        {Eyes::Angry, Mouth::Frown, Steam | Vein, Motion::Shake, red}, // 30 生气
        {Eyes::Wide, Mouth::Drool, 0, Motion::None},              // 31 饥饿
        {},                                                       // 32 囧 (own drawing)
        {Eyes::Tight, Mouth::Wavy, Weight | Sweat, Motion::Squash}, // 33 压力
    };
    // Indexed by n - 34 for emoticons 34 to 60, 27 entries. The empty slot for 40 is never called
    // because 40 returns early. Rain and hail share rain() through the two non-capturing lambdas.
    static const Draw objects[] = {
        noSign, beckon, thumbsUp, rose, coin, bigHeart, nullptr /* 40 萌 */, clock, phone, sun,
        [](QPainter &q, qreal t) { rain(q, t, false); }, umbrella, lightning,
        [](QPainter &q, qreal t) { rain(q, t, true); }, tornado, cloudy, bulb, mutualFans, power,
        syringe, fan, bubbles, crown, doubleHappiness, santa, tree, car,
    };
    // The special numbers are handled before the range checks, so the face table row and object
    // slot they would map to are never used.
    if (n == 32)
        return jiong(p, t);
    if (n == 40) {
        // 萌: a round kitten face with big shining eyes.
        p.setPen(QPen(kFaceEdge, 1));
        // The ears use the kitten's skin colour. They are drawn before face(), so the disc covers
        // their inner ends.
        p.setBrush(QColor(0xFF, 0xE0, 0x9A));
        QPainterPath ears;
        ears.moveTo(4, 10);
        ears.lineTo(6, 1.5);
        ears.lineTo(12, 5);
        ears.moveTo(26, 10);
        ears.lineTo(24, 1.5);
        ears.lineTo(18, 5);
        p.drawPath(ears);
        // The ears are not inside face(), so they stay still while the head bounces.
        face(p, {Eyes::Cute, Mouth::Small, Blush, Motion::Bounce, QColor(0xFF, 0xE0, 0x9A)}, t);
        return;
    }
    // n must be from 1 to 60; these two lookups assume it.
    if (n <= 33)
        return face(p, faces[n - 1], t);
    objects[n - 34](p, t);
}

// Draws emoticon n into a size by size image at phase t by scaling the 30-unit design space, so 20
// gives a factor of 2/3 and 22 gives 11/15.
QImage render(int n, int size, qreal t)
{
    QImage image = blank(size, size);
    QPainter p(&image);
    prepare(p);
    // The scale is set before any drawing and stays under every later transform, so all
    // coordinates in this file are in 30-unit space.
    p.scale(size / 30.0, size / 30.0);
    emoticon(p, n, t);
    // Drawn after emoticon() has restored its state, in the 30-unit frame but without the face's
    // motion transform.
    if (n == 24) {
        // The thief's bandit mask goes over the shades look.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2A, 0x2A, 0x2A));
        p.drawRoundedRect(QRectF(4, 9.5, 22, 6), 3, 3);
        p.setBrush(Qt::white);
        // Eye holes at the same centres as the eye positions in eyes(), with the mask band drawn
        // across them.
        p.drawEllipse(QPointF(10.5, 12.5), 1.6, 1.3);
        p.drawEllipse(QPointF(19.5, 12.5), 1.6, 1.3);
    }
    return image;
}

} // namespace

void drawFaces(ResourceSink &sink)
{
    // Six phases per GIF: t = 0, 1/6, 2/6 up to 5/6. t = 1 is never rendered, so a cycle that ends
    // where it starts loops without a repeated frame.
    constexpr int kFrames = 6;
    for (int n = 1; n <= 60; ++n) {
        // The still picture always uses phase 0 at full 30-pixel size.
        sink.png(QStringLiteral("face_%1_0").arg(n), render(n, 30, 0));
        // Emoticons 1 to 29 animate at 20 pixels, 30 and up at 22.
        const int size = n < 30 ? 20 : 22;
        QList<GifFrame> frames;
        for (int f = 0; f < kFrames; ++f)
            frames.push_back({render(n, size, qreal(f) / kFrames), 120});
        sink.gif(QStringLiteral("face_%1_1").arg(n), frames);
    }
}

} // namespace skin
