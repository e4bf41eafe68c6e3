/*
 * Stands in for a desktop notification daemon on the given bus by exporting its slots at the
 * notifier's object path and claiming the notifier's service name. Notify records each request,
 * and Click sends the ActionInvoked signal with the "default" action for a given id.
 */
#include "TestNotificationServer.h"

#include "DesktopNotifier.h"

#include <QDBusMessage>

namespace velmor::test {

TestNotificationServer::TestNotificationServer(QDBusConnection bus) : m_bus(bus)
{
    m_bus.registerObject(TDesktopNotifier::kObjectPath, this, QDBusConnection::ExportAllSlots);
    m_bus.registerService(TDesktopNotifier::kServiceName);
}

void TestNotificationServer::Click(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(TDesktopNotifier::kObjectPath, TDesktopNotifier::kServiceName,
                                                     QStringLiteral("ActionInvoked"));
    signal << id << QStringLiteral("default");
    m_bus.send(signal);
}

uint TestNotificationServer::Notify(const QString &app, uint replaces, const QString &, const QString &,
                                    const QString &body, const QStringList &actions, const QVariantMap &, int)
{
    Calls.append({app, replaces, body, actions});
    // Ids of new notifications come from the number of calls so far. A first new call gets 1, a
    // call replacing 1 answers 1, and a third, new call gets 3.
    return replaces != 0 ? replaces : uint(Calls.size());
}

} // namespace velmor::test
