/*
 * Starts a private dbus-daemon, reads the address it prints, hands out named connections to it,
 * and on destruction closes those connections before stopping the daemon. Connect records each
 * name for that cleanup. Two free helpers go with it. One collects Qt's log output while some work
 * runs against a bus address that cannot be reached. The other waits for an asynchronous call and
 * returns the first argument of its reply.
 */
#include "PrivateSessionBus.h"

#include "TestEnv.h"

#include <QDBusPendingCall>
#include <QDBusPendingReply>

namespace velmor::test {

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // With --print-address=1 the daemon writes its address as one line on stdout. The loop waits
    // until that whole line is there, or until a 10 s wait brings nothing. If starting or reading
    // fails, m_address stays empty and IsUp reports false.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString &name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    // terminate asks the daemon to exit, and kill follows only if it has not finished within 10 s.
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
}

QDBusConnection PrivateSessionBus::Connect(const QString &name) const
{
    // m_names is mutable so this const method can record the name for the destructor.
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

SignalRecorder::SignalRecorder(QDBusConnection bus, const QString &path, const QString &interface, const QString &name)
{
    bus.connect({}, path, interface, name, this, SLOT(record(QDBusMessage)));
}

QStringList saidWithoutBus(const std::function<void(QDBusConnection bus)> &work)
{
    // The handler is a lambda with no captures, so it can reach only static storage. That is why
    // the list is static and cleared at the start of each call.
    static QStringList said;
    said.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { said.append(text); });
    const QString name = QStringLiteral("nowhere");
    work(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
    qInstallMessageHandler(previous);
    QDBusConnection::disconnectFromBus(name);
    return said;
}

QVariant callAndWait(QDBusConnection bus, const QDBusMessage &call)
{
    QDBusPendingCall pending = bus.asyncCall(call);
    // On timeout the result is an empty QVariant, the same as a reply that has no arguments.
    if (!waitUntil([&] { return pending.isFinished(); }, 15000))
        return {};
    const QDBusMessage reply = pending.reply();
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first();
}

} // namespace velmor::test
