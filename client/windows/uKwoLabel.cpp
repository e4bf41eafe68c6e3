#include "uKwoLabel.h"

#include <QMouseEvent>

namespace velmor {

void TKwoLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClick();
}

} // namespace velmor
