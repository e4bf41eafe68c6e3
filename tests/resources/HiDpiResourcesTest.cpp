// Pictures for 2x screens: every picture resource has a "@2x" twin of exactly twice its
// size (and as many frames), and on a dense screen the picture routines load the twin yet
// lay out in 1x units. The DenseScreen cases run in their own ctest entry with
// QT_SCALE_FACTOR=2 and skip elsewhere.

#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uKwoPublicWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Checks the @2x picture twins in two ways. A scan of :/res/ pairs each plain picture with its
// name plus "@2x" and compares their size and frame count through QImageReader. Loads of single
// named resources through ScreenResName and LoadResImage check which file a TImage receives and
// what size it reports. factsOf and pictureNames share kRoot as the prefix of every path. Cases
// that need a particular device pixel ratio read it from qGuiApp and skip otherwise, so each run
// exercises only the plain-screen group or the dense-screen group.
const QString kRoot = QStringLiteral(":/res/");

struct PictureFacts
{
    QSize size;
    int frames = 0;
};

// Only the first image is read for the size. A picture that fails to decode reports zero frames,
// and a reader that cannot count frames still gives one, so a missing twin shows both an empty
// size and a frame mismatch.
PictureFacts factsOf(const QString &name)
{
    QImageReader reader(kRoot + name);
    const QImage first = reader.read();
    return {first.size(), first.isNull() ? 0 : std::max(1, reader.imageCount())};
}

QStringList pictureNames()
{
    QStringList names;
    const QStringList entries = QDir(kRoot).entryList(QDir::Files);
    for (const QString &name : entries) {
        // Names ending in @2x are skipped so each twin is checked from its plain name. Entries
        // whose format QImageReader cannot recognise from their content are skipped too, which
        // keeps sounds and tables out of the list.
        if (!name.endsWith(QStringLiteral("@2x")) && !QImageReader(kRoot + name).format().isEmpty())
            names.push_back(name);
    }
    return names;
}

TEST(DoublePictures, EveryPictureHasItsTwinAtTwiceTheSize)
{
    const QStringList names = pictureNames();
    // Buttons, windows, emoticons and the tray icons: hundreds of pictures, never none.
    ASSERT_GT(names.size(), 300);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const PictureFacts single = factsOf(name);
        const PictureFacts twin = factsOf(name + QStringLiteral("@2x"));
        ASSERT_FALSE(single.size.isEmpty());
        // Both dimensions must double: an 18×17 picture needs a 36×34 twin.
        EXPECT_EQ(twin.size, single.size * 2);
        EXPECT_EQ(twin.frames, single.frames);
    }
}

TEST(DoublePictures, SoundsAndTablesHaveNoTwin)
{
    for (const char *name : {"msghint", "city_tb"}) {
        EXPECT_FALSE(ResourcePath(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_TRUE(ResourcePath(QString::fromLatin1(name) + QStringLiteral("@2x")).isEmpty()) << name;
    }
}

TEST(DoublePictures, OnAPlainScreenThePlainPictureLoads)
{
    if (qGuiApp->devicePixelRatio() > 1.0)
        GTEST_SKIP() << "runs on a 1x screen";
    EXPECT_EQ(ScreenResName(QStringLiteral("bt_top6_1")), QStringLiteral("bt_top6_1"));
    TImage image;
    image.setAutoSize(true);
    ASSERT_EQ(LoadResImage(image, QStringLiteral("bt_top6_1")), 0);
    EXPECT_EQ(image.picture().size(), QSize(18, 17));
    EXPECT_EQ(image.picture().devicePixelRatio(), 1.0);
}

class DenseScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qGuiApp->devicePixelRatio() < 2.0)
            GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    }
};

TEST_F(DenseScreen, ButtonsLoadTheTwinAndKeepTheirSize)
{
    EXPECT_EQ(ScreenResName(QStringLiteral("BT_TOP6_1")), QStringLiteral("BT_TOP6_1@2x"));
    TImage image;
    image.setAutoSize(true);
    ASSERT_EQ(LoadResImage(image, QStringLiteral("bt_top6_1")), 0);
    EXPECT_EQ(image.picture().size(), QSize(36, 34));
    EXPECT_EQ(image.picture().devicePixelRatio(), 2.0);
    // The layout size is expected to be the pixel size over the ratio: 36×34 / 2 = 18×17, which
    // the auto-sized widget also takes.
    EXPECT_EQ(image.pictureSize(), QSize(18, 17));
    EXPECT_EQ(image.size(), QSize(18, 17));
}

TEST_F(DenseScreen, AnimationsPaintTheirFramesAtTheirSize)
{
    TImage image;
    image.setAutoSize(true);
    ASSERT_EQ(LoadResImage(image, QStringLiteral("dh")), 0);
    ASSERT_TRUE(image.isAnimated());
    // Compares the device-independent size, because the pixel size of the loaded animation on this
    // screen is twice 64×22.
    EXPECT_EQ(image.picture().deviceIndependentSize().toSize(), QSize(64, 22));
    EXPECT_EQ(image.size(), QSize(64, 22));
}

TEST_F(DenseScreen, WindowShapesKeepTheWindowSize)
{
    TImage back;
    ASSERT_EQ(LoadResImage(back, QStringLiteral("bg_main")), 0);
    // The twin is 540×1172 pixels, yet the mask built from it must cover only the 270×586 window,
    // so the bitmap's ratio has to be honoured when it becomes a region.
    ASSERT_EQ(back.picture().size(), QSize(540, 1172));
    QWidget window;
    window.resize(back.pictureSize());
    SetWindowShapeFromBitmap(&window, back.picture());
    EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 270, 586));
}

} // namespace
