/*
 * Puts sample windows together from the skin's pictures at fixed pixel positions. frame() loads a
 * background, gives the widget the picture's size and takes the window shape from the picture.
 * image() and text() then place child pieces on it, and each piece is sized to its picture or its
 * text. The message panel has no background picture: it fills its own canvas and paints a speech
 * bubble from corner pictures, filled strips and lines before its children are added. Every piece
 * is a Qt child of the window, so the caller's parent owns the whole tree.
 */
#include "SampleWindows.h"

#include "uKwoPublicPicture.h"
#include "uKwoPublicWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace velmor::gallery {

namespace {

// Gives the widget the size of its loaded picture, so that its extent matches what is drawn. The
// widget is returned so that callers can change stretch, size or visibility afterwards.
TImage *image(QWidget *parent, const QString &name, int x, int y)
{
    auto *img = new TImage(parent);
    LoadResImage(*img, name);
    img->setFixedSize(img->pictureSize());
    img->move(x, y);
    return img;
}

// The colour is set through the WindowText role of the palette. adjustSize() must run after the
// font is set, so the label is measured in the final font and its text is not clipped.
QLabel *text(QWidget *parent, const QString &s, int x, int y, int px = 12, const QColor &c = QColor(0x2E, 0x35, 0x40),
             bool bold = false)
{
    auto *l = new QLabel(s, parent);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(px);
    font.setBold(bold);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
    l->adjustSize();
    l->move(x, y);
    return l;
}

// A plain stand-in for the prompt edit box, drawn with the edit's own colours.
QLineEdit *edit(QWidget *parent, const QString &prompt, int x, int y, int w)
{
    // setFrame(false) turns off the native frame; the style sheet draws the border and the rounded
    // corners instead. The height stays fixed at 26 px.
    auto *e = new QLineEdit(parent);
    e->setPlaceholderText(prompt);
    e->setFrame(false);
    e->setGeometry(x, y, w, 26);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(251,251,251); border: 1px solid #D5DDE7;"
                                    " border-radius: 3px; padding-left: 6px; color: black; }"));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    e->setFont(font);
    return e;
}

// A window made of its background; the shape comes from the picture as in the client.
TImage *frame(QWidget *parent, const QString &background)
{
    auto *window = new TImage(parent);
    LoadResImage(*window, background);
    window->setFixedSize(window->pictureSize());
    // The size is fixed before the mask is set, so the widget and its mask both follow the
    // picture's dimensions.
    window->setMask(RegionFromBitmap(window->picture()));
    return window;
}

} // namespace

QWidget *sampleHomeWindow(QWidget *parent)
{
    TImage *window = frame(parent, QStringLiteral("bg_home"));
    image(window, QStringLiteral("min_1"), 265, 13);
    image(window, QStringLiteral("close_2"), 282, 13);
    edit(window, QStringLiteral(u"您的邮箱/昵称"), 51, 58, 200);
    edit(window, QStringLiteral(u"6~20位字符"), 51, 92, 200);
    // Each check-box picture has its label 18 px to the right and 1 px higher (51→69 and 135→153).
    image(window, QStringLiteral("gxk_2"), 51, 128);
    text(window, QStringLiteral(u"记住密码"), 69, 127);
    image(window, QStringLiteral("gxk_1"), 135, 128);
    text(window, QStringLiteral(u"自动登录"), 153, 127);
    text(window, QStringLiteral(u"注册"), 225, 127, 12, QColor(0x2C, 0x63, 0xB5));
    image(window, QStringLiteral("login_2"), 51, 160);
    return window;
}

QWidget *sampleMainWindow(QWidget *parent)
{
    TImage *window = frame(parent, QStringLiteral("bg_main"));
    auto *cover = image(window, QStringLiteral("nochannel"), 7, 6);
    // Stretch is turned on and the 78×78 size replaces the picture size that image() set, so the
    // cover is scaled to fit.
    cover->setStretch(true);
    cover->setFixedSize(78, 78);
    image(window, QStringLiteral("dh"), 14, 58);
    text(window, QStringLiteral(u"正在播放"), 15, 67, 11, Qt::white);
    image(window, QStringLiteral("min_1"), 233, 8);
    image(window, QStringLiteral("close_1"), 250, 8);
    text(window, QStringLiteral(u"主持人：晓雨"), 94, 12, 12, QColor(0x2E, 0x35, 0x40), true);
    text(window, QStringLiteral(u"夜色温柔 · 深夜电台"), 94, 32, 12, QColor(0x6B, 0x77, 0x8A));
    const int xs[] = {94, 124, 155, 185, 214, 244};
    // Only the first top button uses state 2 ("bt_top1_2"); the others use state 1, for example
    // "bt_top2_1".
    for (int i = 0; i < 6; ++i)
        image(window, QStringLiteral("bt_top%1_%2").arg(i + 1).arg(i == 0 ? 2 : 1), xs[i], 62);
    image(window, QStringLiteral("jiao"), 97, 85);
    image(window, QStringLiteral("header"), 1, 90);
    text(window, QStringLiteral(u"Hi 小明"), 12, 99, 12, QColor(0x2E, 0x35, 0x40), true);
    image(window, QStringLiteral("bt_wys1"), 195, 96);
    const char16_t *const lines[] = {u"阿星：今晚的歌好好听", u"小鹿：[开心] 听到我的点歌了！", u"北北：晚安～"};
    // The message rows are 56 px apart: row 2 starts at y = 136 + 112 = 248. The txk_1 frame is
    // placed at the avatar's point so it covers it. The face picture is made for every row but
    // shown only on row 1.
    for (int i = 0; i < 3; ++i) {
        image(window, QStringLiteral("nohead"), 12, 136 + i * 56);
        image(window, QStringLiteral("txk_1"), 12, 136 + i * 56);
        text(window, QString::fromUtf16(lines[i]), 57, 140 + i * 56);
        text(window, QStringLiteral(u"%1分钟前").arg(i * 3 + 1), 57, 160 + i * 56, 11, QColor(0xA0, 0xAD, 0xB9));
        image(window, QStringLiteral("face_1_1"), 230, 142 + i * 56)->setVisible(i == 1);
    }
    const int bottom[] = {10, 55, 100, 145, 190, 235};
    for (int i = 0; i < 6; ++i)
        image(window, QStringLiteral("bt_dow%1_1").arg(i + 1), bottom[i], 561);
    image(window, QStringLiteral("new_mark"), 66, 556);
    return window;
}

