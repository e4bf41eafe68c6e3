// The controls section: the client's own controls in their looks, built from the skin.

#include "Gallery.h"

#ifdef VELMOR_GALLERY_CONTROLS

#include "KwoEdit.h"
#include "KwoImageNew.h"
#include "KwoScrollBox.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"

#include <QLabel>

namespace velmor::gallery {

namespace {

// Builds one edit 200×24 px. The prompt is always set, and the text is filled in and
// SetInputLook(true) called only when typed text is given. addControls therefore gets three
// different looks from it: an empty prompt, a typed name, and a typed password with
// setIsPwd(true).
QWidget *editBox(const QString &prompt, const QString &typed, bool password)
{
    auto *edit = new TKwoEdit;
    edit->setFixedSize(200, 24);
    edit->setIsPwd(password);
    edit->setHintStr(prompt);
    if (!typed.isEmpty()) {
        edit->setText(typed);
        edit->SetInputLook(true);
    }
    return edit;
}

// Lays the picture buttons out left to right, 10 px apart, in a row 27 px high. Each shows its
// prefix with "1" appended (for example "min_1") and takes the size of that picture. Each is
// centred vertically: a 17 px tall button gets y = (27 − 17) / 2 = 5. Each is also handed to
// AttachImgMouseEvent together with its prefix.
QWidget *buttonRow()
{
    auto *row = new QWidget;
    int x = 0;
    const char *const prefixes[] = {"min_", "close_", "bt_fs", "bt_qd", "bt_bq", "bt_pic", "bt_yy"};
    for (const char *prefix : prefixes) {
        auto *button = new TImage(row);
        const QString name = QString::fromLatin1(prefix);
        button->showResPicture(name + u'1');
        button->setFixedSize(button->pictureSize());
        AttachImgMouseEvent(button, 7, 100, name);
        button->move(x, (27 - button->height()) / 2);
        x += button->width() + 10;
    }
    // This control gets one resource name per state through its fields, and it shows the common
    // state first so that pictureSize() has a picture to measure.
    auto *hover = new TKwoImageNew(row);
    hover->MoveResName = QStringLiteral("bt_top1_2");
    hover->DownResName = QStringLiteral("bt_top1_3");
    hover->CommonResName = QStringLiteral("bt_top1_1");
    hover->showResPicture(hover->CommonResName);
    hover->setFixedSize(hover->pictureSize());
    hover->move(x, 5);
    x += hover->width() + 10;
    // The network image is the last item and is stretched into a fixed 27×27 square at the current
    // x.
    auto *net = new TKwoNetImage(row);
    net->setStretch(true);
    net->showResPicture(QStringLiteral("nohead"));
    net->setFixedSize(27, 27);
    net->move(x, 0);
    // The row's width is the last x plus the 27 px of the network image, so nothing is clipped on
    // the right.
    row->setFixedSize(x + 27, 27);
    return row;
}

// Six rows of 46 px (276 px in all) go into a box 150 px high, so the list has to scroll. Each row
// carries its index as the "Hint" property.
QWidget *scrollList()
{
    auto *box = new TKwoScrollBox;
    box->setFixedSize(267, 150);
    box->Intervar = 1;
    QList<QWidget *> rows;
    const char16_t *const names[] = {u"阿星", u"小鹿", u"北北", u"晓雨", u"大熊", u"米粒"};
    for (int i = 0; i < 6; ++i) {
        auto *row = new QWidget;
        row->setProperty("Hint", QString::number(i));
        row->setFixedSize(250, 46);
        row->setAutoFillBackground(true);
        auto *avatar = new TImage(row);
        avatar->showResPicture(QStringLiteral("nohead"));
        avatar->setGeometry(6, 5, 36, 36);
        // The frame is a child of the avatar at 0,0 with the same size, so it lies exactly over
        // the head picture.
        auto *frame = new TImage(avatar);
        frame->showResPicture(QStringLiteral("txk_1"));
        frame->setGeometry(0, 0, 36, 36);
        auto *name = new QLabel(QString::fromUtf16(names[i]), row);
        name->move(52, 8);
        auto *face = new TImage(row);
        // i*7+1 picks faces 1, 8, 15, 22, 29 and 36, one for each row.
        face->showResPicture(QStringLiteral("face_%1_1").arg(i * 7 + 1));
        face->setGeometry(52, 24, 20, 20);
        rows.push_back(row);
    }
    box->InsertItems(rows, 0);
    return box;
}

} // namespace

// This branch is compiled only when VELMOR_GALLERY_CONTROLS is defined. Otherwise the function
// returns false and addControls adds nothing, so callers can check for the section before showing
// it.
bool controlsAvailable() { return true; }

void addControls(FlowPanel *panel)
{
    panel->add(captioned(editBox(QStringLiteral(u"您的邮箱/昵称"), {}, false), QStringLiteral(u"TKwoEdit 提示样式")));
    panel->add(captioned(editBox(QStringLiteral(u"输入昵称"), QStringLiteral(u"小明"), false),
                         QStringLiteral(u"TKwoEdit 输入样式")));
    panel->add(captioned(editBox(QStringLiteral(u"6~20位字符"), QStringLiteral("secret1"), true),
                         QStringLiteral(u"TKwoEdit 密码")));
    panel->add(captioned(buttonRow(), QStringLiteral(u"图片按钮 (共用处理器, TKwoImageNew, TKwoNetImage)")));
    panel->add(captioned(scrollList(), QStringLiteral(u"TKwoScrollBox")));
}

} // namespace velmor::gallery

#else

namespace velmor::gallery {

bool controlsAvailable() { return false; }

void addControls(FlowPanel *) {}

} // namespace velmor::gallery

#endif
