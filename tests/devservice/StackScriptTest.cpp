// scripts/stack: the settings file it writes names a broker, a stream and a service that
// all answer, a new stack's update manifest is signed with its own key, and "down" leaves
// none of the processes that "up" started.

#include "DevServiceProcess.h"

#include "AppSettings.h"
#include "HttpClient.h"
#include "TestEnv.h"
#include "uUpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace velmor;
using namespace Qt::StringLiterals;

namespace {

int runStack(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(test::sourceDir().isEmpty() ? QDir(test::buildDir() + u"/.."_s).absolutePath() + u"/scripts/stack"_s
                                        : test::sourceDir() + u"/scripts/stack"_s,
            args);
    p.waitForFinished(240000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Alive and not a zombie.
bool alive(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

qint64 pidIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

TEST(Stack, SettingsNameAServiceABrokerAndAStreamThatAnswer)
{
    const AppSettings s = AppSettings::readFile(test::stackFolder() + u"/velmorfm.ini"_s);
    const QString base = s.UserReadHost;
    ASSERT_TRUE(base.startsWith(u"http://127.0.0.1:"_s)) << base.toStdString();
    for (const QString &other : {s.UserWriteHost, s.PasswordHost, s.ChannelReadHost, s.ChannelWriteHost,
                                 s.MessageReadHost, s.MessageWriteHost})
        EXPECT_EQ(other, base);
    EXPECT_EQ(s.ImageHost, u"localhost"_s);
    EXPECT_EQ(s.ImageHostAddress, u"127.0.0.1"_s);
    EXPECT_FALSE(s.BrokerPassword.isEmpty());
    EXPECT_TRUE(s.VlcOptions.isEmpty());

    EXPECT_EQ(HttpGet(base + u"/userlevel/t_1.png"_s).statusCode, 200);
    EXPECT_TRUE(HttpGet(s.UpdateManifestUrl).body.contains("<update"));
    // A throw-away signing key of this stack: its public half in the settings, the private
    // half readable by its owner only.
    EXPECT_EQ(QByteArray::fromBase64(s.UpdatePublicKey.toLatin1()).size(), 32) << s.UpdatePublicKey.toStdString();
    EXPECT_EQ(QFile(test::stackFolder() + u"/update-signing.key"_s).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    const QUrl broker(u"stomp://"_s + s.BrokerAddress);
    QTcpSocket stomp;
    stomp.connectToHost(broker.host(), static_cast<quint16>(broker.port()));
    ASSERT_TRUE(stomp.waitForConnected(5000));
    stomp.write("CONNECT\nlogin:user\npasscode:" + s.BrokerPassword.toUtf8() + "\n\n" + QByteArray(1, '\0'));
    ASSERT_TRUE(stomp.waitForReadyRead(5000));
    EXPECT_TRUE(stomp.readAll().startsWith("CONNECTED"));

    const QUrl stream(s.StreamUrl);
    QTcpSocket listener;
    listener.connectToHost(stream.host(), static_cast<quint16>(stream.port()));
    ASSERT_TRUE(listener.waitForConnected(5000));
    listener.write("GET " + stream.path().toUtf8() + " HTTP/1.0\r\n\r\n");
    QByteArray audio;
    while (audio.size() < 16384 && listener.waitForReadyRead(5000))
        audio += listener.readAll();
    EXPECT_TRUE(audio.startsWith("HTTP/1.0 200")) << audio.left(80).toStdString();
    EXPECT_TRUE(audio.contains("audio/mpeg"));
    EXPECT_GE(audio.size(), 16384);
}

TEST(Stack, UpSignsItsEmptyManifestAndDownStopsEveryProcessUpStarted)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    QString out;
    ASSERT_EQ(runStack({u"up"_s, u"--dir"_s, d, u"--build"_s, test::buildDir()}, &out), 0) << out.toStdString();
    const QList<qint64> pids = {pidIn(d + u"/activemq/activemq.pid"_s), pidIn(d + u"/icecast/icecast.pid"_s),
                                pidIn(d + u"/icecast/ezstream.pid"_s), pidIn(d + u"/devservice.pid"_s)};
    for (const qint64 pid : pids)
        EXPECT_TRUE(alive(pid)) << pid;
    EXPECT_TRUE(QFile::exists(d + u"/velmorfm.ini"_s));
    EXPECT_EQ(runStack({u"status"_s, u"--dir"_s, d}), 0);

    // A new stack's manifest is signed with its own key: a client logging in finds nothing
    // new instead of refusing an unsigned manifest. (The shared stack's manifest is not
    // checked here: tests publish releases into it.)
    const AppSettings s = AppSettings::readFile(d + u"/velmorfm.ini"_s);
    const TCheckedManifest checked = CheckUpdateManifest(s.UpdatePublicKey, HttpGet(s.UpdateManifestUrl).body,
                                                         HttpGet(s.UpdateManifestUrl + u".sig"_s).body, 0);
    EXPECT_EQ(checked.verdict, TManifestVerdict::Accepted);
    EXPECT_TRUE(checked.manifest.files.isEmpty());

    EXPECT_EQ(runStack({u"down"_s, u"--dir"_s, d}, &out), 0) << out.toStdString();
    for (const qint64 pid : pids)
        EXPECT_FALSE(alive(pid)) << pid;
    EXPECT_NE(runStack({u"status"_s, u"--dir"_s, d}), 0);
}

} // namespace
