/*
 * A QSlider fixed to 0..100 and without keyboard focus. Left-button presses and drags set the
 * value straight from the pointer's x through PositionAt, and other buttons keep QSlider's own
 * handling.
 */
#include "uVolumeTrackBar.h"

#include <QMouseEvent>
#include <QtMath>

namespace velmor {
namespace {

constexpr int kTrackLeft = 2;
constexpr int kTrackWidth = 150;

} // namespace

TVolumeTrackBar::TVolumeTrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    setFocusPolicy(Qt::NoFocus);
}

int TVolumeTrackBar::PositionAt(int x)
{
    // Example: x 77 gives 75 * 100 / 150 = 50; x 0 gives -1, kept at 0; x 200 gives 132, kept at
    // 100.
    return qBound(0, (x - kTrackLeft) * 100 / kTrackWidth, 100);
}

// The designed mapping replaces the style's page steps: a press jumps, a drag follows.
void TVolumeTrackBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QSlider::mousePressEvent(event);
    setValue(PositionAt(qFloor(event->position().x())));
    event->accept();
}

void TVolumeTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QSlider::mouseMoveEvent(event);
    setValue(PositionAt(qFloor(event->position().x())));
    event->accept();
}

} // namespace velmor
