// Network images against a real loopback HTTP server: the cache, retries, the 302 fall-back,
// superseded loads, and the cache file names of unsafe URLs.

#include "AppSettings.h"
#include "HttpClient.h"
#include "HandBacks.h"
#include "LoopbackHttpServer.h"
#include "ScopedState.h"
#include "TestEnv.h"
#include "uKwoNetImage.h"
#include "uKwoPublicNet.h"
#include "uKwoPublicText.h"
#include "uKwoThreadObj.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::CannedReply;
using velmor::test::LoopbackHttpServer;

namespace {

QByteArray pngOf(QColor colour, QSize size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

CannedReply picture(const QByteArray &bytes, bool hold = false)
{
    CannedReply reply{200, bytes, QByteArrayLiteral("image/png"), {}, hold};
    return reply;
}

QColor centreColour(const TImage &image)
{
    const QImage shown = image.picture();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

class NetImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpClient::setDefaultReadTimeout(3000);
        image = new TKwoNetImage(&window);
        image->resize(20, 15);
        image->HightQuality = false;
        image->LoadComplete = [this](QObject *) { ++completes; };
    }
    void TearDown() override
    {
        srv.release();
        test::waitUntil([] { return RunningWorkerCount() == 0; }, 5000);
        for (const QString &path : std::as_const(cacheFiles))
            QFile::remove(path);
        HttpClient::setDefaultReadTimeout(savedReadTimeout);
    }
    // A URL of this test's own, whose cache file is removed afterwards.
    QString freshUrl(const QString &ext = u".png"_s)
    {
        const QString name = NewGuidName() + ext;
        cacheFiles << PictureCacheFolder() + name;
        return srv.baseUrl() + u"/pics/"_s + name;
    }
    static QByteArray pathOf(const QString &url) { return QUrl(url).path().toUtf8(); }

    const int savedReadTimeout = HttpClient::defaultReadTimeout();
    LoopbackHttpServer srv;
    QWidget window;
    TKwoNetImage *image = nullptr;
    int completes = 0;
    QStringList cacheFiles;
};

TEST_F(NetImageTest, CacheHitFiresLoadCompleteOnceAfterTheCallAndStartsNoDownload)
{
    const QString url = freshUrl();
    QDir().mkpath(PictureCacheFolder());
    QFile cached(PictureCachePath(url));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(pngOf(Qt::green));
    cached.close();

    image->LoadUrl(url);
    EXPECT_EQ(completes, 0) << "not before the call has returned";
    EXPECT_EQ(image->LoadStatus(), lsLoadSucc);
    EXPECT_EQ(image->LocalPath, PictureCachePath(url));
    EXPECT_EQ(centreColour(*image), QColor(Qt::green));
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*image); }));
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(srv.requests().isEmpty());
}

TEST_F(NetImageTest, EmptyUrlOnAnEmptyControlFailsWithoutLoadComplete)
{
    image->LoadUrl();
    EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
    EXPECT_TRUE(image->findChildren<TKwoTimer *>().isEmpty()) << "no hand-back is on its way";
    EXPECT_EQ(RunningWorkerCount(), 0);
    EXPECT_EQ(completes, 0);
}

TEST_F(NetImageTest, DownloadShowsScalesSmoothlyAndFillsTheCache)
{
    const QString url = freshUrl();
    const QByteArray bytes = pngOf(Qt::red);
    srv.setReply(pathOf(url), picture(bytes));
    image->HightQuality = true;

    image->LoadUrl(url);
    EXPECT_EQ(image->LoadStatus(), lsLoading);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadSucc);
    EXPECT_EQ(image->picture().size(), QSize(20, 15));
    EXPECT_EQ(centreColour(*image), QColor(Qt::red));
    EXPECT_EQ(image->LocalPath, PictureCachePath(url));
    QFile cached(image->LocalPath);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), bytes);

    // Another control finds it in the cache.
    TKwoNetImage second(&window);
    second.LoadUrl(url);
    EXPECT_EQ(second.LoadStatus(), lsLoadSucc);
    EXPECT_EQ(srv.requests().size(), 1);
}

TEST_F(NetImageTest, TwoQuickLoadsEndWithTheSecondPicture)
{
    const QString first = freshUrl();
    const QString second = freshUrl();
    srv.setReply(pathOf(first), picture(pngOf(Qt::red), /*hold=*/true));
    srv.setReply(pathOf(second), picture(pngOf(Qt::blue)));

    image->LoadUrl(first);
    ASSERT_TRUE(srv.waitForRequests(1));
    image->LoadUrl(second);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(centreColour(*image), QColor(Qt::blue));

    srv.release(); // the first answer arrives late
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*image); }));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(centreColour(*image), QColor(Qt::blue));
    EXPECT_EQ(image->Url, second);
    EXPECT_FALSE(QFile::exists(PictureCachePath(first)));
}

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class NetImageFailureTest : public NetImageTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(NetImageFailureTest, EveryAttemptFailsThenLoadFailedAndOneLoadComplete)
{
    const QString url = freshUrl();
    srv.setReply(pathOf(url), CannedReply{GetParam().status, GetParam().body, QByteArrayLiteral("image/png"), {}, false});
    ASSERT_TRUE(image->showResPicture(u"loading"_s));
    // The placeholder is animated: which frame shows depends on the time, so it is known by
    // its resource and its encoded animation.
    const QByteArray placeholder = image->graphic().data;
    ASSERT_FALSE(placeholder.isEmpty());
    const bool animated = image->isAnimated();

    image->LoadUrl(url);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
    EXPECT_EQ(srv.requests().size(), 3);
    EXPECT_EQ(image->ResName(), u"loading"_s);
    EXPECT_EQ(image->graphic().data, placeholder);
    EXPECT_EQ(image->isAnimated(), animated);
    EXPECT_TRUE(image->LocalPath.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*image); }));
    EXPECT_EQ(completes, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, NetImageFailureTest,
                         ::testing::Values(FailureCase{"NotFound", 404, pngOf(Qt::red)},
                                           FailureCase{"ServerError", 500, QByteArray()},
                                           FailureCase{"NotAPicture", 200, QByteArrayLiteral("<html>no</html>")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetImageTest, UnreachableServerEndsInLoadFailedWithOneLoadComplete)
{
    image->LoadUrl(u"http://127.0.0.1:%1/pics/x.png"_s.arg(test::freePort()));
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*image); }));
    EXPECT_EQ(completes, 1);
}

