/*
 * Builds a scroll area page that shows the program's skin resources, sample windows, emoticons and
 * hint windows in titled sections, and can render the whole page into one image. The constructor
 * stacks sections down m_content, with m_bottom marking the next free y. Each section() places a
 * heading and a FlowPanel. Items are added left to right, wrapping into rows, and finishSection()
 * then moves m_bottom below the panel's final height. A section must be finished before the next
 * one starts, or the next heading overlaps it. captioned() and pictureItem() wrap content in a box
 * with a caption underneath.
 */
#include "Gallery.h"

#include "SampleWindows.h"
#include "uErrorHintFrm.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmor::gallery {

namespace {

// Width the flow panels wrap at; the content is 40 wider and the window 60 wider, leaving room for
// margins.
constexpr int kContentWidth = 1560;
const QColor kPage(0xEE, 0xF1, 0xF5);
const QColor kCaption(0x6B, 0x77, 0x8A);

QFont captionFont(int px = 11)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(px);
    return font;
}

// Parent may be null for labels later reparented by FlowPanel::add. adjustSize gives the label its
// real size at once, so callers can position by width and height.
QLabel *label(const QString &text, QWidget *parent, int px = 11, const QColor &colour = kCaption, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    QFont font = captionFont(px);
    font.setBold(bold);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->adjustSize();
    return l;
}

// The emoticon codes, for the captions.
const char16_t *const kFaceCodes[] = {
    u"开心", u"害羞", u"惊恐", u"流泪", u"难受", u"呕吐", u"亲亲", u"色", u"魔鬼", u"苦笑",
    u"流汗", u"白眼", u"闭嘴", u"大哥", u"大笑", u"得意", u"发疯", u"恶心", u"坏笑", u"可爱",
    u"感冒", u"示爱", u"同意", u"小偷", u"疑问", u"叹气", u"无语", u"抓狂", u"睡觉", u"生气",
    u"饥饿", u"囧", u"压力", u"NO", u"勾引", u"强", u"玫瑰", u"钱", u"爱心", u"萌",
    u"时钟", u"手机", u"太阳", u"下雨", u"雨伞", u"闪电", u"冰雹", u"龙卷风", u"多云", u"灯泡",
    u"互粉", u"给力", u"打针", u"风扇", u"泡泡", u"威武", u"囍", u"圣诞老人", u"圣诞树", u"汽车",
};

} // namespace

// Starts zero high; add() grows it to cover each new row.
FlowPanel::FlowPanel(int width, QWidget *parent) : QWidget(parent)
{
    resize(width, 0);
}

// Reparents and sizes the item, then wraps if it is not first in its row and would overflow. With
// width 1560, m_x 1500 and an item 100 wide, 1600 > 1560 starts a new row. An item wider than the
// panel is still placed alone at x 0.
void FlowPanel::add(QWidget *item)
{
    item->setParent(this);
    item->adjustSize();
    if (m_x > 0 && m_x + item->width() > width())
        newRow();
    item->move(m_x, m_y);
    item->show();
    m_x += item->width() + kGap;
    m_rowHeight = std::max(m_rowHeight, item->height());
    // Height is updated after every add, so a caller reading height() sees the panel's current
    // extent.
    resize(width(), m_y + m_rowHeight);
}

// Moves down past the tallest item of the finished row plus the gap.
void FlowPanel::newRow()
{
    m_y += m_rowHeight + kGap;
    m_x = 0;
    m_rowHeight = 0;
}

// Returns an unparented box with the content bottom-aligned above a centred caption; adjustSize
// lets FlowPanel::add see the true size.
QWidget *captioned(QWidget *content, const QString &caption)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    content->setParent(box);
    layout->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignBottom);
    QLabel *text = label(caption, box);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    box->adjustSize();
    return box;
}

// A nonzero return from LoadResImage is treated as failure; the file is then read as a plain
// image. If neither gives a picture, a red "missing" label takes its place.
QWidget *pictureItem(const QString &resName, double scale, const QString &caption)
{
    auto *image = new TImage;
    // Icon files (the tray pictures) are read by the tray, not by LoadResImage.
    if (LoadResImage(*image, resName) != 0 && !QImage(ResourcePath(resName)).isNull())
        image->setPicture(QImage(ResourcePath(resName)));
    if (!image->hasPicture()) {
        auto *missing = label(QStringLiteral("missing: ") + resName, nullptr, 11, Qt::red);
        return missing;
    }
    const QSize size = image->pictureSize();
    // Scales only down. 800×600 at 0.5 becomes 400×300, with at least 1×1; a scale of 1 or more
    // shows the natural size.
    if (scale < 1.0) {
        image->setStretch(true);
        image->setFixedSize((size * scale).expandedTo(QSize(1, 1)));
    } else {
        image->setFixedSize(size);
    }
    // The default caption gives the unscaled size.
    const QString text = caption.isEmpty()
        ? QStringLiteral("%1  %2×%3").arg(resName).arg(size.width()).arg(size.height())
        : caption;
    return captioned(image, text);
}

