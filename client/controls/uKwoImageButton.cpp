/*
 * Swaps the button's picture between hover, pressed and normal resources, driven by mouse events
 * and a leave poll, and forwards those events to the owner's handlers.
 */
#include "uKwoImageButton.h"

#include "uKwoPublicWindow.h"

#include <QCursor>
#include <QMouseEvent>

namespace velmor {

TKwoImageButton::TKwoImageButton(QWidget *parent, bool pollOnlyWithMoveRes, bool stopOnlyWithDownRes)
    : TImage(parent)
    , m_pollOnlyWithMoveRes(pollOnlyWithMoveRes)
    , m_stopOnlyWithDownRes(stopOnlyWithDownRes)
{
}

void TKwoImageButton::mouseMoveEvent(QMouseEvent *event)
{
    // While pressed, moves change nothing; hover and forwarding resume after release.
    if (m_pressed)
        return;
    TImage::mouseMoveEvent(event);
    // Only the first move of a hover starts the poll and shows the hover picture.
    if (!m_hovering) {
        m_hovering = true;
        if (!m_pollOnlyWithMoveRes || !MoveResName.isEmpty())
            startLeavePoll();
        if (!MoveResName.isEmpty())
            showResPicture(MoveResName);
    }
    if (OnMouseMoveNew)
        OnMouseMoveNew(this, event);
}

void TKwoImageButton::mousePressEvent(QMouseEvent *event)
{
    TImage::mousePressEvent(event);
    m_pressed = true;
    // Stopping the poll keeps the normal picture from coming back when the pointer is dragged off
    // the button before release.
    if (!m_stopOnlyWithDownRes || !DownResName.isEmpty())
        stopLeavePoll();
    if (!DownResName.isEmpty())
        showResPicture(DownResName);
    if (OnMouseDownNew)
        OnMouseDownNew(this, event);
}

void TKwoImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    TImage::mouseReleaseEvent(event);
    m_pressed = false;
    // Release always ends the hover and fires OnMouseLeave, even with the pointer still on the
    // button; the next move starts a new hover.
    leaveStep();
}

void TKwoImageButton::startLeavePoll()
{
    if (!m_leavePoll) {
        m_leavePoll = new QTimer(this);
        m_leavePoll->setInterval(kLeavePollMs);
        connect(m_leavePoll, &QTimer::timeout, this, &TKwoImageButton::leavePollTick);
    }
    m_leavePoll->start();
}

void TKwoImageButton::stopLeavePoll()
{
    if (m_leavePoll)
        m_leavePoll->stop();
}

void TKwoImageButton::leavePollTick()
{
    if (ControlScreenRect(this).contains(QCursor::pos()))
        return;
    stopLeavePoll();
    leaveStep();
}

void TKwoImageButton::leaveStep()
{
    if (m_hovering) {
        m_hovering = false;
        if (!CommonResName.isEmpty())
            showResPicture(CommonResName);
    }
    if (OnMouseLeave)
        OnMouseLeave(this);
}

} // namespace velmor
