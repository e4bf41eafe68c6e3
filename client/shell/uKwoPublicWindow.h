#pragma once
// Window routines for borderless, picture-shaped windows.

#include <QRect>
#include <QRegion>

class QImage;
class QWidget;

namespace velmor {

// Lets a borderless window follow the mouse while the button that is down now stays down.
// Call from a mouse-press handler.
void DragWindow(QWidget *window);

// The region of every pixel whose colour differs from the top-left pixel's colour.
QRegion RegionFromBitmap(const QImage &bitmap);
// Gives the window that region as its shape and repaints it.
void SetWindowShapeFromBitmap(QWidget *window, const QImage &bitmap);

// The control's rectangle with the left and top of every parent up to and including the
// top-level window added: its place on the screen.
QRect ControlScreenRect(const QWidget *control);

} // namespace velmor
