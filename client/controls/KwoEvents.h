#pragma once
// Event types shared by the own controls: plain assignable handlers, sender first.

#include <functional>

class QObject;

namespace velmor {

using TNotifyEvent = std::function<void(QObject *Sender)>;

} // namespace velmor
