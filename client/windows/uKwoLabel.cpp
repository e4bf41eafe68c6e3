/*
 * Builds a plain-text label that calls OnClick on a left-button release, but only when the release
 * lands inside the label's own rectangle.
 */
#include "uKwoLabel.h"

#include <QMouseEvent>

namespace velmor {

TKwoLabel::TKwoLabel(QWidget *parent)
    : TKwoLabel(QString(), parent)
{
}

TKwoLabel::TKwoLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void TKwoLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClick();
}

} // namespace velmor
