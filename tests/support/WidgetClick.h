#pragma once
// A left click on a widget as the user gives it: press and release at its top-left corner.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velmor::test {

inline void click(QWidget *widget)
{
    const QPoint at(1, 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace velmor::test
