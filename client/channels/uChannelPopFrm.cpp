/*
 * Builds and drives the channel pop-up. setupUi lays out a frameless, always-on-top tool window
 * shaped by its skin. ShowChannelPop fills and places it for a show request and reveals it by
 * growing a centred mask, and a 50 ms timer running CheckLeave closes it once the pointer has
 * stayed off it past the grace period. Requests carry tokens: m_shownToken names the showing on
 * screen and m_requestToken the last request seen, so a hide for an earlier showing cannot close a
 * newer one. PlaceChannelPop computes a request's screen position.
 */
#include "uChannelPopFrm.h"

#include "uChannelForms.h"
#include "uMainFrmParts.h"
#include "uHeadEt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uPublicData.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// The description: "简介:" and the channel's text in the font of lblIntroduction.
constexpr int kDescriptionWidth = 260;
constexpr int kDescriptionLineGap = 10;
const QColor kDescriptionColour(122, 122, 122);

QLabel *newLabel(QWidget *parent, const QString &text, const QPoint &at)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // channel and owner names come from other users
    label->setCursor(Qt::PointingHandCursor);
    label->move(at);
    return label;
}

// A frame over a picture; the pointer reaches the picture through it.
TImage *newFrame(QWidget *parent, const QRect &geometry, const QString &picture)
{
    auto *frame = new TImage(parent);
    frame->setGeometry(geometry);
    frame->setStretch(true);
    LoadResImage(*frame, picture);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}

TKwoNetImage *newPicture(QWidget *parent, const QRect &geometry)
{
    auto *picture = new TKwoNetImage(parent);
    picture->setGeometry(geometry);
    picture->setStretch(true);
    return picture;
}

} // namespace

TfrmChannelINfo::TfrmChannelINfo(const TClientContext &context)
    : m_context(context), tmrCheckLeave(new QTimer(this))
{
    // One monotonic clock, started on first call and shared by every pop-up; only differences of
    // its readings are used, so its zero point does not matter.
    NowMs = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    };
    PointerPos = [] { return QCursor::pos(); };
    setupUi();
    tmrCheckLeave->setInterval(kLeaveCheckMs);
    connect(tmrCheckLeave, &QTimer::timeout, this, &TfrmChannelINfo::CheckLeave);
}

TfrmChannelINfo::~TfrmChannelINfo() = default;

void TfrmChannelINfo::setupUi()
{
    setWindowTitle(u"频道信息"_s);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const TChannelSkin skin = SkinChannelWindow(this, u"bg_channelinfo"_s, QSize(281, 302), TTitleButtons::CloseOnly);
    imgBack = skin.imgBack;
    imgClose = skin.imgClose;
    imgClose->move(265, 3);
    // Captured after the skin set the mask; revealFromCentre narrows this shape and then restores
    // it.
    m_shape = mask();
    netImgChannel = newPicture(this, QRect(10, 13, 80, 80));
    // Each frame is created after its picture so it lies above it; the head picture comes after
    // its frame and sits inside it.
    imgChannelRect = newFrame(this, QRect(10, 13, 80, 80), u"frame_80"_s);
    imgHeadRect = newFrame(this, QRect(67, 50, 43, 43), u"frame_43"_s);
    netImgHead = newPicture(this, QRect(69, 52, 39, 39));
    lblChannelname = newLabel(this, u"频道名称"_s, QPoint(113, 19));
    lblCreateUser = newLabel(this, u"创建者:"_s, QPoint(113, 39));
    imgContent = new TWrappedLabel(this, QRect(11, 105, 262, 73), kDescriptionWidth, kDescriptionLineGap);
    SetLabelColour(imgContent, kDescriptionColour);
    newLabel(this, u"来看过的人:"_s, QPoint(11, 193));
    pnlHeadList = new QWidget(this);
    pnlHeadList->setGeometry(11, 217, 254, 73);
    pnlHeadList->setAttribute(Qt::WA_StyledBackground);
    pnlHeadList->setStyleSheet(u"background: white"_s);
}

void TfrmChannelINfo::ShowChannelPop(const TChannelInfoOther &request)
{
    // Every request, show or hide, becomes the latest one; CheckLeave closes the pop-up only while
    // the latest request matches the showing on screen.
    m_requestToken = request.PopToken;
    if (!request.Showing) {
        // A hide for an older showing does nothing.
        if (m_shownToken == request.PopToken) {
            // Counting the grace from the hide gives the pointer kGraceMs to reach the pop-up.
            m_lastInsideMs = NowMs();
            tmrCheckLeave->start();
        }
        return;
    }
    tmrCheckLeave->stop();
    m_shownToken = request.PopToken;
    if (request.Channel)
        fill(*request.Channel);
    move(request.ScreenLeft, request.ScreenTop);
    // A show while visible only refills and moves the pop-up: the reveal does not restart and the
    // boss-key registration, undone in closeEvent, happens once per showing.
    if (!isVisible()) {
        show();
        revealFromCentre();
        m_context.DataModule.AddBossKeyWindow(this);
    }
    raise();
}

