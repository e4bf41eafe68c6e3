#pragma once
// A real ActiveMQ broker for one test program, run through scripts/lib/activemq.sh in a
// temporary folder, with the stack's accounts: "user" with the given password (reads the
// public topic), the publisher (writes), and whatever pushUsersFile() grants. Waiting happens
// on the event loop, so sockets and timers of the code under test keep running while the
// broker starts or stops.

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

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
    // "127.0.0.1:<stomp port>:<login>:<passcode>"
    QString connectionString(const QString &login, const QString &passcode) const;

    static QString publisherLogin() { return QStringLiteral("velmor-publisher"); }
    QString publisherPassword() const { return m_publisherPassword; }
    // The per-user accounts the broker reloads (write it with velmor::dev::writePushAccountsFile).
    std::string pushUsersFile() const;

private:
    bool run(const QStringList &arguments, QByteArray *output);

    QTemporaryDir m_dir;
    QString m_password;
    QString m_publisherPassword;
    quint16 m_stompPort = 0;
};

// A test suite sharing one broker, started with the given per-user accounts; every test of it
// points the settings at that broker.
class ActiveMqSuite : public ::testing::Test
{
protected:
    static void startBroker(const std::string &pushAccounts);
    static void TearDownTestSuite() { s_broker.reset(); }
    void SetUp() override;

    static inline std::unique_ptr<ActiveMqBroker> s_broker;
    static inline bool s_started = false;
    static inline QString s_error;
};

} // namespace velmor::test
