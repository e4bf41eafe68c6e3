/*
 * Builds the pictures, bar buttons, marks, headers, tabs, loading strips and timers that the main
 * and mini windows place at fixed geometry. Each builder parents the new widget or timer to the
 * given owner, so Qt deletes it with that owner. PlacePlayerState puts the player strip's state
 * controls over its picture and sends the note request on to the link set. CloseByStoredAction
 * reads the logged-in user's config to decide between hiding and closing.
 */
#include "uMainFrmParts.h"

#include "ClientContext.h"
#include "uClientConfig.h"
#include "uKwoLabel.h"
#include "uMainFrmLinks.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {

QColor BgrColour(int bgr)
{
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

void SetLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

TImage *NewPicture(QWidget *parent, const QRect &geometry, const QString &picture)
{
    auto *image = new TImage(parent);
    image->setGeometry(geometry);
    // An empty name leaves the picture blank.
    if (!picture.isEmpty())
        image->showResPicture(picture);
    return image;
}

TKwoNetImage *NewBarButton(QWidget *parent, const QRect &geometry, const QString &prefix, const QString &hint)
{
    auto *button = new TKwoNetImage(parent);
    button->setGeometry(geometry);
    // Only the normal picture is shown now; the hover and pressed names are stored on the button.
    button->HightQuality = false;
    button->CommonResName = prefix + u"_1"_s;
    button->MoveResName = prefix + u"_2"_s;
    button->DownResName = prefix + u"_3"_s;
    button->showResPicture(button->CommonResName);
    button->setHint(hint);
    button->setShowHint(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TImage *NewMark(QWidget *parent, const QWidget *button)
{
    // The mark must share the button's parent coordinates. For a button at (94, 66) that is 18
    // wide, right() is 111, so the mark lands at (103, 60).
    const QRect at(button->geometry().right() - 8, button->geometry().top() - 6, 15, 15);
    TImage *mark = NewPicture(parent, at, u"new_mark"_s);
    mark->setCursor(Qt::PointingHandCursor);
    mark->hide();
    return mark;
}

QWidget *NewHeader(QWidget *parent, const QString &caption)
{
    auto *header = new QWidget(parent);
    header->resize(268, 33);
    // The background is created first, so the caption label created after it draws on top.
    NewPicture(header, QRect(0, 0, 268, 33), u"header"_s);
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, header);
        label->setGeometry(10, 9, 250, 16);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    return header;
}

TKwoLabel *NewTab(QWidget *parent, const QRect &geometry, const QString &text, bool selected)
{
    auto *tab = new TKwoLabel(text, parent);
    tab->setGeometry(geometry);
    tab->setAlignment(Qt::AlignCenter);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setStyleSheet(selected ? u"background: white; border: 1px solid #b9c9d8; font-weight: bold;"_s
                                : u"color: #2f6fd6;"_s);
    return tab;
}

QLabel *NewStrip(QWidget *parent, const QRect &geometry)
{
    auto *strip = new QLabel(u"正在加载..."_s, parent);
    strip->setGeometry(geometry);
    strip->setAlignment(Qt::AlignCenter);
    strip->setAutoFillBackground(true);
    strip->hide();
    return strip;
}

QTimer *NewRepeatingTimer(QWidget *owner, int intervalMs, std::function<void()> onTimeout)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    // The owner is the connection context, so the callback stops once the owner is destroyed. The
    // first timeout comes one interval after start.
    QObject::connect(timer, &QTimer::timeout, owner, std::move(onTimeout));
    timer->start();
    return timer;
}

void PlacePlayerState(TPlayerStrip *strip, const QPoint &statePicture, const QRect &statusLabel)
{
    // Above the picture and its frame.
    for (QWidget *part : {static_cast<QWidget *>(strip->imgmusicT), static_cast<QWidget *>(strip->imgMusicD),
                          static_cast<QWidget *>(strip->lblWmp1Status)})
        part->raise();
    // Both state pictures go to the same point, so whichever one shows appears in the same place.
    strip->imgmusicT->move(statePicture);
    strip->imgMusicD->move(statePicture);
    strip->lblWmp1Status->setGeometry(statusLabel);
    // The link is looked up at each request, so a composer link filled in after this call is still
    // used. Without a link the request is dropped.
    QObject::connect(strip, &TPlayerStrip::NoteRequested, strip, [](std::shared_ptr<TSendPieceRequest> request) {
        if (MainWindowLinks().OpenNoteComposer)
            MainWindowLinks().OpenNoteComposer(std::move(request));
    });
}

void HideToTray(QWidget *window)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        window->hide();
    else
        window->showMinimized();
}

void CloseByStoredAction(QWidget *window, const TClientContext &context)
{
    TClientConfigRec record;
    const TDataModule1 &dm = context.DataModule;
    const QString loginName = dm.LoginResponse ? dm.LoginResponse->data.ui_loginname : QString();
    // If no record can be read for the user, the button does nothing.
    if (!context.ClientConfig.ReadConfig(loginName, record))
        return;
    // A stored action other than these two does nothing.
    if (record.CloseAction == caHideToTray)
        HideToTray(window);
    else if (record.CloseAction == caClose)
        window->close();
}

} // namespace velmor
