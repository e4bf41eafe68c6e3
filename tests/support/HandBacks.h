#pragma once
// For tests that check that nothing more reaches an object: instead of sleeping, wait until
// no worker runs and no hand-back timer of the object is still on its way.

#include "KwoTimer.h"
#include "uKwoThreadObj.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>

namespace velmor::test {

// For waitUntil. A worker arms its hand-back timer through a posted event before it ends;
// once that is delivered, a timer still on its way is active until it has fired.
inline bool handBacksSettled(const QObject &owner)
{
    if (RunningWorkerCount() != 0)
        return false;
    QCoreApplication::sendPostedEvents();
    const QList<TKwoTimer *> handBacks = owner.findChildren<TKwoTimer *>();
    return std::none_of(handBacks.begin(), handBacks.end(), [](const TKwoTimer *timer) { return timer->isActive(); });
}

} // namespace velmor::test
