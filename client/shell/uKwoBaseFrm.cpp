/*
 * Provides the shared window behaviour: the base font, shaping from a picture, forwarding orders
 * to OnOrder, and geometry and opacity animations. Every animation goes through startAnimation,
 * which keeps one running at a time. Starting a new one stops the previous, and a stopped
 * animation never emits finished, so its hide or callback step is dropped.
 */
#include "uKwoBaseFrm.h"

#include "VelmorFonts.h"
#include "uKwoPublicWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPropertyAnimation>
#include <QScreen>

namespace velmor {

TfrmKwoBase::TfrmKwoBase(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)
{
    setFont(VelmorBaseFont());
}

void TfrmKwoBase::SetFormShape(const QImage &bitmap)
{
    SetWindowShapeFromBitmap(this, bitmap);
}

void TfrmKwoBase::sendOrder(int orderType, const QVariant &param)
{
    if (OnOrder)
        OnOrder(TOrderInfo{orderType, param});
}

QPropertyAnimation *TfrmKwoBase::startAnimation(const QByteArray &property, const QVariant &from,
                                                const QVariant &to, int durationMs)
{
    if (m_animation)
        m_animation->stop();
    m_animation = new QPropertyAnimation(this, property, this);
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
    return m_animation;
}

void TfrmKwoBase::animateShowBlend(int durationMs)
{
    // A window still blending out comes back from where it is (its hiding is cancelled).
    if (!isVisible())
        setWindowOpacity(0.0);
    show();
    startAnimation("windowOpacity", windowOpacity(), 1.0, durationMs);
}

void TfrmKwoBase::animateHideBlend(int durationMs)
{
    auto *animation = startAnimation("windowOpacity", windowOpacity(), 0.0, durationMs);
    // Opacity returns to 1 after hiding, so a later plain show() is visible.
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        hide();
        setWindowOpacity(1.0);
    });
}

void TfrmKwoBase::animateHideToCenter(int durationMs, std::function<void()> done)
{
    const QRect from = geometry();
    const QRect to(from.center(), QSize(1, 1));
    auto *animation = startAnimation("geometry", from, to, durationMs);
    connect(animation, &QPropertyAnimation::finished, this, [this, from, done = std::move(done)] {
        hide();
        // The original geometry is restored once the window is hidden, so the next show has the
        // full size.
        setGeometry(from);
        if (done)
            done();
    });
}

void TfrmKwoBase::CentreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // For example, a 400-wide window on a 1920-wide screen at x 0 goes to x = (1920 - 400) / 2
        // = 760.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void TfrmKwoBase::animateSlideIn(int durationMs, Qt::Edge from)
{
    const QRect target = geometry();
    QRect start = target;
    switch (from) {
    case Qt::LeftEdge: start.setWidth(1); break;
    // target.right() is the last pixel column, so the window starts one pixel wide at its right
    // edge; a window at x 100 with width 300 starts at 399.
    case Qt::RightEdge: start.setLeft(target.right()); break;
    case Qt::TopEdge: start.setHeight(1); break;
    case Qt::BottomEdge: start.setTop(target.bottom()); break;
    }
    setGeometry(start);
    show();
    startAnimation("geometry", start, target, durationMs);
}

} // namespace velmor
