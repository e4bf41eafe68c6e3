// Window backgrounds (their transparent corners cut the window shape) and the captions of
// the settings panels.

#include "ResourceSink.h"
#include "Skin.h"

namespace skin {

namespace {

// Paints a canvas-coloured band, by default with a one-pixel line along its top row to separate it
// from the content above.
void band(QPainter &p, const QRectF &r, bool topLine = true)
{
    p.fillRect(r, kCanvas);
    if (topLine)
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kLine);
}

void field(QPainter &p, const QRectF &r)
{
    // Adjusting by half a pixel puts the 1-pixel border on the rectangle's outermost pixel ring.
    p.setPen(QPen(kLine, 1));
    p.setBrush(QColor(251, 251, 251));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void caption(QPainter &p, qreal x, qreal y, const QString &s, qreal width = 56)
{
    // Right-aligned label that ends at x + width; y is the text's nominal top, moved up 2 pixels
    // into an 18-pixel line box.
    text(p, QRectF(x, y - 2, width, 18), s, kMuted, 12, false, Qt::AlignRight | Qt::AlignVCenter);
}

// Everything below the title band is drawn inside the window's rounded shape.
void clipToWindow(QPainter &p, int w, int h)
{
    QPainterPath shape;
    // Inset one pixel with a radius one smaller than kWindowRadius, so bands painted afterwards
    // stay inside the rounded shape and leave the cut corners transparent.
    shape.addRoundedRect(QRectF(1, 1, w - 2, h - 2), kWindowRadius - 1, kWindowRadius - 1);
    p.setClipPath(shape);
}

QImage home()
{
    // Only the title band and the title text, both drawn by windowBackground.
    return windowBackground(302, 205, 46, QStringLiteral(u"Velmor社交电台"));
}

QImage mainWindow()
{
    // The bottom 30 rows, y 556 to 586, become a tool band.
    QImage image = windowBackground(270, 586, 89);
    QPainter p(&image);
    prepare(p);
    clipToWindow(p, 270, 586);
    band(p, QRectF(0, 556, 270, 30));
    return image;
}

QImage mini() { return windowBackground(270, 91, 91); }

QImage sendBlog()
{
    QImage image = windowBackground(400, 185, 39);
    QPainter p(&image);
    prepare(p);
    // The clip goes on before the field and band so that neither paints over the rounded lower
    // corners.
    clipToWindow(p, 400, 185);
    field(p, QRectF(2, 43, 396, 104));
    band(p, QRectF(0, 149, 400, 36));
    return image;
}

QImage channelInfo()
{
    // No clip here: the two divider lines run from x 11 to 270, clear of the corners.
    QImage image = windowBackground(281, 302, 6);
    QPainter p(&image);
    prepare(p);
    p.fillRect(QRectF(11, 98, 259, 1), kLine);
    p.fillRect(QRectF(11, 188, 259, 1), kLine);
    return image;
}

QImage channelOpt()
{
    QImage image = windowBackground(400, 207, 40);
    QPainter p(&image);
    prepare(p);
    clipToWindow(p, 400, 207);
    p.setPen(QPen(kBorder, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // Dashed rounded box on the left, beside the two fields.
    p.drawRoundedRect(QRectF(11.5, 48.5, 106, 113), 4, 4);
    field(p, QRectF(128, 57, 256, 26));
    field(p, QRectF(128, 94, 256, 64));
    band(p, QRectF(0, 170, 400, 37));
    return image;
}

// Windows with a title band and a bottom band from bottomTop down to the bottom edge; 344 x 585
// with bottomTop 553 gives a 32-pixel band.
QImage listWindow(int w, int h, int titleHeight, int bottomTop, const QString &title = {})
{
    QImage image = windowBackground(w, h, titleHeight, title);
    QPainter p(&image);
    prepare(p);
    clipToWindow(p, w, h);
    band(p, QRectF(0, bottomTop, w, h - bottomTop));
    return image;
}

QImage personal()
{
    QImage image = listWindow(344, 586, 72, 555);
    QPainter p(&image);
    prepare(p);
    // Below the 72-pixel title comes a 44-pixel canvas strip from y 72 to 116, then an 8-pixel
    // surface gap; both span x 1 to 343.
    p.fillRect(QRectF(1, 72, 342, 44), kCanvas);
    p.fillRect(QRectF(1, 116, 342, 8), kSurface);
    return image;
}

QImage privateMessage()
{
    QImage image = listWindow(400, 371, 41, 333);
    QPainter p(&image);
    prepare(p);
    // Divider at y 226 above the input field, which runs from 262 to 323 and ends 10 pixels above
    // the bottom band at 333.
    p.fillRect(QRectF(0, 226, 400, 1), kLine);
    field(p, QRectF(22, 262, 355, 61));
    return image;
}

QImage resultPanel()
{
    // Built from blank rather than windowBackground: its own border, a 24-pixel header in
    // kTitleTop and a divider row at y 25.
    QImage image = blank(293, 85);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(kSurface);
    p.drawRoundedRect(QRectF(0.5, 0.5, 292, 84), 6, 6);
    p.fillRect(QRectF(1, 1, 291, 24), kTitleTop);
    p.fillRect(QRectF(1, 25, 291, 1), kLine);
    text(p, QRectF(12, 1, 200, 24), QStringLiteral(u"提示"), kInk, 12, true, Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage settingsPanel(int n)
{
    // Opaque panel whose layout n selects; any n other than 1 to 4 leaves a plain surface. Labels
    // are captions at x 4, so they end at x 60, just before the fields at x 66.
    QImage image = filled(342, 255, kSurface);
    QPainter p(&image);
    prepare(p);
    const auto s = [](const char16_t *t) { return QString::fromUtf16(t); };
    switch (n) {
    case 1:
        caption(p, 4, 15, s(u"用户名："));
        caption(p, 4, 49, s(u"昵称："));
        field(p, QRectF(66, 45, 213, 24));
        caption(p, 4, 80, s(u"性别："));
        text(p, QRectF(118, 77, 30, 18), s(u"男"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(166, 77, 30, 18), s(u"女"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(229, 77, 40, 18), s(u"保密"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        caption(p, 4, 114, s(u"生日："));
        caption(p, 4, 152, s(u"地区："));
        caption(p, 4, 190, s(u"简介："));
        field(p, QRectF(70, 187, 254, 51));
        break;
    case 2:
        caption(p, 4, 26, s(u"原密码："));
        field(p, QRectF(66, 22, 213, 24));
        caption(p, 4, 75, s(u"新密码："));
        field(p, QRectF(66, 71, 213, 24));
        caption(p, 4, 123, s(u"确认密码："));
        field(p, QRectF(66, 119, 213, 24));
        break;
    case 3:
        text(p, QRectF(20, 16, 300, 20), s(u"当前头像"), kInk, 13, true, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(20, 36, 300, 18), s(u"支持 jpg、png 格式的图片，大小不超过 2M"), kMuted, 12, false,
             Qt::AlignLeft | Qt::AlignVCenter);
        p.setPen(QPen(kLine, 1));
        p.setBrush(kCanvas);
        p.drawRoundedRect(QRectF(82.5, 59.5, 106, 125), 5, 5);
        break;
    case 4:
        text(p, QRectF(20, 14, 300, 20), s(u"关闭主面板时："), kInk, 13, true, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(50, 38, 250, 18), s(u"最小化到系统托盘，不退出程序"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(50, 64, 250, 18), s(u"退出程序"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        p.fillRect(QRectF(20, 96, 302, 1), kLine);
        text(p, QRectF(50, 110, 250, 18), s(u"开机时自动启动 Velmor社交电台"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(50, 136, 250, 18), s(u"启动后自动登录"), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        p.fillRect(QRectF(20, 168, 302, 1), kLine);
        text(p, QRectF(20, 184, 66, 20), s(u"老板键："), kInk, 12, false, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(20, 212, 302, 18), s(u"按下老板键可立即隐藏或显示所有窗口"), kMuted, 12, false,
             Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    return image;
}

} // namespace

void drawWindows(ResourceSink &sink)
{
    sink.png(QStringLiteral("bg_home"), home());
    sink.png(QStringLiteral("bg_main"), mainWindow());
    sink.png(QStringLiteral("bg_mini"), mini());
    sink.png(QStringLiteral("bg_sendblog"), sendBlog());
    sink.png(QStringLiteral("bg_channelinfo"), channelInfo());
    sink.png(QStringLiteral("bg_channelopt"), channelOpt());
    sink.png(QStringLiteral("bg_channelblog"), listWindow(344, 585, 40, 553));
    sink.png(QStringLiteral("bg_programs"), listWindow(270, 525, 39, 495));
    sink.png(QStringLiteral("bg_personal"), personal());
    sink.png(QStringLiteral("bg_settings"), listWindow(344, 362, 39, 328, QStringLiteral(u"系统设置")));
    sink.png(QStringLiteral("bg_privatemsg"), privateMessage());
    sink.png(QStringLiteral("bg_result"), resultPanel());
    // Writes the four panels as bg_set_p1 to bg_set_p4.
    for (int n = 1; n <= 4; ++n)
        sink.png(QStringLiteral("bg_set_p%1").arg(n), settingsPanel(n));
}

} // namespace skin
