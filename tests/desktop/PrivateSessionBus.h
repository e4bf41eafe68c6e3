#pragma once
// A session bus of the test's own (dbus-daemon with the session configuration, as
// dbus-run-session starts it), and a listener that records the signals a bus carries.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>

namespace velmor::test {

class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool IsUp() const { return !m_address.isEmpty(); }
    QString Address() const { return m_address; }
    // A connection of its own under this name, as another program on the bus would have.
    QDBusConnection Connect(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_names; // connections to close with the bus
};

// Every matching signal received on the connection, in order.
class SignalRecorder : public QObject
{
    Q_OBJECT
public:
    SignalRecorder(QDBusConnection bus, const QString &path, const QString &interface, const QString &name);

    QList<QDBusMessage> Messages;

public Q_SLOTS:
    void record(const QDBusMessage &message) { Messages.append(message); }
};

// Runs `work` with a connection to a bus that does not exist; what Qt's message handler got
// meanwhile.
QStringList saidWithoutBus(const std::function<void(QDBusConnection bus)> &work);

// Waits for an asynchronous call on the event loop; the reply's first argument.
QVariant callAndWait(QDBusConnection bus, const QDBusMessage &call);

} // namespace velmor::test
