#pragma once
// What the channel windows share: one instance of each window, created on first use, and
// their plain caption buttons.

#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace velmor {

class TKwoLabel;

// The slot of the one window of type T (empty until first use or after it was freed).
template <class T>
QPointer<T> &FormSlot()
{
    static QPointer<T> form;
    return form;
}

// The one window of type T, created on first use.
template <class T>
T &SingleForm()
{
    QPointer<T> &form = FormSlot<T>();
    if (!form)
        form = new T;
    return *form;
}

// A caption button of the channel windows.
TKwoLabel *NewChannelButton(QWidget *parent, const QString &text, const QRect &geometry);

} // namespace velmor
