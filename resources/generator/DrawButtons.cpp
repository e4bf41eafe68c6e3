// Every button picture in its states, and the tabs.

#include "ResourceSink.h"
#include "Skin.h"

#include <QLinearGradient>

#include <functional>

namespace skin {

namespace {

// The state's integer value is appended as decimal digits, for example "min_" followed by Hover's
// value.
QString stateName(const QString &prefix, int state) { return prefix + QString::number(state); }

enum class Fill { Primary, Secondary };

// Disabled takes precedence over the fill. Otherwise Primary is an accent face with white ink, and
// Secondary is a surface face that turns accent on hover and press. The half-pixel rectangle puts
// the 1-px pen on whole pixels.
QImage textButton(int w, int h, const QString &label, Fill fill, int state)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    // Capped at half the height so that a short button never gets corners larger than its ends. A
    // 30-px button uses 5 and an 8-px one uses 4.
    const qreal radius = std::min(5.0, h / 2.0);
    QColor face, edge, ink;
    if (state == Disabled) {
        face = QColor(0xE6, 0xEA, 0xEF), edge = QColor(0xD3, 0xD9, 0xE1), ink = QColor(0xA9, 0xB1, 0xBD);
    } else if (fill == Fill::Primary) {
        face = state == Hover ? kAccent.lighter(112) : state == Pressed ? kAccentDark : kAccent;
        edge = face.darker(112);
        ink = Qt::white;
    } else {
        face = state == Hover ? kAccentLight : state == Pressed ? QColor(0xD6, 0xE5, 0xF8) : kSurface;
        edge = state == Normal ? kBorder : kAccent;
        ink = state == Normal ? kInk : kAccentDark;
    }
    QLinearGradient g(0, 0, 0, h);
    // The gradient is lighter at the top and is reversed for Pressed, so the face looks pushed in.
    g.setColorAt(0, state == Pressed ? face : face.lighter(104));
    g.setColorAt(1, state == Pressed ? face.lighter(104) : face);
    p.setBrush(g);
    p.setPen(QPen(edge, 1));
    p.drawRoundedRect(r, radius, radius);
    // A pressed label drops by one pixel.
    const qreal shift = state == Pressed ? 1 : 0;
    // Labels longer than three characters, or buttons under 20 px high, get at most 11 px, and the
    // rest at most 13. "登 录" at 30 px gives min(13, 20) = 13, "上传图片" at 27 px gives 11, and "+关注"
    // at 18 px gives min(11, 11) = 11.
    const qreal px = label.size() > 3 || h < 20 ? std::min(11.0, h - 7.0) : std::min(13.0, h - 10.0);
    text(p, r.translated(0, shift), label, ink, px, fill == Fill::Primary);
    return image;
}

// Ink is the glyph colour and back is the rounded backdrop, which is transparent when there is
// none.
struct IconLook
{
    QColor ink, back;
};

IconLook iconLook(int state)
{
    // Any state not listed, Normal included, gets grey ink and no backdrop.
    switch (state) {
    case Disabled: return {QColor(0xC3, 0xCA, 0xD4), Qt::transparent};
    case Hover: return {kAccent, kAccentLight};
    case Pressed: return {kAccentDark, QColor(0xD3, 0xE3, 0xF7)};
    default: return {QColor(0x6B, 0x77, 0x8A), Qt::transparent};
    }
}

QImage iconButton(int w, int h, Glyph g, int state, qreal inset = 2, qreal stroke = 1.4)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    const IconLook look = iconLook(state);
    // A zero alpha skips the backdrop.
    if (look.back.alpha()) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.back);
        p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
    }
    // The glyph box is a centred square, inset from the shorter side. A 24 by 22 button with inset
    // 3 gives side 16 at (4, 3), moved half a pixel down when pressed.
    const qreal side = std::min(w, h) - 2 * inset;
    const QRectF box((w - side) / 2, (h - side) / 2 + (state == Pressed ? 0.5 : 0), side, side);
    glyph(p, g, box, look.ink, stroke);
    return image;
}

// The small window buttons on the title band.
QImage titleButton(Glyph g, int state)
{
    // The size is fixed at 12 px. Every state except Normal adds a filled circle, in the danger
    // colour for the cross and accent for other glyphs, and turns the glyph white.
    QImage image = blank(12, 12);
    QPainter p(&image);
    prepare(p);
    QColor ink = QColor(0x6B, 0x77, 0x8A);
    if (state != Normal) {
        const QColor back = g == Glyph::Cross ? (state == Hover ? kDanger : kDanger.darker(115))
                                              : (state == Hover ? kAccent : kAccentDark);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawEllipse(QRectF(0, 0, 12, 12));
        ink = Qt::white;
    }
    glyph(p, g, QRectF(2, 2, 8, 8), ink, 1.3);
    return image;
}

