#pragma once
// The desktop services of a running client on the session bus: the MPRIS player (from the
// first main window on, when the stream exists) and the push notifications, with a click
// opening the main window's list or strip for it.

#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

namespace velmor {

class TfrmMain;
class TMprisService;

class TDesktopIntegration : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopIntegration(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~TDesktopIntegration() override;

    // A new main window: its pushes feed the notifier and a click acts on it.
    void AttachMainWindow(TfrmMain *window);

    TDesktopNotifier &Notifier() { return m_notifier; }

private:
    void open(TPushNotice kind);

    QDBusConnection m_bus;
    TDesktopNotifier m_notifier;
    TMprisService *m_mpris = nullptr;
    QPointer<TfrmMain> m_main;
};

} // namespace velmor