QWidget *sampleMessage(QWidget *parent)
{
    auto *panel = new TImage(parent);
    panel->setFixedSize(267, 220);
    QImage &canvas = panel->canvas();
    // The panel has no background picture, so its canvas is filled white before anything is drawn
    // on it.
    canvas.fill(Qt::white);
    image(panel, QStringLiteral("nohead"), 12, 12);
    image(panel, QStringLiteral("txk_2"), 12, 12);
    text(panel, QStringLiteral(u"小鹿"), 57, 14, 12, QColor(0x2C, 0x63, 0xB5), true);
    text(panel, QStringLiteral(u"转播：这首歌送给大家"), 57, 34);
    image(panel, QStringLiteral("face_43_1"), 190, 32);
    // The forwarded part in its speech bubble, drawn as message panels draw it.
    const int L = 57, T = 70, W = 190, H = 96;
    // The bubble body spans 57,70 to 247,166. Corner pictures go at its four corners. The strips
    // between them, for example x 91–241 at y 65–70 at the top, are filled with the same grey so
    // the edges join.
    FillImageRect(*panel, QColor(246, 246, 246), L, T, L + W, T + H);
    DrawResImage(*panel, QPoint(L, T - 10), QStringLiteral("9gg_dhk_1"));
    DrawResImage(*panel, QPoint(L + W - 6, T - 5), QStringLiteral("9gg_dhk_3"));
    FillImageRect(*panel, QColor(246, 246, 246), L + 34, T - 5, L + W - 6, T);
    DrawResImage(*panel, QPoint(L, T + H), QStringLiteral("9gg_dhk_7"));
    DrawResImage(*panel, QPoint(L + W - 6, T + H), QStringLiteral("9gg_dhk_5"));
    FillImageRect(*panel, QColor(246, 246, 246), L + 34, T + H, L + W - 6, T + H + 6);
    {
        QPainter p(&panel->canvas());
        p.setPen(QColor(238, 238, 238));
        p.drawLine(L + 34, T - 5, L + W - 6, T - 5);
        p.drawLine(L + W, T, L + W, T + H);
        p.drawLine(L + 34, T + H + 5, L + W - 6, T + H + 5);
        p.drawLine(L - 1, T, L - 1, T + H);
    }
    // The bubble's contents are inset 10 px from L. The loading picture lies 3 px inside bfbg, and
    // the two times sit to its right.
    text(panel, QStringLiteral(u"阿星："), L + 10, T + 8, 12, QColor(0x2C, 0x63, 0xB5));
    text(panel, QStringLiteral(u"《夜空中最亮的星》"), L + 10, T + 28);
    image(panel, QStringLiteral("bfbg"), L + 10, T + 56);
    image(panel, QStringLiteral("loading"), L + 13, T + 59);
    text(panel, QStringLiteral("01:12"), L + 39, T + 62, 11, QColor(80, 84, 96));
    text(panel, QStringLiteral("03:45"), L + 119, T + 62, 11, QColor(80, 84, 96));
    image(panel, QStringLiteral("bt_bfzt_1"), L + 151, T + 59);
    // The footer's source text and three action pictures are on the bottom line of the panel, at y
    // 194–196.
    text(panel, QStringLiteral(u"来自 Velmor FM"), 12, 194, 11, QColor(0xA0, 0xAD, 0xB9));
    image(panel, QStringLiteral("bt_pl2"), 190, 196);
    image(panel, QStringLiteral("bt_zf1"), 212, 196);
    image(panel, QStringLiteral("bt_gd1"), 234, 196);
    return panel;
}

} // namespace velmor::gallery
