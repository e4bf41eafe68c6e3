#pragma once
// Window routines for borderless, picture-shaped windows.

#include <QRect>
#include <QRegion>

#include <functional>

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

// Runs job on the event-loop turn after the window's first paint, once: for work that must
// not hold up the window's first showing. Until the window is painted its connection to the
// display may not even have sent the request to show it, so a turn of the event loop alone
// is not late enough. A window that is not painted within kFirstPaintLatestMs (it started
// hidden or minimised) runs the job then; a destroyed one never does. Without a window the
// job runs on the next turn.
inline constexpr int kFirstPaintLatestMs = 1000;
void AfterFirstPaint(QWidget *window, std::function<void()> job);

// The control's rectangle with the left and top of every parent up to and including the
// top-level window added: its place on the screen.
QRect ControlScreenRect(const QWidget *control);

} // namespace velmor
