#include "uKwoPublicNet.h"

#include "AppSettings.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicInstall.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kHttpFound = 302;
constexpr int kMaxPlainNameLength = 128;
constexpr int kMaxSuffixLength = 8;

QByteArray download(const QString &url)
{
    const std::unique_ptr<HttpClient> client = NewHttpClient();
    HttpReply reply = client->get(url);
    if (reply.answered() && reply.statusCode == kHttpFound) {
        const AppSettings &settings = AppSettings::get();
        QString retryUrl = url;
        if (!settings.ImageHost.isEmpty())
            retryUrl.replace(settings.ImageHost, settings.ImageHostAddress);
        reply = NewHttpClient()->get(retryUrl);
    }
    return reply.succeeded() ? reply.body : QByteArray();
}

bool isPlainFileName(const QString &name)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_][A-Za-z0-9_.\\-]*$"_s);
    return name.size() <= kMaxPlainNameLength && plain.match(name).hasMatch();
}

// The picture server of the settings, by name or by address (with or without a port, as
// the settings give it): its pictures keep the names of existing caches.
bool isDesignedHost(const QUrl &url)
{
    const AppSettings &settings = AppSettings::get();
    const QString host = url.host();
    const QString hostAndPort = url.port() < 0 ? host : host + u':' + QString::number(url.port());
    for (const QString &designed : {settings.ImageHost, settings.ImageHostAddress}) {
        if (!designed.isEmpty()
            && (designed.compare(host, Qt::CaseInsensitive) == 0 || designed.compare(hostAndPort, Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<HttpClient> NewHttpClient()
{
    // New clients wait 15000 ms (HttpClient::defaultReadTimeout) unless a test shortened it.
    auto client = std::make_unique<HttpClient>();
    client->setMaxAnswerBytes(AppSettings::get().MaxPictureBytes);
    return client;
}

TGraphic LoadNetGraphic(const QString &source, bool useLocal)
{
    QByteArray data;
    if (useLocal && QFileInfo(source).isFile()) {
        QFile file(source);
        if (file.size() <= AppSettings::get().MaxPictureBytes && file.open(QIODevice::ReadOnly))
            data = file.readAll();
    } else {
        data = download(source);
    }
    return LoadGraphicFromData(data);
}

int LoadNetImage(TImage &image, const QString &source, bool useLocal)
{
    const TGraphic graphic = LoadNetGraphic(source, useLocal);
    if (graphic.isNull())
        return -1;
    image.setGraphic(graphic);
    return 0;
}

QString PictureCacheFolder()
{
    return GetUserDataPath() + u"cache/"_s;
}

QString PictureCacheFileName(const QString &url)
{
    // A query or fragment may itself hold "/", so its last segment says nothing about
    // the picture and would be shared by unrelated URLs; so would the same file name on
    // two hosts.
    const bool hasQuery = url.contains(u'?') || url.contains(u'#');
    const QString last = GetLastPathPart(url, true);
    if (!hasQuery && isPlainFileName(last) && isDesignedHost(QUrl(url)))
        return last;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    const bool plainSuffix = suffix.size() <= kMaxSuffixLength && isPlainFileName(suffix);
    return plainSuffix ? hash + u'.' + suffix.toLower() : hash;
}

QString PictureCachePath(const QString &url)
{
    return PictureCacheFolder() + PictureCacheFileName(url);
}

} // namespace velmor
