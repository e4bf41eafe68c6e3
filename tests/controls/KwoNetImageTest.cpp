// Network images against a real loopback HTTP server: the cache, retries, the 302 fall-back,
// superseded loads, pictures beyond the byte and pixel limits, and the cache file names of
// unsafe URLs and of other hosts.

#include "AppSettings.h"
#include "HostilePictures.h"
#include "HttpClient.h"
#include "HandBacks.h"
#include "LoopbackHttpServer.h"
#include "PeakMemory.h"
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

// Tests TKwoNetImage against a LoopbackHttpServer that answers canned replies by path and can hold
// a reply until release is called. Each fixture test takes URLs from freshUrl, and TearDown
// removes their cache files only after held replies are released and the worker threads have
// drained. pngOf encodes a flat-coloured picture so that centreColour can tell which download
// ended up shown. The tests check LoadStatus, a single LoadComplete per load, three attempts
// before failure, the fallback to ImageHostAddress after a redirect, and the byte and pixel
// limits. They also check the cache file names PictureCacheFileName gives under a fixed ImageHost
// and ImageHostAddress.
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
    // The reply has status 200 and an image/png content type; when hold is true the server keeps
    // it back until srv.release().
    CannedReply reply{200, bytes, QByteArrayLiteral("image/png"), {}, hold};
    return reply;
}

QColor centreColour(const TImage &image)
{
    const QImage shown = image.picture();
    // Sampling the centre makes the result independent of whatever scaling does at the edges.
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

class NetImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from default settings, and the 3000 ms read timeout keeps failing
        // attempts short.
        AppSettings::set(AppSettings::defaults());
        HttpClient::setDefaultReadTimeout(3000);
        image = new TKwoNetImage(&window);
        image->resize(20, 15);
        // Off by default in the fixture; the download test switches it on to check smooth scaling.
        image->HightQuality = false;
        image->LoadComplete = [this](QObject *) { ++completes; };
    }
    void TearDown() override
    {
        // Held replies are released first so workers can finish; cache files are removed only
        // after up to 5 s of waiting for no running worker.
        srv.release();
        test::waitUntil([] { return RunningWorkerCount() == 0; }, 5000);
        for (const QString &path : std::as_const(cacheFiles))
            QFile::remove(path);
        HttpClient::setDefaultReadTimeout(savedReadTimeout);
    }
    // A URL of this test's own, whose cache file is removed afterwards.
    QString freshUrl(const QString &ext = u".png"_s)
    {
        // A new name from NewGuidName per URL, recorded for removal, keeps each test away from any
        // other test's cache entries.
        const QString name = NewGuidName() + ext;
        cacheFiles << PictureCacheFolder() + name;
        return srv.baseUrl() + u"/pics/"_s + name;
    }
    // The server keys its replies by URL path.
    static QByteArray pathOf(const QString &url) { return QUrl(url).path().toUtf8(); }

    // Captured at fixture construction, before SetUp changes the timeout.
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
    // Writes the green picture where the control will look for this URL's cache file, before any
    // load starts.
    QFile cached(PictureCachePath(url));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(pngOf(Qt::green));
    cached.close();

    image->LoadUrl(url);
    // The status, path and picture are set inside the call, but LoadComplete comes only after
    // control returns to the event loop.
    EXPECT_EQ(completes, 0) << "not before the call has returned";
    EXPECT_EQ(image->LoadStatus(), lsLoadSucc);
    EXPECT_EQ(image->LocalPath, PictureCachePath(url));
    EXPECT_EQ(centreColour(*image), QColor(Qt::green));
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    // Waiting until hand-backs settle means a second LoadComplete would have arrived and been
    // counted.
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
    // The 40 x 30 download is scaled to the control's 20 x 15.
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
    // The second control is served from the cache, so the server still has only the first request.
    EXPECT_EQ(srv.requests().size(), 1);
}