// A round accent button with a white glyph (the voice strip's play and stop).
QImage roundButton(int w, int h, Glyph g, int state)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    const QColor face = state == Hover ? kAccent.lighter(112) : state == Pressed ? kAccentDark : kAccent;
    // The circle's diameter is the shorter side minus 2, so 24 by 20 gives 18, placed at (3, 1).
    // The glyph box is inset by fractions of that diameter: 5.4 on the left and about 4.7 on the
    // right.
    const qreal d = std::min(w, h) - 2;
    const QRectF circle((w - d) / 2, (h - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(circle);
    glyph(p, g, circle.adjusted(d * 0.3, d * 0.28, -d * 0.26, -d * 0.28), Qt::white);
    return image;
}

enum class TabStyle { Underline, Pill };

// Pill tabs draw a rounded backdrop only when selected, and otherwise just the muted label.
// Underline tabs always fill their background, draw a bottom line and a right divider, and add a
// 3-px accent bar when selected.
QImage tab(int w, int h, const QString &label, bool selected, TabStyle style)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    prepare(p);
    if (style == TabStyle::Pill) {
        if (selected) {
            p.setPen(QPen(kAccent.lighter(150), 1));
            p.setBrush(kAccentLight);
            p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0, h / 2.0);
        }
        text(p, QRectF(0, 0, w, h), label, selected ? kAccentDark : kMuted, 12, selected);
        return image;
    }
    p.fillRect(QRectF(0, 0, w, h), selected ? kSurface : kCanvas);
    p.fillRect(QRectF(0, h - 1, w, 1), kLine);
    // The divider stops 4 px short of the top and the bottom.
    p.fillRect(QRectF(w - 1, 4, 1, h - 8), kLine);
    if (selected)
        p.fillRect(QRectF(8, h - 3, w - 16, 3), kAccent);
    // Tabs taller than 40 px keep a 26-px label band starting at y 2, which places the label in
    // the upper part. A 44-px tab uses 26 and a 34-px tab uses 32.
    const qreal labelHeight = h > 40 ? 26 : h - 2;
    text(p, QRectF(0, 2, w, labelHeight), label, selected ? kAccentDark : kInk, 13, selected);
    return image;
}

// Draws one picture per listed state, in list order, each named by stateName.
void states(ResourceSink &sink, const QString &prefix, std::initializer_list<int> list,
            const std::function<QImage(int)> &draw)
{
    for (int s : list)
        sink.png(stateName(prefix, s), draw(s));
}

// kFour adds the Disabled picture for buttons whose table entry asks for a disabled look.
const std::initializer_list<int> kThree = {Normal, Hover, Pressed};
const std::initializer_list<int> kFour = {Disabled, Normal, Hover, Pressed};

} // namespace

