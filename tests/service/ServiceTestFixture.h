#pragma once
// A loopback server that every configured service base points at, each base under a path
// prefix of its own so that a test sees which base a call reached.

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
        s.UserReadHost = base + QStringLiteral("/userread");
        s.UserWriteHost = base + QStringLiteral("/userwrite");
        s.PasswordHost = base + QStringLiteral("/password");
        s.ChannelReadHost = base + QStringLiteral("/channelread");
        s.ChannelWriteHost = base + QStringLiteral("/channelwrite");
        s.MessageReadHost = base + QStringLiteral("/messageread");
        s.MessageWriteHost = base + QStringLiteral("/messagewrite");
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

    // Fields or parts of the last request, in order, with their values; a file part's value
    // is "@" followed by its file name and its content must be the file's.
    QList<QPair<QString, QString>> sentFields() const
    {
        const RecordedRequest r = server.lastRequest();
        const QByteArray type = r.header("Content-Type");
        if (!type.startsWith("multipart/form-data"))
            return parseForm(r.body);
        QList<QPair<QString, QString>> fields;
        for (const MultipartPart &part : parseMultipart(type, r.body))
            fields.append({part.name, part.fileName.isEmpty() ? QString::fromUtf8(part.data) : u'@' + part.fileName});
        return fields;
    }

    bool sentMultipart() const { return server.lastRequest().header("Content-Type").startsWith("multipart/form-data"); }

    const ScopedAppSettings restoreSettings;
    const int savedReadTimeout = HttpClient::defaultReadTimeout();
    LoopbackHttpServer server;
    QTemporaryDir files;
};

} // namespace velmor::test
