#pragma once
// The look of Velmor FM: one palette, one typeface, one corner radius, and the drawing
// primitives every resource is made of.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

class ResourceSink;

namespace skin {

// Palette: a calm blue accent on white and cool greys.
inline const QColor kAccent(0x3B, 0x7D, 0xD8);
inline const QColor kAccentDark(0x2C, 0x63, 0xB5);
inline const QColor kAccentLight(0xE8, 0xF1, 0xFC);
inline const QColor kInk(0x2E, 0x35, 0x40);
inline const QColor kMuted(0x8A, 0x94, 0xA6);
inline const QColor kLine(0xD5, 0xDD, 0xE7);
inline const QColor kSurface(0xFF, 0xFF, 0xFF);
inline const QColor kCanvas(0xF4, 0xF7, 0xFB);
inline const QColor kTitleTop(0xF1, 0xF6, 0xFD);
inline const QColor kTitleBottom(0xE2, 0xEC, 0xF8);
inline const QColor kBorder(0xB9, 0xCA, 0xDF);
inline const QColor kSuccess(0x35, 0xB0, 0x76);
inline const QColor kDanger(0xE0, 0x55, 0x5B);
inline const QColor kWarm(0xF5, 0xA6, 0x23);
inline const QColor kBubble(246, 246, 246);    // the speech bubble's band colour
inline const QColor kBubbleLine(238, 238, 238);

inline constexpr int kWindowRadius = 8;

// Every picture is drawn in logical pixels on an image made by blank() or filled(): at scale
// 2 the image has twice the pixels and a device pixel ratio of 2, so the same drawing code
// gives the sharp picture for 2x screens ("name@2x").
void setScale(int scale);
int scale();
QImage blank(int w, int h);
QImage filled(int w, int h, const QColor &c);
// A painter with antialiasing on.
void prepare(QPainter &p);
QFont uiFont(qreal pixelSize, bool bold = false);
// Centred text in the UI face.
void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, qreal px, bool bold = false,
          Qt::Alignment align = Qt::AlignCenter);

// The three looks of a button: 1 normal, 2 hover, 3 pressed; 0 is the disabled look.
enum State { Disabled = 0, Normal = 1, Hover = 2, Pressed = 3 };

// Named line glyphs drawn into a square box, in the given colour.
enum class Glyph {
    Chat, Schedule, Note, Compose, Channel, Pause, Play, Collapse, At, Feed, Mail, Comment,
    Gear, Smile, Picture, Mic, Topic, Forward, More, Refresh, Cross, Minus, Stop, Plus, Check,
    Heart, ChevronDown, Person
};
void glyph(QPainter &p, Glyph g, const QRectF &box, const QColor &c, qreal stroke = 1.4);

// Window background: rounded, transparent corners, a light title band of the given height
// with the accent line on top, white body.
QImage windowBackground(int w, int h, int titleHeight, const QString &title = {});

// The program's icon (the tray picture), for the desktop entry's icon sizes.
QImage appIcon();

// Draw groups (one translation unit each).
void drawButtons(ResourceSink &sink);
void drawFaces(ResourceSink &sink);
void drawWindows(ResourceSink &sink);
void drawMisc(ResourceSink &sink);

} // namespace skin