// The shape opens from the window's centre outward; moving the pop-up meanwhile is safe, as
// only its mask changes.
void TfrmChannelINfo::revealFromCentre()
{
    const QRegion shape = m_shape;
    // DeleteWhenStopped deletes a stopped reveal, and the QPointer then reads null.
    if (m_reveal)
        m_reveal->stop();
    auto *reveal = new QVariantAnimation(this);
    m_reveal = reveal;
    reveal->setDuration(kRevealMs);
    reveal->setStartValue(0.0);
    reveal->setEndValue(1.0);
    const auto openTo = [this, shape](qreal part) {
        // Never empty: an empty mask would show the whole window.
        QRect open(0, 0, std::max(1, qRound(width() * part)), std::max(1, qRound(height() * part)));
        open.moveCenter(rect().center());
        setMask(shape.intersected(open));
    };
    // Applied at once so the first frame shown is the 1x1 centre. At part 0.5 a 281x302 window
    // opens to 141x151 round its centre.
    openTo(0.0);
    connect(reveal, &QVariantAnimation::valueChanged, this, [openTo](const QVariant &value) { openTo(value.toReal()); });
    connect(reveal, &QVariantAnimation::finished, this, [this, shape] { setMask(shape); });
    reveal->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TfrmChannelINfo::LeaveCheckRunning() const
{
    return tmrCheckLeave->isActive();
}

void TfrmChannelINfo::CheckLeave()
{
    if (frameGeometry().contains(PointerPos())) {
        m_lastInsideMs = NowMs();
        return;
    }
    // Example: hide at 1000 ms; the tick at 1500 (difference 500, not above kGraceMs) keeps the
    // pop-up, the tick at 1550 closes it.
    if (NowMs() - m_lastInsideMs <= kGraceMs || m_shownToken != m_requestToken)
        return;
    m_shownToken.clear();
    tmrCheckLeave->stop();
    close();
}

void TfrmChannelINfo::fill(const TGetChannel &channel)
{
    // The placeholder replaces the previous channel's picture until the new one arrives.
    netImgChannel->showResPicture(u"nochannel"_s);
    netImgChannel->LoadUrl(channel.info.ci_image);
    netImgHead->showResPicture(u"nohead"_s);
    netImgHead->LoadUrl(channel.user.ui_avatar);
    lblChannelname->setText(channel.info.ci_name);
    lblChannelname->adjustSize();
    lblCreateUser->setText(channel.user.ui_nickname);
    lblCreateUser->adjustSize();
    imgContent->setText(u"简介:"_s + channel.info.ci_description);
    m_visitors.clear();
    for (std::size_t i = 0; i < channel.rece_user.size(); ++i) {
        const TGetChannelUser &user = *channel.rece_user[i];
        auto head = std::make_unique<THeadEt>(pnlHeadList);
        head->SetSize(36, 36);
        // Five heads per row at a 48 px pitch: visitor 7 lands in column 2, row 1, at (96, 48).
        head->SetPos(int(i % kVisitorsPerRow) * kVisitorPitch, int(i / kVisitorsPerRow) * kVisitorPitch);
        head->DefaultResName = u"nohead"_s;
        head->FrameResPrefix = u"txk_"_s;
        head->AvatarUrl = user.ui_avatar;
        head->SetHint(user.ui_nickname + u"\n("_s + user.ui_loginname + u")"_s);
        head->Show();
        m_visitors.push_back(std::move(head));
    }
}

void TfrmChannelINfo::closeEvent(QCloseEvent *event)
{
    m_context.DataModule.RemoveBossKeyWindow(this);
    TfrmKwoBase::closeEvent(event);
}

TfrmChannelINfo &ChannelPopForm(const TClientContext &context)
{
    return SingleForm<TfrmChannelINfo>(context);
}

void PlaceChannelPop(TChannelInfoOther &request, const QRect &mainFrame, int listWidth, const QSize &popSize,
                     const QSize &screen)
{
    const int right = mainFrame.left() + mainFrame.width();
    const int left = mainFrame.left() - popSize.width();
    // Right half of the list: the right side if the screen has room past the main window, else the
    // left. Left half: the left side unless it starts off-screen. Example: main window left 100,
    // width 300, pop-up 281 wide: right is 400, left is -181, so both halves give 400.
    if (request.ItemLeft >= listWidth / 2)
        request.ScreenLeft = screen.width() >= popSize.width() + mainFrame.width() + mainFrame.left() ? right : left;
    else
        request.ScreenLeft = left < 0 ? right : left;
    // ScreenTop arrives as the picture's top; it is pulled up until the bottom fits, then held at
    // 0 (screen 1024 high, pop-up 302, top 900 becomes 722).
    if (screen.height() < popSize.height() + request.ScreenTop)
        request.ScreenTop = screen.height() - popSize.height();
    if (request.ScreenTop < 0)
        request.ScreenTop = 0;
}

} // namespace velmor