TEST_F(NetImageTest, TwoQuickLoadsEndWithTheSecondPicture)
{
    const QString first = freshUrl();
    const QString second = freshUrl();
    srv.setReply(pathOf(first), picture(pngOf(Qt::red), /*hold=*/true));
    srv.setReply(pathOf(second), picture(pngOf(Qt::blue)));

    image->LoadUrl(first);
    // Waiting for the first request makes the second load replace a download that is really in
    // flight.
    ASSERT_TRUE(srv.waitForRequests(1));
    image->LoadUrl(second);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(centreColour(*image), QColor(Qt::blue));

    srv.release(); // the first answer arrives late
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*image); }));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(centreColour(*image), QColor(Qt::blue));
    // The late answer changes neither Url, nor the picture, nor the completion count.
    EXPECT_EQ(image->Url, second);
    // The replaced download leaves no cache file behind.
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
    // The status and body come from the case.
    srv.setReply(pathOf(url), CannedReply{GetParam().status, GetParam().body, QByteArrayLiteral("image/png"), {}, false});
    // The placeholder resource shown before the load must still be there after failure.
    ASSERT_TRUE(image->showResPicture(u"loading"_s));
    // The placeholder is animated: which frame shows depends on the time, so it is known by
    // its resource and its encoded animation.
    const QByteArray placeholder = image->graphic().data;
    ASSERT_FALSE(placeholder.isEmpty());
    const bool animated = image->isAnimated();

    image->LoadUrl(url);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
    // Three requests match the default number of attempts.
    EXPECT_EQ(srv.requests().size(), 3);
    EXPECT_EQ(image->ResName(), u"loading"_s);
    EXPECT_EQ(image->graphic().data, placeholder);
    EXPECT_EQ(image->isAnimated(), animated);
    EXPECT_TRUE(image->LocalPath.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*image); }));
    EXPECT_EQ(completes, 1);
}

// A 404 fails even with a valid picture body; a 500 with an empty body fails; a 200 whose body is
// not a picture fails too.
INSTANTIATE_TEST_SUITE_P(Answers, NetImageFailureTest,
                         ::testing::Values(FailureCase{"NotFound", 404, pngOf(Qt::red)},
                                           FailureCase{"ServerError", 500, QByteArray()},
                                           FailureCase{"NotAPicture", 200, QByteArrayLiteral("<html>no</html>")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetImageTest, UnreachableServerEndsInLoadFailedWithOneLoadComplete)
{
    // freePort gives a port with nothing listening, so every attempt is refused.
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
    // Each accepted connection is counted and aborted at once, so every attempt fails after
    // connecting.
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
    // Each attempt opens exactly one connection, so three attempts show up as three.
    EXPECT_EQ(connections, 3);
}

TEST_F(NetImageTest, RedirectIsRetriedAgainstImageHostAddress)
{
    LoopbackHttpServer byAddress;
    const QString url = freshUrl();
    // The primary server answers with a redirect to a host that cannot resolve; the control then
    // asks ImageHostAddress for the same path.
    srv.setReply(pathOf(url), CannedReply::redirect("http://elsewhere.invalid/"));
    byAddress.setReply(pathOf(url), picture(pngOf(Qt::yellow)));
    // Restores the application settings when the test ends.
    const test::ScopedAppSettings restoreSettings;
    AppSettings settings = AppSettings::get();
    settings.ImageHost = u"127.0.0.1:%1"_s.arg(srv.port());
    settings.ImageHostAddress = u"127.0.0.1:%1"_s.arg(byAddress.port());
    AppSettings::set(settings);

    image->LoadUrl(url);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
    EXPECT_EQ(image->LoadStatus(), lsLoadSucc);
    EXPECT_EQ(centreColour(*image), QColor(Qt::yellow));
    // Each server gets exactly one request, and the fallback keeps the original path.
    EXPECT_EQ(srv.requests().size(), 1);
    ASSERT_EQ(byAddress.requests().size(), 1);
    EXPECT_EQ(byAddress.lastRequest().path(), pathOf(url));
}

TEST_F(NetImageTest, ControlFreedDuringItsDownloadDropsTheResult)
{
    const QString url = freshUrl();
    srv.setReply(pathOf(url), picture(pngOf(Qt::red), /*hold=*/true));
    // QPointer keeps the pointer tracked, so the control can be deleted while its download is
    // held.
    QPointer<TKwoNetImage> doomed = new TKwoNetImage(&window);
    doomed->LoadComplete = [this](QObject *) { ++completes; };
    doomed->LoadUrl(url);
    ASSERT_TRUE(srv.waitForRequests(1));
    delete doomed;
    srv.release();
    ASSERT_TRUE(test::waitUntil([] { return RunningWorkerCount() == 0; }));
    QCoreApplication::sendPostedEvents(); // a hand-back posted to the freed control is gone with it
    EXPECT_EQ(completes, 0);
    // The freed control also leaves no cache file behind.
    EXPECT_FALSE(QFile::exists(PictureCachePath(url)));
}

// A picture whose header declares 30000 x 30000 pixels (3.6 GB decoded) in a few hundred
// bytes, and a sound 5200 x 5200 picture of about 80 kB (108 MB decoded, which Qt's own
// limit would allow): both are refused before decoding, and memory stays near where it was.
TEST_F(NetImageTest, PicturesBeyondThePixelLimitAreRefusedWithinBoundedMemory)
{
    QImage sound(5200, 5200, QImage::Format_RGB888);
    sound.fill(Qt::black);
    const QByteArray pictures[] = {test::pngDeclaring(30000, 30000), test::encodedPicture(sound, "png")};
    // Releases the large decoded picture before measurement starts, so it does not count as
    // growth.
    sound = QImage();
    for (const QByteArray &bytes : pictures) {
        // Both encoded files stay under 256 KiB, so the byte limit is not what refuses them.
        ASSERT_LT(bytes.size(), 256 * 1024);
        const QString url = freshUrl();
        srv.setReply(pathOf(url), picture(bytes));
        completes = 0;
        // Measures the peak memory growth from this point on, for each picture separately.
        const test::PeakGrowth growth;
        ASSERT_TRUE(growth.valid());
        image->LoadUrl(url);
        ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }));
        EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
        EXPECT_FALSE(QFile::exists(PictureCachePath(url)));
        // Decoding either picture would need far more than 64 MiB, so staying below it shows the
        // refusal came before decoding.
        EXPECT_LT(growth.bytes(), 64 * 1024 * 1024);
    }
}