// Each picture is handed to the sink as soon as it is drawn, so the order below is the order of
// the sink calls.
void drawButtons(ResourceSink &sink)
{
    // Window buttons of every title band.
    states(sink, QStringLiteral("min_"), kThree, [](int s) { return titleButton(Glyph::Minus, s); });
    states(sink, QStringLiteral("close_"), kThree, [](int s) { return titleButton(Glyph::Cross, s); });

    // Text buttons, prefix + state digit.
    struct Text { const char *prefix; int w, h; const char16_t *label; Fill fill; bool disabledLook; };
    const Text texts[] = {
        {"login_", 200, 30, u"登 录", Fill::Primary, false},
        {"reg_", 96, 30, u"注 册", Fill::Primary, false},
        {"cancel_", 96, 30, u"取 消", Fill::Secondary, false},
        {"ok_", 60, 27, u"返回", Fill::Secondary, false},
        {"bt_fh", 60, 27, u"返回", Fill::Secondary, false},
        {"bt_dlzqx", 60, 27, u"取消", Fill::Secondary, false},
        {"bt_fs", 60, 27, u"发送", Fill::Primary, true},
        {"bt_qd", 60, 27, u"确定", Fill::Primary, false},
        {"bt_qx", 60, 27, u"取消", Fill::Secondary, false},
        {"bt_yy_", 60, 27, u"应用", Fill::Primary, true},
        {"bt_sctp", 60, 27, u"上传图片", Fill::Secondary, false},
        {"bt_ll", 64, 22, u"浏览...", Fill::Secondary, false},
        {"bt_cj", 64, 22, u"创建频道", Fill::Primary, false},
        {"bt_wys", 64, 22, u"我要说", Fill::Primary, false},
        {"bt_jiaa", 40, 18, u"+关注", Fill::Primary, false},
        {"bt_jiana", 40, 18, u"已关注", Fill::Secondary, false},
        {"bt_jiab", 52, 20, u"+ 关注", Fill::Primary, false},
        {"bt_jianb", 52, 20, u"取消关注", Fill::Secondary, false},
    };
    for (const Text &t : texts) {
        const QString label = QString::fromUtf16(t.label);
        // The lambda captures t and label by reference. states calls it before the loop moves on,
        // so both are still alive when it runs.
        states(sink, QString::fromLatin1(t.prefix), t.disabledLook ? kFour : kThree,
               [&](int s) { return textButton(t.w, t.h, label, t.fill, s); });
    }

    // Icon buttons, prefix + state digit.
    struct Icon { const char *prefix; int w, h; Glyph glyph; bool disabledLook; qreal inset; };
    const Icon icons[] = {
        {"bt_bq", 24, 22, Glyph::Smile, false, 3}, {"bt_pic", 24, 22, Glyph::Picture, true, 3},
        {"bt_yy", 24, 22, Glyph::Mic, true, 3},    {"bt_pd", 24, 22, Glyph::Topic, false, 4},
        {"bt_td", 24, 22, Glyph::At, false, 3},    {"bt_pl", 17, 14, Glyph::Comment, false, 1},
        {"bt_zf", 17, 14, Glyph::Forward, false, 1}, {"bt_gd", 17, 14, Glyph::More, false, 1},
        {"bt_xx", 20, 19, Glyph::Cross, false, 4}, {"bt_sx", 18, 17, Glyph::Refresh, false, 2},
        {"bt_td2_", 20, 18, Glyph::At, false, 2},  {"bt_xx2_", 20, 18, Glyph::Mail, false, 2},
    };
    // Icon buttons use iconButton's default stroke of 1.4.
    for (const Icon &i : icons)
        states(sink, QString::fromLatin1(i.prefix), i.disabledLook ? kFour : kThree,
               [&](int s) { return iconButton(i.w, i.h, i.glyph, s, i.inset); });

    // Play and stop are round accent buttons in three states, without a disabled picture.
    states(sink, QStringLiteral("bt_bf_"), kThree, [](int s) { return roundButton(24, 20, Glyph::Play, s); });
    states(sink, QStringLiteral("bt_bfzt_"), kThree, [](int s) { return roundButton(24, 20, Glyph::Stop, s); });

    // Network-image buttons: prefix + "_" + state digit.
    const Glyph top[] = {Glyph::Chat, Glyph::Schedule, Glyph::Note, Glyph::Compose, Glyph::Channel, Glyph::Pause, Glyph::Play};
    // n starts at 1, so the names run from bt_top1_ to bt_top7_ and the glyph index is n − 1.
    for (int n = 1; n <= 7; ++n)
        states(sink, QStringLiteral("bt_top%1_").arg(n), kThree,
               [&](int s) { return iconButton(18, 17, top[n - 1], s, 1.5); });
    const Glyph bottom[] = {Glyph::Collapse, Glyph::At, Glyph::Feed, Glyph::Mail, Glyph::Comment, Glyph::Gear};
    // The same numbering gives bt_dow1_ to bt_dow6_.
    for (int n = 1; n <= 6; ++n)
        states(sink, QStringLiteral("bt_dow%1_").arg(n), kThree,
               [&](int s) { return iconButton(19, 20, bottom[n - 1], s, 2); });
    states(sink, QStringLiteral("bt_gd2_"), kThree, [](int s) { return iconButton(16, 16, Glyph::ChevronDown, s, 1.5); });

    // Tabs: 1 normal, 2 selected.
    struct Tab { const char *prefix; int w, h; const char16_t *label; TabStyle style; };
    const Tab tabs[] = {
        {"bq_yb", 84, 44, u"语博", TabStyle::Underline},   {"bq_gz", 84, 44, u"关注", TabStyle::Underline},
        {"bq_fs", 84, 44, u"粉丝", TabStyle::Underline},   {"bq_sc", 84, 44, u"收藏", TabStyle::Underline},
        {"bq_da", 84, 44, u"简介", TabStyle::Underline},   {"bq_grsz", 85, 34, u"个人资料", TabStyle::Underline},
        {"bq_mmxg", 85, 34, u"修改密码", TabStyle::Underline}, {"bq_xgtx", 85, 34, u"修改头像", TabStyle::Underline},
        {"bq_xtsz", 85, 34, u"系统设置", TabStyle::Underline}, {"bq_gf", 64, 24, u"官方频道", TabStyle::Pill},
        {"bq_wd", 64, 24, u"我的频道", TabStyle::Pill},    {"bq_gr", 64, 24, u"个人频道", TabStyle::Pill},
    };
    for (const Tab &t : tabs) {
        const QString prefix = QString::fromLatin1(t.prefix);
        const QString label = QString::fromUtf16(t.label);
        // The two pictures share size, label and style, and differ only in the selected flag.
        sink.png(prefix + u'1', tab(t.w, t.h, label, false, t.style));
        sink.png(prefix + u'2', tab(t.w, t.h, label, true, t.style));
    }
}

} // namespace skin
