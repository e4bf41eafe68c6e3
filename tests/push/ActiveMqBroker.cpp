/*
 * Starts and stops a local ActiveMQ broker for the push tests through a bash script in the source
 * tree, each broker in its own temporary directory. The script gets the passwords and this
 * process's id through its environment. Its output gives the STOMP port that address() and
 * connectionString() then use. ActiveMqSuite creates one broker, writes the push accounts file
 * into the broker's directory before start, and points each test's settings at it. A failed start
 * fails every test with the script output and the log tail.
 */
#include "ActiveMqBroker.h"

#include "AppSettings.h"
#include "PushAccounts.h"
#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

namespace velmor::test {

namespace {

// Each script run may take up to two minutes before it is killed.
constexpr int kScriptTimeoutMs = 120000;

QString scriptPath() { return sourceDir() + QStringLiteral("/scripts/lib/activemq.sh"); }

// Returns at most the last 2000 bytes of the log, or an empty string when the file cannot be
// opened.
QString logTail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return QString::fromUtf8(text.right(2000));
}

} // namespace

// The publisher password is a fresh random UUID for each broker.
ActiveMqBroker::ActiveMqBroker(const QString &password)
    : m_password(password)
    , m_publisherPassword(QUuid::createUuid().toString(QUuid::Id128))
{
}

ActiveMqBroker::~ActiveMqBroker()
{
    stop();
}

QString ActiveMqBroker::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_stompPort);
}

QString ActiveMqBroker::connectionString(const QString &login, const QString &passcode) const
{
    return address() + u':' + login + u':' + passcode;
}

std::string ActiveMqBroker::pushUsersFile() const
{
    return m_dir.filePath(QStringLiteral("push-users.properties")).toStdString();
}

// For the output line ACTIVEMQ_STOMP_PORT=61613, the 20 characters of the prefix are skipped and
// the port becomes 61613. A later matching line overrides an earlier one, and success needs a
// nonzero port.
bool ActiveMqBroker::start(QString *error)
{
    QByteArray output;
    if (!m_dir.isValid() || !run({QStringLiteral("start"), m_dir.path()}, &output)) {
        *error = QStringLiteral("broker did not start: %1\n%2")
                     .arg(QString::fromUtf8(output), logTail(m_dir.filePath(QStringLiteral("log/activemq.log"))));
        return false;
    }
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("ACTIVEMQ_STOMP_PORT="))
            m_stompPort = quint16(line.mid(int(sizeof("ACTIVEMQ_STOMP_PORT=") - 1)).toUInt());
    }
    return m_stompPort != 0;
}

// Runs the script's stop step on the same directory and reports whether it succeeded.
bool ActiveMqBroker::stop()
{
    QByteArray output;
    return run({QStringLiteral("stop"), m_dir.path()}, &output);
}

// The accounts file is written into the broker's directory before start is called.
void ActiveMqSuite::startBroker(const std::string &pushAccounts)
{
    s_broker = std::make_unique<ActiveMqBroker>(AppSettings::defaults().BrokerPassword);
    dev::writePushAccountsFile(s_broker->pushUsersFile(), pushAccounts);
    s_started = s_broker->start(&s_error);
}

void ActiveMqSuite::SetUp()
{
    ASSERT_TRUE(s_started) << s_error.toStdString();
    AppSettings settings = AppSettings::defaults();
    settings.BrokerAddress = s_broker->address();
    AppSettings::set(settings);
}

// Output and errors merge into one channel. After the timeout the script is killed and given one
// more second to finish. Success needs it to have finished on its own with exit code 0.
bool ActiveMqBroker::run(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMOR_BROKER_PASSWORD"), m_password);
    environment.insert(QStringLiteral("VELMOR_BROKER_PUBLISHER_PASSWORD"), m_publisherPassword);
    environment.insert(QStringLiteral("ACTIVEMQ_OWNER_PID"), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), QStringList{scriptPath()} + arguments);
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, kScriptTimeoutMs);
    if (!finished)
        process.kill();
    process.waitForFinished(1000);
    *output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace velmor::test