TEST_F(NetImageTest, ServerThatDropsEveryConnectionCountsThreeFailedAttempts)
{
    QTcpServer dropping;
    ASSERT_TRUE(dropping.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&dropping, &QTcpServer::newConnection, &dropping, [&] {
        while (QTcpSocket *socket = dropping.nextPendingConnection()) {
            ++connections;
            socket->abort();
            socket->deleteLater();
        }
    });
    image->LoadUrl(u"http://127.0.0.1:%1/pics/x.png"_s.arg(dropping.serverPort()));
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
    EXPECT_EQ(connections, 3);
}

TEST_F(NetImageTest, RedirectIsRetriedAgainstImageHostAddress)
{
    LoopbackHttpServer byAddress;
    const QString url = freshUrl();
    srv.setReply(pathOf(url), CannedReply::redirect("http://elsewhere.invalid/"));
    byAddress.setReply(pathOf(url), picture(pngOf(Qt::yellow)));
    const test::ScopedAppSettings restoreSettings;
    AppSettings settings = AppSettings::get();
    settings.ImageHost = u"127.0.0.1:%1"_s.arg(srv.port());
    settings.ImageHostAddress = u"127.0.0.1:%1"_s.arg(byAddress.port());
    AppSettings::set(settings);

    image->LoadUrl(url);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadSucc);
    EXPECT_EQ(centreColour(*image), QColor(Qt::yellow));
    EXPECT_EQ(srv.requests().size(), 1);
    ASSERT_EQ(byAddress.requests().size(), 1);
    EXPECT_EQ(byAddress.lastRequest().path(), pathOf(url));
}

TEST_F(NetImageTest, ControlFreedDuringItsDownloadDropsTheResult)
{
    const QString url = freshUrl();
    srv.setReply(pathOf(url), picture(pngOf(Qt::red), /*hold=*/true));
    QPointer<TKwoNetImage> doomed = new TKwoNetImage(&window);
    doomed->LoadComplete = [this](QObject *) { ++completes; };
    doomed->LoadUrl(url);
    ASSERT_TRUE(srv.waitForRequests(1));
    delete doomed;
    srv.release();
    ASSERT_TRUE(test::waitUntil([] { return RunningWorkerCount() == 0; }));
    QCoreApplication::sendPostedEvents(); // a hand-back posted to the freed control is gone with it
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(QFile::exists(PictureCachePath(url)));
}

struct CacheNameCase
{
    const char *name;
    QString url;
    QString expectedName;   // the designed name, or empty when a hash is expected
    QString expectedSuffix; // for hashed names
};

void PrintTo(const CacheNameCase &c, std::ostream *os)
{
    *os << c.url.toStdString();
}

class CacheNameTest : public ::testing::TestWithParam<CacheNameCase>
{
};

TEST_P(CacheNameTest, StaysInsideTheCacheFolder)
{
    const CacheNameCase &c = GetParam();
    const QString name = PictureCacheFileName(c.url);
    if (!c.expectedName.isEmpty()) {
        EXPECT_EQ(name, c.expectedName);
        return;
    }
    EXPECT_EQ(QFileInfo(name).completeBaseName().size(), 64) << name.toStdString();
    EXPECT_EQ(QFileInfo(name).suffix(), c.expectedSuffix);
    EXPECT_NE(name, PictureCacheFileName(c.url + u"x"_s)) << "different URLs, different files";
    const QFileInfo path(PictureCachePath(c.url));
    EXPECT_EQ(QDir::cleanPath(path.absolutePath()), QDir::cleanPath(PictureCacheFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CacheNameTest,
    ::testing::Values(CacheNameCase{"Plain", u"http://img.host/u/2012/ab12.jpg"_s, u"ab12.jpg"_s, {}},
                      CacheNameCase{"DotDot", u"http://img.host/u/.."_s, {}, {}},
                      CacheNameCase{"Empty", u"http://img.host/u/"_s, {}, {}},
                      CacheNameCase{"Query", u"http://img.host/a.png?f=../../x"_s, {}, u"png"_s},
                      CacheNameCase{"Backslash", u"http://img.host/u/..\\..\\evil.gif"_s, {}, u"gif"_s},
                      CacheNameCase{"Hidden", u"http://img.host/u/.bashrc"_s, {}, u"bashrc"_s},
                      CacheNameCase{"Encoded", u"http://img.host/u/%2e%2e%2fx.jpg"_s, {}, u"jpg"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