class PictureByteLimitTest : public NetImageTest, public ::testing::WithParamInterface<bool>
{
};

// 100 MiB behind a picture header, its length announced or not: the download stops at the
// byte limit and the rest is never read.
TEST_P(PictureByteLimitTest, DownloadBeyondTheLimitIsAbandoned)
{
    AppSettings settings = AppSettings::get();
    // A 1 MiB cap on downloaded picture bytes.
    settings.MaxPictureBytes = 1024 * 1024;
    AppSettings::set(settings);
    const QString url = freshUrl();
    // A small valid header, then 1600 chunks of 64 KiB of zeros, which is 100 MiB; the parameter
    // decides whether the length is announced.
    CannedReply huge = picture(test::pngDeclaring(100, 100));
    huge.repeat = QByteArray(64 * 1024, '\0');
    huge.repeatCount = 1600;
    huge.announceLength = GetParam();
    srv.setReply(pathOf(url), huge);
    // A single attempt, so at most one download's worth of bytes is sent.
    image->TryTimes = 1;

    image->LoadUrl(url);
    ASSERT_TRUE(test::waitUntil([&] { return completes == 1; }, 30000));
    EXPECT_EQ(image->LoadStatus(), lsLoadFailed);
    // Well under the 100 MiB on offer shows the transfer stopped early; socket buffering is why
    // the bound is loose.
    EXPECT_LT(srv.bodyBytesSent(), 50 * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Length, PictureByteLimitTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Announced" : "Unannounced"; });

struct CacheNameCase
{
    const char *name;
    QString url;
    // Hashed names have a 64-character base followed by this suffix; an empty string means no
    // suffix.
    QString expectedName;   // the designed name, or empty when a hash is expected
    QString expectedSuffix; // for hashed names
};

// Names each case in failure output by its URL.
void PrintTo(const CacheNameCase &c, std::ostream *os)
{
    *os << c.url.toStdString();
}

// The picture server of the cache name tables.
class PictureServerTest : public ::testing::Test
{
protected:
    // Every cache-name case is judged against this picture server name and this address.
    void SetUp() override
    {
        AppSettings settings = AppSettings::defaults();
        settings.ImageHost = u"img.host"_s;
        settings.ImageHostAddress = u"10.0.0.7"_s;
        AppSettings::set(settings);
    }
    void TearDown() override { AppSettings::set(AppSettings::defaults()); }
};

class CacheNameTest : public PictureServerTest, public ::testing::WithParamInterface<CacheNameCase>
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
    // A hashed name must have exactly 64 characters before its suffix.
    EXPECT_EQ(QFileInfo(name).completeBaseName().size(), 64) << name.toStdString();
    EXPECT_EQ(QFileInfo(name).suffix(), c.expectedSuffix);
    // Adding one character to the URL must give a different file.
    EXPECT_NE(name, PictureCacheFileName(c.url + u"x"_s)) << "different URLs, different files";
    const QFileInfo path(PictureCachePath(c.url));
    // After cleanPath, the cache path's folder must be the cache folder itself, so no name can
    // climb out of it.
    EXPECT_EQ(QDir::cleanPath(path.absolutePath()), QDir::cleanPath(PictureCacheFolder()));
}

// Only the plain case keeps its last path segment. Dot-dot and empty segments get a hashed name
// with no suffix. The query case takes its suffix from the path, not the query. The backslash,
// dot-file and percent-encoded cases hash, keeping the suffix after their last dot.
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

struct HostCase
{
    const char *name;
    QString url;
    bool keepsDesignedName;
};

void PrintTo(const HostCase &c, std::ostream *os)
{
    *os << c.url.toStdString();
}

class CacheHostTest : public PictureServerTest, public ::testing::WithParamInterface<HostCase>
{
};

// Existing caches of the picture server keep their names; the same file name anywhere else
// gets a name of its own.
TEST_P(CacheHostTest, OnlyThePictureServerKeepsThePlainName)
{
    const QString name = PictureCacheFileName(GetParam().url);
    if (GetParam().keepsDesignedName) {
        EXPECT_EQ(name, u"ab12.jpg"_s);
        return;
    }
    EXPECT_NE(name, u"ab12.jpg"_s);
    EXPECT_TRUE(name.endsWith(u".jpg"_s)) << name.toStdString();
}

// The host matches regardless of case or port, and by address as well. A lookalike host prefix, a
// lookalike user part, and a missing host do not match.
INSTANTIATE_TEST_SUITE_P(
    Hosts, CacheHostTest,
    ::testing::Values(HostCase{"ByName", u"http://img.host/u/ab12.jpg"_s, true},
                      HostCase{"ByNameAnyCase", u"http://IMG.Host/u/ab12.jpg"_s, true},
                      HostCase{"ByNameWithPort", u"http://img.host:8080/u/ab12.jpg"_s, true},
                      HostCase{"ByAddress", u"https://10.0.0.7/x/ab12.jpg"_s, true},
                      HostCase{"OtherHost", u"http://evil.example/u/ab12.jpg"_s, false},
                      HostCase{"HostThatStartsLikeIt", u"http://img.host.evil.example/u/ab12.jpg"_s, false},
                      HostCase{"UserPartLikeIt", u"http://img.host@evil.example/u/ab12.jpg"_s, false},
                      HostCase{"NoHost", u"ab12.jpg"_s, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Names from other hosts depend on both host and port, so no two of these entries share a file.
TEST_F(PictureServerTest, SameFileNameOnTwoOtherHostsGivesTwoEntries)
{
    const QString a = PictureCacheFileName(u"http://a.example/u/ab12.jpg"_s);
    const QString b = PictureCacheFileName(u"http://b.example/u/ab12.jpg"_s);
    const QString c = PictureCacheFileName(u"http://a.example:8080/u/ab12.jpg"_s);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, PictureCacheFileName(u"http://img.host/u/ab12.jpg"_s));
}

} // namespace
