#pragma once
// The hover, pressed and leave behaviour that the image buttons TKwoNetImage and
// TKwoImageNew share.

#include "uKwoPublicPicture.h"

#include <QTimer>

#include <functional>

class QMouseEvent;

namespace velmor {

using TKwoMouseEvent = std::function<void(QObject *Sender, QMouseEvent *event)>;
using TMouseLeave = std::function<void(QObject *Sender)>;

// Shows MoveResName under the pointer, DownResName while pressed and CommonResName
// otherwise; a 50 ms poll notices that the pointer has left (a leave event alone misses a
// pointer that leaves while another window holds the mouse).
class TKwoImageButton : public TImage
{
    Q_OBJECT
    Q_PROPERTY(QString MoveResName MEMBER MoveResName)
    Q_PROPERTY(QString DownResName MEMBER DownResName)
    Q_PROPERTY(QString CommonResName MEMBER CommonResName)
public:
    static constexpr int kLeavePollMs = 50;

    QString MoveResName;
    QString DownResName;
    QString CommonResName;

    // Fired when the pointer leaves or the button is released.
    TMouseLeave OnMouseLeave;
    // Moves are not forwarded while the button is pressed.
    TKwoMouseEvent OnMouseMoveNew;
    TKwoMouseEvent OnMouseDownNew;

    bool isHovering() const { return m_hovering; }
    bool isPressed() const { return m_pressed; }
    bool isLeavePolling() const { return m_leavePoll && m_leavePoll->isActive(); }

protected:
    // The plain image button starts its poll only when it has a hover picture and stops it
    // on a press only when it has a pressed picture; the network image always does both.
    TKwoImageButton(QWidget *parent, bool pollOnlyWithMoveRes, bool stopOnlyWithDownRes);

    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    void startLeavePoll();

private:
    void stopLeavePoll();
    void leavePollTick();
    void leaveStep();

    const bool m_pollOnlyWithMoveRes;
    const bool m_stopOnlyWithDownRes;
    bool m_hovering = false;
    bool m_pressed = false;
    QTimer *m_leavePoll = nullptr; // created on first use
};

} // namespace velmor
