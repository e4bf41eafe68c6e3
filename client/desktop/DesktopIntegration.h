#pragma once
// The desktop services of a running client on the session bus: the MPRIS player (from the
// first main window on, when the stream exists) and the push notifications, with a click
// opening the main window's list or strip for it.

#include "ClientContext.h"
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include <thread>

namespace velmor {

class TfrmMain;
class TMprisService;

class TDesktopIntegration : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopIntegration(const TClientContext &context,
                                 const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~TDesktopIntegration() override;

    // A new main window: its pushes feed the notifier and a click acts on it.
    void AttachMainWindow(TfrmMain *window);

    TDesktopNotifier &Notifier() { return m_notifier; }

private:
    void open(TPushNotice kind);

    const TClientContext m_context;
    QDBusConnection m_bus;
    TDesktopNotifier m_notifier;
    TMprisService *m_mpris = nullptr;
    QPointer<TfrmMain> m_main;
};

// Connects to the session bus on a thread of its own; the returned handle joins it. The first
// to ask for the bus waits for the connection or, where no bus address is set, for the attempt
// to start a bus. In the home window that is the accessibility bridge, as the first text is
// laid out: started as soon as the QApplication exists, the wait runs beside the window's
// construction instead of inside it.
[[nodiscard]] std::jthread ConnectSessionBusAhead();

} // namespace velmor
