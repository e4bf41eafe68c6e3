// Image buttons: the shared naming-convention handler and the Kwo image buttons' hover,
// pressed and leave behaviour, with the program's own resource pictures.

#include "KwoImageNew.h"
#include "TestEnv.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoNetImage.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Drives image buttons with synthetic mouse events sent straight to each widget through sendMouse.
// The real cursor is moved only where leave polling reads its true position. The shared handler
// picks pictures from a prefix and a state digit: prefix plus 1 is normal, 2 is hover and 3 is
// pressed, and it remembers one hovered image at a time. TKwoNetImage and TKwoImageNew instead use
// CommonResName, MoveResName and DownResName, and poll every kLeavePollMs to notice that the
// pointer has gone. SetUp parks the cursor at the window's bottom-right, away from every button.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos = {2, 2})
{
    // A move carries no button; a press holds the left button; a release reports the left button
    // with none still held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Loads a named resource into a scratch TImage and returns its picture, so a test can compare what
// a button shows; a non-zero load result fails the check.
QImage resPicture(const QString &name)
{
    TImage probe;
    EXPECT_EQ(LoadResImage(probe, name), 0) << name.toStdString();
    return probe.picture();
}

class ImageButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        window.show();
        // The cursor rests at (290, 190), inside the window but outside every button, so a real
        // pointer position never counts as a hover.
        QCursor::setPos(window.mapToGlobal(QPoint(290, 190)));
    }
    QWidget window;
};

TEST_F(ImageButtonTest, SharedHandlerMovingStraightFromMinToCloseShowsMin1AndClose2)
{
    auto *background = new TImage(&window);
    background->resize(300, 200);
    auto *minButton = new TImage(&window);
    auto *closeButton = new TImage(&window);
    minButton->setGeometry(250, 5, 12, 12);
    closeButton->setGeometry(270, 5, 12, 12);
    // The background takes only moves, with tag 0 and no prefix; moving over it is what clears a
    // hover.
    AttachImgMouseEvent(background, imfMouseMove, 0, {});
    // kImgButtonTag marks a button, and its pictures are named by the prefix plus a state digit.
    AttachImgMouseEvent(minButton, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, u"min_"_s);
    AttachImgMouseEvent(closeButton, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, u"close_"_s);
    minButton->showResPicture(u"min_1"_s);
    closeButton->showResPicture(u"close_1"_s);

    sendMouse(minButton, QEvent::MouseMove);
    EXPECT_EQ(minButton->ResName(), u"min_2"_s);
    // Moving straight onto close, without crossing the background, still returns min to its normal
    // picture, because the handler keeps only one hovered image.
    sendMouse(closeButton, QEvent::MouseMove);
    EXPECT_EQ(minButton->ResName(), u"min_1"_s);
    EXPECT_EQ(closeButton->ResName(), u"close_2"_s);
    EXPECT_EQ(closeButton->picture(), resPicture(u"close_2"_s));
    EXPECT_EQ(TImgMouseEventCommon::instance().HoverImage(), closeButton);

    sendMouse(closeButton, QEvent::MouseButtonPress);
    EXPECT_EQ(closeButton->ResName(), u"close_3"_s);
    // A release restores the normal picture and forgets the hovered image.
    sendMouse(closeButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(closeButton->ResName(), u"close_1"_s);
    EXPECT_EQ(TImgMouseEventCommon::instance().HoverImage(), nullptr);

    sendMouse(minButton, QEvent::MouseMove);
    // Moving onto the background restores the last hovered button and leaves nothing hovered.
    sendMouse(background, QEvent::MouseMove);
    EXPECT_EQ(minButton->ResName(), u"min_1"_s);
    EXPECT_EQ(TImgMouseEventCommon::instance().HoverImage(), nullptr);
}

TEST_F(ImageButtonTest, PressAndReleaseOverTheNetImageShowsCommonAndFiresLeave)
{
    auto *button = new TKwoNetImage(&window);
    button->setGeometry(10, 10, 18, 17);
    button->CommonResName = u"bt_top1_1"_s;
    button->MoveResName = u"bt_top1_2"_s;
    button->DownResName = u"bt_top1_3"_s;
    int leaves = 0;
    int downs = 0;
    int moves = 0;
    button->OnMouseLeave = [&](QObject *) { ++leaves; };
    button->OnMouseDownNew = [&](QObject *, QMouseEvent *) { ++downs; };
    button->OnMouseMoveNew = [&](QObject *, QMouseEvent *) { ++moves; };
    // The real cursor is placed inside the button, so the leave poll does not fire straight away.
    QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));

    sendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(button->ResName(), u"bt_top1_2"_s);
    // Showing the hover picture starts the leave poll.
    EXPECT_TRUE(button->isLeavePolling());
    sendMouse(button, QEvent::MouseButtonPress);
    EXPECT_EQ(button->ResName(), u"bt_top1_3"_s);
    // A press stops the poll.
    EXPECT_FALSE(button->isLeavePolling());
    sendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(moves, 1) << "moves while pressed are not forwarded";
    sendMouse(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(button->ResName(), u"bt_top1_1"_s);
    // The release fires exactly one leave and shows the common picture.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(button->isHovering());
}

TEST_F(ImageButtonTest, LeavePollNoticesThePointerHasGone)
{
    auto *button = new TKwoImageNew(&window);
    button->setGeometry(10, 10, 24, 22);
    button->CommonResName = u"bt_bq1"_s;
    button->MoveResName = u"bt_bq2"_s;
    int leaves = 0;
    button->OnMouseLeave = [&](QObject *) { ++leaves; };
    QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
    sendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(button->ResName(), u"bt_bq2"_s);

    // Three poll periods with the pointer still inside must produce no leave.
    QTest::qWait(3 * TKwoImageButton::kLeavePollMs);
    EXPECT_EQ(leaves, 0) << "the pointer is still inside";
    // Moving the real cursor away lets the next poll notice.
    QCursor::setPos(window.mapToGlobal(QPoint(200, 150)));
    EXPECT_TRUE(test::waitUntil([&] { return leaves == 1; }, 15000));
    EXPECT_EQ(button->ResName(), u"bt_bq1"_s);
    EXPECT_FALSE(button->isLeavePolling());
}

TEST_F(ImageButtonTest, PlainImageButtonWithoutHoverPictureDoesNotPoll)
{
    auto *button = new TKwoImageNew(&window);
    button->setGeometry(10, 10, 24, 22);
    int leaves = 0;
    button->OnMouseLeave = [&](QObject *) { ++leaves; };
    // No MoveResName is set, so hovering changes no picture and starts no poll.
    sendMouse(button, QEvent::MouseMove);
    EXPECT_TRUE(button->isHovering());
    EXPECT_FALSE(button->isLeavePolling());
    // An explicit start still fires a leave, because the parked cursor lies outside the button.
    button->StartLeaveCheck();
    EXPECT_TRUE(test::waitUntil([&] { return leaves == 1; }, 15000));
}

TEST_F(ImageButtonTest, UnknownOrTooShortResourceLeavesThePictureUnchanged)
{
    auto *button = new TKwoImageNew(&window);
    button->CommonResName = u"close_1"_s;
    // The hover picture names a resource that does not exist, so the move changes nothing.
    button->MoveResName = u"no_such_picture"_s;
    button->showResPicture(u"close_1"_s);
    const QImage before = button->picture();
    sendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(button->picture(), before);
    // A one-character name is refused, and the shown picture stays as it was.
    LoadResImage(*button, u"x"_s);
    EXPECT_EQ(button->picture(), before);
}

} // namespace
