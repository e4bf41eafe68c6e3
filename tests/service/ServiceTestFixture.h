#pragma once
// A loopback server that every configured service base points at.

#include "AppSettings.h"
#include "HttpClient.h"
#include "LoopbackHttpServer.h"
#include "ScopedState.h"
#include "WireParse.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmor::test {

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings s = AppSettings::defaults();
        const QString base = server.baseUrl();
        s.UserReadHost = s.UserWriteHost = s.PasswordHost = base;
        s.ChannelReadHost = s.ChannelWriteHost = base;
        s.MessageReadHost = s.MessageWriteHost = base;
        AppSettings::set(s);
    }
    void TearDown() override { HttpClient::setDefaultReadTimeout(savedReadTimeout); }

    void answer(const QByteArray &body, int status = 200) { server.setReply(CannedReply::json(body, status)); }

    // A file in a temporary folder; its path.
    QString makeFile(const QString &name, const QByteArray &bytes = QByteArrayLiteral("data"))
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Names of the fields or parts of the last request, in order.
    QStringList sentNames() const
    {
        const RecordedRequest r = server.lastRequest();
        const QByteArray type = r.header("Content-Type");
        if (type.startsWith("multipart/form-data"))
            return partNames(parseMultipart(type, r.body));
        return formNames(r.body);
    }

    bool sentMultipart() const { return server.lastRequest().header("Content-Type").startsWith("multipart/form-data"); }

    const ScopedAppSettings restoreSettings;
    const int savedReadTimeout = HttpClient::defaultReadTimeout();
    LoopbackHttpServer server;
    QTemporaryDir files;
};

} // namespace velmor::test