// Title and subtitle share a row, and the sections follow in call order. The controls section is
// added only when controlsAvailable() says so.
GalleryWindow::GalleryWindow()
{
    setWindowTitle(QStringLiteral(u"Velmor FM — 皮肤与控件一览"));
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    QPalette pal = m_content->palette();
    pal.setColor(QPalette::Window, kPage);
    m_content->setPalette(pal);
    m_content->resize(kContentWidth + 40, 100);

    QLabel *title = label(QStringLiteral(u"Velmor FM 皮肤一览"), m_content, 22, QColor(0x2E, 0x35, 0x40), true);
    title->move(20, m_bottom);
    QLabel *sub = label(QStringLiteral(u"所有资源按设计尺寸绘制于构建时 · 按钮状态 1 常规 / 2 悬停 / 3 按下 / 0 禁用"),
                        m_content, 12);
    sub->move(title->x() + title->width() + 16, m_bottom + 10);
    m_bottom += title->height() + 10;

    addWindows();
    addButtons();
    addMarks();
    addFaces();
    addHints();
    if (controlsAvailable())
    {
        addControls(section(QStringLiteral(u"控件")));
        finishSection();
    }

    // The final height comes from m_bottom. Because the widget is not resizable, the content keeps
    // this size and the area scrolls over it.
    m_content->resize(m_content->width(), m_bottom + 20);
    setWidget(m_content);
    setWidgetResizable(false);
    resize(kContentWidth + 60, 1000);
}

// The heading sits 8 below m_bottom and the panel 8 below the heading. Since the panel is still
// zero high, m_bottom points at its top until finishSection().
FlowPanel *GalleryWindow::section(const QString &title)
{
    QLabel *heading = label(title, m_content, 15, QColor(0x2C, 0x63, 0xB5), true);
    heading->move(20, m_bottom + 8);
    auto *panel = new FlowPanel(kContentWidth, m_content);
    panel->move(20, heading->y() + heading->height() + 8);
    panel->show();
    // The section grows as items are added; finishSection() moves below its final height.
    m_bottom = panel->y();
    m_lastPanel = panel;
    return panel;
}

// Leaves an 18-pixel gap below the last panel; before any section exists it changes nothing.
void GalleryWindow::finishSection()
{
    if (m_lastPanel)
        m_bottom = m_lastPanel->y() + m_lastPanel->height() + 18;
}

void GalleryWindow::addWindows()
{
    FlowPanel *panel = section(QStringLiteral(u"窗口"));
    panel->add(captioned(sampleHomeWindow(nullptr), QStringLiteral(u"登录窗口 (bg_home + 按钮 + 输入框)")));
    panel->add(captioned(sampleMainWindow(nullptr), QStringLiteral(u"主窗口 (bg_main)")));
    panel->add(captioned(sampleMessage(nullptr), QStringLiteral(u"消息面板 (头像框, 表情, 转发气泡 9gg_dhk_*)")));
    // Backgrounds are shown at half scale so several fit per row.
    const char *const backgrounds[] = {"bg_mini", "bg_sendblog", "bg_channelopt", "bg_result", "bg_channelinfo",
                                       "bg_privatemsg", "bg_settings", "bg_programs", "bg_channelblog", "bg_personal"};
    for (const char *name : backgrounds)
        panel->add(pictureItem(QString::fromLatin1(name), 0.5));
    for (int n = 1; n <= 4; ++n)
        panel->add(pictureItem(QStringLiteral("bg_set_p%1").arg(n), 0.5));
    finishSection();
}

