/*
 * Starts the service program as a child process on a free loopback port with its own temporary
 * data folder, and waits until it writes a first line to standard output or stops running. The
 * constructor then points every user, password, channel and message host in the client settings at
 * that port and clears the client's cookies. The destructor stops the child. command() runs the
 * same program once against the same data folder. buildDir() finds the build folder both depend
 * on.
 */
#include "DevServiceProcess.h"

#include "AppSettings.h"
#include "HttpClient.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>

namespace velmor::test {

QString buildDir()
{
    const QString fromEnv = binaryDir();
    if (!fromEnv.isEmpty())
        return fromEnv;
    // absolutePath() removes the "..", so a program in /b/tests/devservice gives /b.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
}

QString stackFolder()
{
    return buildDir() + QStringLiteral("/stack");
}

QString DevServiceProcess::executable()
{
    return buildDir() + QStringLiteral("/devservice/velmor-devservice");
}

DevServiceProcess::DevServiceProcess(const QStringList &extraArgs)
    : m_port(freePort())
{
    // Standard error goes to the test's own output; standard output stays readable, so the wait
    // below can see the service's first line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(executable(), QStringList{QStringLiteral("--port"), QString::number(m_port),
                                              QStringLiteral("--data"), m_data.path()} + extraArgs);
    m_process.waitForStarted(5000);
    // A first line on standard output is taken as the service being ready; the wait also ends
    // early if the process dies.
    waitUntil([this] { return m_process.canReadLine() || m_process.state() != QProcess::Running; }, 30000);

    auto s = AppSettings::defaults();
    s.UserReadHost = s.UserWriteHost = s.PasswordHost = baseUrl();
    s.ChannelReadHost = s.ChannelWriteHost = baseUrl();
    s.MessageReadHost = s.MessageWriteHost = baseUrl();
    AppSettings::set(s);
    HttpClient::clearCookies();
}

DevServiceProcess::~DevServiceProcess()
{
    // The child gets up to 5 s to end after terminate(); only then is it killed, and the last wait
    // reaps it.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool DevServiceProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString DevServiceProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString DevServiceProcess::command(const QStringList &args) const
{
    QProcess p;
    // The operator arguments come first, then the data folder of this running service.
    p.start(executable(), args + QStringList{QStringLiteral("--data"), m_data.path()});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velmor::test
