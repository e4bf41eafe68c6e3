#pragma once
// A real ActiveMQ broker for one test program, run through scripts/lib/activemq.sh in a
// temporary folder. Waiting happens on the event loop, so sockets and timers of the code under
// test keep running while the broker starts or stops.

#include <QString>
#include <QTemporaryDir>

namespace velmor::test {

class ActiveMqBroker
{
public:
    explicit ActiveMqBroker(const QString &password);
    ~ActiveMqBroker();

    // Starts the broker (again, on the same ports, after stop()). False with the reason and
    // the end of the broker's log in *error.
    bool start(QString *error);
    bool stop();

    quint16 stompPort() const { return m_stompPort; }
    QString address() const;  // "127.0.0.1:<stomp port>"

private:
    bool run(const QStringList &arguments, QByteArray *output);

    QTemporaryDir m_dir;
    QString m_password;
    quint16 m_stompPort = 0;
};

} // namespace velmor::test
