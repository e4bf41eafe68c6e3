// What a message's links and pictures may open: only http and https links reach the
// desktop's browser, only files of the picture cache reach the picture viewer.

#include "uKwoPublicNet.h"
#include "uMainFrm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Stands in for the desktop's handlers of every scheme a link might carry.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the slot, in call order; the link test reads its size and first entry.
    QList<QUrl> opened;

public Q_SLOTS:
    // Its name matches the slot name given to QDesktopServices::setUrlHandler, which invokes the
    // slot by name with the URL.
    void open(const QUrl &url) { opened << url; }
};

// Every scheme the link cases use gets the catcher, so a link that wrongly passed OpenWebLink
// would land in opened instead of reaching a real handler.
const char *const kSchemes[] = {"http", "https", "file", "ftp", "javascript", "mailto", "smb"};

// One row of the link table; name also becomes the generated test's name.
struct LinkCase
{
    const char *name;
    QString link;
    QString opens;  // the URL the browser gets, empty when nothing may open
};

// Makes gtest print only the case name instead of the struct's raw bytes.
void PrintTo(const LinkCase &c, std::ostream *out) { *out << c.name; }

class WebLinks : public ::testing::TestWithParam<LinkCase>
{
protected:
    void SetUp() override
    {
        // Registered before each case so no link reaches the real browser or file manager.
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // Unregistered here because catcher is destroyed with the fixture; a handler left behind
        // would point at a freed object.
        for (const char *scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    UrlCatcher catcher;
};

TEST_P(WebLinks, OnlyHttpAndHttpsOpen)
{
    const bool opened = OpenWebLink(GetParam().link);
    // The return value must agree with the table: true exactly when a URL is expected to open.
    EXPECT_EQ(opened, !GetParam().opens.isEmpty());
    if (GetParam().opens.isEmpty()) {
        EXPECT_TRUE(catcher.opened.isEmpty());
    } else {
        // ASSERT so that first() is never called on an empty list; exactly one entry also rules
        // out a repeated open.
        ASSERT_EQ(catcher.opened.size(), 1);
        EXPECT_EQ(catcher.opened.first().toString(), GetParam().opens);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebLinks,
    ::testing::Values(LinkCase{"Http", u"http://velmor.fm/x"_s, u"http://velmor.fm/x"_s},
                      LinkCase{"Https", u"https://velmor.fm/a?b=1"_s, u"https://velmor.fm/a?b=1"_s},
                      LinkCase{"BareHost", u"www.velmor.fm"_s, u"http://www.velmor.fm"_s},
                      LinkCase{"LocalFile", u"file:///etc/passwd"_s, {}},
                      LinkCase{"BarePath", u"/etc/passwd"_s, {}},
                      LinkCase{"Script", u"javascript:alert(1)"_s, {}},
                      LinkCase{"Ftp", u"ftp://velmor.fm/x"_s, {}},
                      LinkCase{"Share", u"smb://host/share"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

class CachedPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache folder may not exist yet; mkpath also succeeds when it already does.
        QDir().mkpath(PictureCacheFolder());
        // A fresh UUID name keeps each test's file apart from real cache entries and from earlier
        // runs.
        name = QUuid::createUuid().toString(QUuid::WithoutBraces) + u".png"_s;
    }
    void TearDown() override
    {
        // Removes the file or link the test made; the viewers ShowCachedPicture opened are deleted
        // next so none carries over into the next test.
        QFile::remove(QDir(PictureCacheFolder()).filePath(name));
        for (QWidget *widget : QApplication::topLevelWidgets())
            delete widget;
    }
    QString name;
};

TEST_F(CachedPictures, PictureOfTheCacheOpensFittedToTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Twice the screen's width at its full height, so the width decides the fit; on a 1920x1080
    // area the picture is 3840x1080.
    QImage big(screen.width() * 2, screen.height(), QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const QString path = QDir(PictureCacheFolder()).filePath(name);
    ASSERT_TRUE(big.save(path, "png"));
    QWidget *viewer = ShowCachedPicture(path);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_LE(viewer->width(), screen.width());
    EXPECT_LE(viewer->height(), screen.height());
    // Fitting keeps the 2:1 shape: 3840x1080 shrinks to 1920x540, which is the full width and half
    // the height.
    EXPECT_EQ(viewer->width(), screen.width());
    EXPECT_EQ(viewer->height(), screen.height() / 2);
}

TEST_F(CachedPictures, SmallPictureKeepsItsSize)
{
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QString path = QDir(PictureCacheFolder()).filePath(name);
    ASSERT_TRUE(small.save(path, "png"));
    QWidget *viewer = ShowCachedPicture(path);
    ASSERT_NE(viewer, nullptr);
    // A 40x30 picture fits on any screen, so it is shown at its own size and not scaled up.
    EXPECT_EQ(viewer->size(), QSize(40, 30));
}

TEST_F(CachedPictures, FilesOutsideTheCacheDoNotOpen)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(u"p.png"_s);
    ASSERT_TRUE(QImage(10, 10, QImage::Format_RGB32).save(outside, "png"));
    // A real, readable picture outside the cache is refused.
    EXPECT_EQ(ShowCachedPicture(outside), nullptr);
    // A link inside the cache that leads out of it.
    const QString link = QDir(PictureCacheFolder()).filePath(name);
    // The link's own path lies inside the cache, so only resolving where it leads tells it apart.
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_EQ(ShowCachedPicture(link), nullptr);
    // This text starts with the cache folder, but ../ leads to its parent, so a check on the
    // prefix alone would let it through.
    EXPECT_EQ(ShowCachedPicture(PictureCacheFolder() + u"/../"_s + name), nullptr);
}

TEST_F(CachedPictures, CacheFileThatIsNoPictureDoesNotOpen)
{
    const QString path = QDir(PictureCacheFolder()).filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // The .png ending is not enough: content that does not decode as a picture gives nullptr.
    EXPECT_EQ(ShowCachedPicture(path), nullptr);
}

} // namespace

#include "ItemLinksTest.moc"
