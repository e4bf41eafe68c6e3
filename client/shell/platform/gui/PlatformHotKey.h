#pragma once
// A system-wide hot key: grabbed for the whole desktop, reported while any program has the
// focus. Codes are the stored boss-key codes of HotKeyCode.h.

#include <QObject>

#include <memory>

namespace velmor::platform {

class HotKeyGrabber : public QObject
{
    Q_OBJECT
public:
    explicit HotKeyGrabber(QObject *parent = nullptr);
    ~HotKeyGrabber() override;

    // False when the code is invalid, the desktop has no global hot keys, or another
    // program already holds the combination.
    bool registerHotKey(quint16 code);
    void unregisterHotKey(quint16 code);

Q_SIGNALS:
    void hotKeyPressed(quint16 code);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velmor::platform