void GalleryWindow::addButtons()
{
    FlowPanel *panel = section(QStringLiteral(u"按钮 (前缀 + 状态)"));
    struct Row { const char *prefix; const char *states; };
    const Row rows[] = {
        {"min_", "123"}, {"close_", "123"}, {"login_", "123"}, {"reg_", "123"}, {"cancel_", "123"},
        {"bt_fs", "123"}, {"bt_qd", "123"}, {"bt_qx", "123"}, {"bt_yy_", "0123"}, {"bt_sctp", "123"},
        {"ok_", "123"}, {"bt_fh", "123"}, {"bt_dlzqx", "123"}, {"bt_cj", "123"}, {"bt_wys", "123"},
        {"bt_jiaa", "123"}, {"bt_jiana", "123"}, {"bt_jiab", "123"}, {"bt_jianb", "123"},
        {"bt_bq", "123"}, {"bt_pic", "0123"}, {"bt_yy", "0123"}, {"bt_pd", "123"}, {"bt_td", "123"},
        {"bt_pl", "123"}, {"bt_zf", "123"}, {"bt_gd", "123"}, {"bt_xx", "123"}, {"bt_sx", "123"},
        {"bt_td2_", "123"}, {"bt_xx2_", "123"}, {"bt_bf_", "123"}, {"bt_bfzt_", "123"},
    };
    // Lays the state images of one button side by side, 6 apart. x − 6 drops the trailing gap:
    // three 20-pixel images give x = 78 and a width of 72. The width is at least 1 when no image
    // loads.
    const auto group = [](const QString &prefix, const QString &sep, const QString &states) {
        auto *box = new QWidget;
        int x = 0, h = 0;
        for (const QChar s : states) {
            auto *image = new TImage(box);
            LoadResImage(*image, prefix + sep + s);
            image->setFixedSize(image->pictureSize());
            image->move(x, 0);
            x += image->width() + 6;
            h = std::max(h, image->height());
        }
        box->setFixedSize(std::max(1, x - 6), h);
        return captioned(box, prefix + (sep.isEmpty() ? QString() : sep) + QStringLiteral("[") + states + u']');
    };
    for (const Row &row : rows)
        panel->add(group(QString::fromLatin1(row.prefix), {}, QString::fromLatin1(row.states)));
    for (int n = 1; n <= 7; ++n)
        panel->add(group(QStringLiteral("bt_top%1").arg(n), QStringLiteral("_"), QStringLiteral("123")));
    for (int n = 1; n <= 6; ++n)
        panel->add(group(QStringLiteral("bt_dow%1").arg(n), QStringLiteral("_"), QStringLiteral("123")));
    panel->add(group(QStringLiteral("bt_gd2"), QStringLiteral("_"), QStringLiteral("123")));
    const char *const tabs[] = {"bq_yb", "bq_gz", "bq_fs", "bq_sc", "bq_da", "bq_grsz", "bq_mmxg",
                                "bq_xgtx", "bq_xtsz", "bq_gf", "bq_wd", "bq_gr"};
    for (const char *tab : tabs)
        panel->add(group(QString::fromLatin1(tab), {}, QStringLiteral("12")));
    finishSection();
}

void GalleryWindow::addMarks()
{
    FlowPanel *panel = section(QStringLiteral(u"标记、图标、框与动画"));
    const char *const names[] = {
        "gxk_1", "gxk_2", "dd_1", "dd_2", "icon_nan", "icon_nv", "icon_gzw", "icon_hf", "bt_msgnew",
        "new_mark", "jiao", "bg_cw1", "bg_cw2", "ff", "txk_1", "txk_2", "frame_43", "frame_80", "nohead",
        "nochannel", "tpk", "tpkgl", "loading", "dh", "dh00", "icon_jmb_zzbf", "login_progress",
        "9gg_dhk_1", "9gg_dhk_3", "9gg_dhk_5", "9gg_dhk_7", "bfbg", "bar", "header", "16x16", "16x16_blank",
    };
    for (const char *name : names)
        panel->add(pictureItem(QString::fromLatin1(name)));
    // These resources are streams, not pictures, so only their byte sizes are shown.
    QByteArray table;
    LoadResStream(QStringLiteral("CITY_TB"), table);
    QByteArray sound;
    LoadResStream(QStringLiteral("MSGHINT"), sound);
    panel->add(label(QStringLiteral("CITY_TB  %1 bytes (GBK)\nMSGHINT  %2 bytes (WAVE)").arg(table.size()).arg(sound.size()),
                     nullptr, 12, QColor(0x2E, 0x35, 0x40)));
    finishSection();
}

void GalleryWindow::addFaces()
{
    FlowPanel *panel = section(QStringLiteral(u"表情 face_n_0 (30×30) 与 face_n_1 (动画)"));
    // Face n takes caption kFaceCodes[n − 1]. The still image is forced to 30×30, and the animated
    // one sits at x 34 with its bottom on y 30.
    for (int n = 1; n <= 60; ++n) {
        auto *box = new QWidget;
        auto *still = new TImage(box);
        LoadResImage(*still, QStringLiteral("face_%1_0").arg(n));
        still->setFixedSize(30, 30);
        auto *moving = new TImage(box);
        LoadResImage(*moving, QStringLiteral("face_%1_1").arg(n));
        moving->setFixedSize(moving->pictureSize());
        moving->move(34, 30 - moving->height());
        box->setFixedSize(34 + moving->width(), 30);
        panel->add(captioned(box, QStringLiteral("%1 [%2]").arg(n).arg(QString::fromUtf16(kFaceCodes[n - 1]))));
    }
    finishSection();
}

void GalleryWindow::addHints()
{
    FlowPanel *panel = section(QStringLiteral(u"提示窗口 ShowErrorHint"));
    // Each hint window lives only for this iteration; its grabbed picture is kept, and tmr1 is
    // stopped before grabbing.
    for (int kind : {0, 1}) {
        TfrmErrorHint hint;
        hint.tmr1.stop();
        hint.setOutcome(kind, {});
        auto *shot = new TImage;
        shot->setPicture(hint.grab().toImage());
        shot->setFixedSize(hint.size());
        panel->add(captioned(shot, kind == 0 ? QStringLiteral(u"成功 (kind 0)") : QStringLiteral(u"失败 (kind 1)")));
    }
    finishSection();
}

// The image is filled with the page colour first, so areas the content leaves unpainted show that
// colour.
QImage GalleryWindow::renderAll()
{
    QImage image(m_content->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kPage);
    m_content->render(&image);
    return image;
}

} // namespace velmor::gallery
