// Picture routines on the plain image control: kind detection, decoding and its pixel limit,
// the fit into a box, high-quality shrinking, resource pictures, canvas drawing and saving.

#include "HostilePictures.h"
#include "TestEnv.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uResPicturePreload.h"

#include <QBuffer>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Encodes the image into memory in the named Qt format, giving the bytes as they would sit in a
// file.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A solid picture of the given size, 32-bit with alpha.
QImage filled(int w, int h, const QColor &c = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// The leading bytes of a stream and the kind they should be detected as.
struct KindCase
{
    QByteArray head;
    int kind;
};

void PrintTo(const KindCase &c, std::ostream *out)
{
    *out << "head " << c.head.left(4).toHex(' ').toStdString() << " is kind " << c.kind;
}

class DetectKind : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(DetectKind, ReadsTheFirstTwoBytesAndRewinds)
{
    QByteArray data = GetParam().head + QByteArray("rest of the data");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Leaves the stream at offset 5 to show that detection reads from the start whatever the
    // position, then rewinds to 0.
    buffer.seek(5);
    EXPECT_EQ(DetectImageType(buffer), GetParam().kind);
    EXPECT_EQ(buffer.pos(), 0);
}

// Only the two leading bytes decide the kind, and the same bytes in reverse order are no picture.
INSTANTIATE_TEST_SUITE_P(Kinds, DetectKind,
                         ::testing::Values(KindCase{QByteArray("BM"), ikBitmap},
                                           KindCase{QByteArray("\xFF\xD8", 2), ikJpeg},
                                           KindCase{QByteArray("GI"), ikGif},
                                           KindCase{QByteArray("\x89P", 2), ikPng},
                                           KindCase{QByteArray("MB"), ikNone},
                                           KindCase{QByteArray("\xD8\xFF", 2), ikNone}));

TEST(DetectImageType, EmptyOrClosedStreamsAreNoPicture)
{
    // Fewer than two bytes, or a buffer that was never opened, give ikNone.
    EXPECT_EQ(DetectImageType(QByteArray()), ikNone);
    EXPECT_EQ(DetectImageType(QByteArray("B")), ikNone);
    QBuffer closed;
    EXPECT_EQ(DetectImageType(closed), ikNone);
}

TEST(LoadGraphic, DecodesEachKindAndKeepsItsBytes)
{
    const struct { const char *format; int kind; } formats[] = {
        {"bmp", ikBitmap}, {"jpeg", ikJpeg}, {"png", ikPng}, {"gif", ikGif}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        // GIF data comes from the animated "loading" resource, because Qt's standard plugins read
        // GIF but do not write it. For the same reason the GIF's size is not checked.
        const QByteArray data = f.kind == ikGif ? [] {
            QByteArray gif;
            LoadResStream(QStringLiteral("loading"), gif);
            return gif;
        }() : encoded(filled(33, 17), f.format);
        const TGraphic graphic = LoadGraphicFromData(data);
        ASSERT_FALSE(graphic.isNull());
        EXPECT_EQ(graphic.kind, f.kind);
        // The graphic keeps the exact input bytes alongside the decoded image, and only GIF counts
        // as animated.
        EXPECT_EQ(graphic.data, data);
        EXPECT_EQ(graphic.animated, f.kind == ikGif);
        if (f.kind != ikGif) {
            EXPECT_EQ(graphic.size(), QSize(33, 17));
        }
    }
}

struct DeclaredSizeCase
{
    const char *name;
    // Builds a small file in one format whose header declares the given width and height.
    QByteArray (*declaring)(int width, int height);
};

void PrintTo(const DeclaredSizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PixelLimit : public ::testing::TestWithParam<DeclaredSizeCase>
{
};

TEST_P(PixelLimit, HugeDeclaredSizeIsRefusedBeforeDecoding)
{
    // 30000 × 30000 is 900 million pixels declared in under 4 KB, so the expected refusal comes
    // from the declared size alone.
    const QByteArray huge = GetParam().declaring(30000, 30000);
    ASSERT_FALSE(huge.isEmpty());
    ASSERT_LT(huge.size(), 4096) << "a few hundred bytes";
    EXPECT_TRUE(LoadGraphicFromData(huge).isNull());
}

// The files the table makes are sound apart from their size: the same file declaring its
// true size decodes, and only the limit refuses it.
TEST_P(PixelLimit, PictureAtTheLimitStillDecodes)
{
    const QByteArray small = GetParam().declaring(2, 2);
    // The second argument is a pixel limit. 2 × 2 = 4 pixels passes at limit 4 and fails at 3, so
    // the limit is inclusive.
    const TGraphic graphic = DecodeGraphic(small, 4);
    ASSERT_FALSE(graphic.isNull());
    EXPECT_EQ(graphic.size(), QSize(2, 2));
    EXPECT_TRUE(DecodeGraphic(small, 3).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PixelLimit,
    ::testing::Values(DeclaredSizeCase{"Png", [](int w, int h) { return test::pngDeclaring(w, h); }},
                      DeclaredSizeCase{"GifScreen", [](int w, int h) { return test::gifDeclaring(w, h); }},
                      DeclaredSizeCase{"Bmp", [](int w, int h) { return test::bmpDeclaring(w, h); }},
                      DeclaredSizeCase{"Jpeg", [](int w, int h) { return test::jpegDeclaring(w, h); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PixelLimit, CountsInSixtyFourBits)
{
    // 65536 × 65536 is 2^32, which wraps to 0 in 32 bits but exceeds the limit when counted in 64
    // bits. A zero side is refused as well.
    EXPECT_FALSE(PictureSizeAllowed(QSize(65536, 65536), 25'000'000));
    EXPECT_FALSE(PictureSizeAllowed(QSize(0, 5), 25'000'000));
    EXPECT_TRUE(PictureSizeAllowed(QSize(5000, 5000), 25'000'000));
}

TEST(LoadGraphic, BrokenDataIsNoPicture)
{
    // A PNG-like head followed by invalid data, and plain text, both decode to nothing.
    EXPECT_TRUE(LoadGraphicFromData(QByteArray("\x89PNG but not really", 19)).isNull());
    EXPECT_TRUE(LoadGraphicFromData(QByteArray("plain text")).isNull());
    TImage image;
    image.setPicture(filled(5, 5));
    QByteArray text("not a picture");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    // A failed load returns -1 and leaves the control's current 5 × 5 picture in place.
    EXPECT_EQ(LoadImageFromStream(image, buffer), -1);
    EXPECT_EQ(image.pictureSize(), QSize(5, 5));
}

// FitPictureInBox: picture w x h into box W x H -> control size and downward move.
struct FitCase
{
    // The picture size, the box size, the expected control size and the expected downward move.
    int w, h, boxW, boxH;
    QSize size;
    int down;
};

std::ostream &operator<<(std::ostream &out, const FitCase &c)
{
    return out << c.w << 'x' << c.h << " in " << c.boxW << 'x' << c.boxH;
}

class FitPicture : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitPicture, KeepsProportionsNeverEnlargesAndCentresVertically)
{
    const FitCase c = GetParam();
    QWidget parent;
    TImage image(&parent);
    // Starting at (7, 30) shows that the fit moves the control only downward, by half the unused
    // box height. The fit also turns stretching on and centring off.
    image.move(7, 30);
    image.setCenter(true);
    image.setPicture(filled(c.w, c.h));
    ASSERT_TRUE(FitPictureInBox(image, c.boxW, c.boxH));
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.pos(), QPoint(7, 30 + c.down));
    EXPECT_TRUE(image.Stretch());
    EXPECT_FALSE(image.Center());
}

// Worked rows: 300 × 50 in 120 × 120 scales by 0.4 to 120 × 20 and moves down (120 - 20) / 2 = 50.
// 150 × 90 in 120 × 100 scales by 0.8 to 120 × 72 and moves down (100 - 72) / 2 = 14. 240 × 45
// scales by 0.5 to a height of 22.5, rounded to 22, and moves down (120 - 22) / 2 = 49.
INSTANTIATE_TEST_SUITE_P(
    Table, FitPicture,
    ::testing::Values(FitCase{300, 50, 120, 120, {120, 20}, 50},   // wide: limited by width
                      FitCase{60, 40, 120, 120, {60, 40}, 40},     // small: kept
                      FitCase{100, 300, 120, 120, {40, 120}, 0},   // tall: limited by height
                      FitCase{240, 120, 120, 120, {120, 60}, 30},  // both larger, width limits
                      FitCase{130, 400, 120, 100, {32, 100}, 0},   // both larger, height limits; 32.5 rounds to even
                      FitCase{150, 90, 120, 100, {120, 72}, 14},   // only width larger
                      FitCase{120, 120, 120, 120, {120, 120}, 0},  // exactly the box
                      FitCase{240, 45, 120, 120, {120, 22}, 49})); // 22.5 rounds half to even

TEST(FitPicture, AnEmptyBoxIsAFailure)
{
    TImage image;
    image.setPicture(filled(10, 10));
    // A zero or negative box side is refused.
    EXPECT_FALSE(FitPictureInBox(image, 0, 120));
    EXPECT_FALSE(FitPictureInBox(image, 120, -1));
}

TEST(ShrinkPicture, ScalesToTheClientSizeWithoutTemporaryFiles)
{
    QTemporaryDir temp;
    TImage image;
    image.resize(20, 10);
    QImage picture(100, 50, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    image.setPicture(picture);
    // The picture shrinks in memory to the control's 20 × 10 client size, and the folder passed in
    // must stay empty. A control with no picture stays without one.
    ShrinkPictureToClient(image, temp.path());
    EXPECT_EQ(image.pictureSize(), QSize(20, 10));
    EXPECT_EQ(image.picture().pixelColor(10, 5), QColor(Qt::blue));
    EXPECT_TRUE(QDir(temp.path()).isEmpty());

    TImage empty;
    empty.resize(20, 10);
    ShrinkPictureToClient(empty);
    EXPECT_FALSE(empty.hasPicture());
}

TEST(ResourcePictures, LoadByNameOrLeaveThePictureUnchanged)
{
    TImage image;
    image.setAutoSize(true);
    // 0 means loaded. With auto-size on, the control takes the picture's 12 × 12 size and
    // remembers the resource name.
    ASSERT_EQ(LoadResImage(image, QStringLiteral("CLOSE_2")), 0);
    EXPECT_EQ(image.size(), QSize(12, 12));
    EXPECT_EQ(image.ResName(), QStringLiteral("CLOSE_2"));
    const QImage shown = image.picture();
    // Unknown names, and a resource holding data of another kind, each return -1 and keep the
    // picture already shown.
    EXPECT_EQ(LoadResImage(image, QStringLiteral("no_such_picture")), -1);
    EXPECT_EQ(LoadResImage(image, QStringLiteral("x")), -1);
    EXPECT_EQ(LoadResImage(image, QStringLiteral("city_tb")), -1); // data of another kind
    EXPECT_EQ(image.picture(), shown);
    // An animated resource is accepted and the control treats it as an animation.
    EXPECT_TRUE(image.showResPicture(QStringLiteral("loading")));
    EXPECT_TRUE(image.isAnimated());
}

TEST(ResourcePictures, PreloadedOnesAreTheDecodedPicturesHandedOutOnce)
{
    const QString name = QStringLiteral("bg_home");
    QByteArray bytes;
    ASSERT_TRUE(LoadResStream(name, bytes));
    // The list includes a duplicate, a missing name and a resource that is not a picture,
    // alongside pictures that load.
    auto preload = std::make_unique<TResPicturePreload>(QStringList{
        name, QStringLiteral("close_2"), QStringLiteral("no_such_picture"), QStringLiteral("city_tb"), name});
    TImage image;
    // LoadResImage takes bg_home from the preload, and the picture matches a fresh decode of the
    // resource bytes.
    ASSERT_EQ(LoadResImage(image, name), 0);
    EXPECT_EQ(image.picture(), LoadGraphicFromData(bytes).image);
    EXPECT_EQ(image.ResName(), name);
    // Take hands each picture out only once: it gives nothing after LoadResImage has taken one,
    // and nothing for names never listed.
    EXPECT_FALSE(TResPicturePreload::Take(name));                    // handed out once
    EXPECT_FALSE(TResPicturePreload::Take(QStringLiteral("min_1")));  // never given
    // A missing or undecodable resource fails as it does without a preload.
    const QImage shown = image.picture();
    EXPECT_EQ(LoadResImage(image, QStringLiteral("no_such_picture")), -1);
    EXPECT_EQ(LoadResImage(image, QStringLiteral("city_tb")), -1);
    EXPECT_EQ(image.picture(), shown);
    // After the preload is destroyed it no longer holds close_2, yet loading close_2 by name still
    // succeeds.
    preload.reset();  // with the one never taken
    EXPECT_FALSE(TResPicturePreload::Take(QStringLiteral("close_2")));
    EXPECT_EQ(LoadResImage(image, QStringLiteral("close_2")), 0);
}

TEST(ResourcePictures, AnimationPlaysOnlyWhileSeen)
{
    QWidget window;
    window.resize(100, 100);
    auto *image = new TImage(&window);
    ASSERT_TRUE(image->showResPicture(QStringLiteral("loading")));
    ASSERT_TRUE(image->isAnimated());
    // The animation plays only while the control is actually visible. Hiding the control or its
    // window stops it, and showing it resumes playback.
    EXPECT_FALSE(image->isPlaying()) << "its window is not shown yet";
    window.show();
    EXPECT_TRUE(image->isPlaying());
    image->hide();
    EXPECT_FALSE(image->isPlaying());
    image->show();
    EXPECT_TRUE(image->isPlaying());
    window.hide();
    EXPECT_FALSE(image->isPlaying());
}

TEST(Canvas, DrawsResourcesAndFillsRectanglesWithoutTheRightAndBottomEdges)
{
    TImage image;
    image.resize(60, 40);
    // The arguments are left, top, right and bottom, with right and bottom excluded. x 10 to 19
    // and y 5 to 7 are filled, while column 20 and row 8 stay transparent.
    FillImageRect(image, QColor(246, 246, 246), 10, 5, 20, 8);
    const QImage &canvas = image.canvas();
    EXPECT_EQ(canvas.size(), QSize(60, 40));
    EXPECT_EQ(canvas.pixelColor(10, 5), QColor(246, 246, 246));
    EXPECT_EQ(canvas.pixelColor(19, 7), QColor(246, 246, 246));
    EXPECT_EQ(canvas.pixelColor(20, 7).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(19, 8).alpha(), 0);

    DrawResImage(image, QPoint(30, 10), QStringLiteral("bt_msgnew"));
    QByteArray data;
    LoadResStream(QStringLiteral("bt_msgnew"), data);
    // The canvas is compared by raw premultiplied pixel values, so the reference picture is
    // converted to that format. Drawn at (30, 10), canvas pixel (35, 15) is the picture's (5, 5),
    // and column 29 to its left stays transparent.
    const QImage dot = LoadGraphicFromData(data).image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.canvas().pixel(35, 15), dot.pixel(5, 5));
    EXPECT_EQ(image.canvas().pixelColor(29, 15).alpha(), 0);
}

TEST(SaveGraphic, WritesTheBytesOnceAndCreatesTheFolder)
{
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("cache/deeper"));
    const TGraphic graphic = LoadGraphicFromData(encoded(filled(8, 8), "png"));
    // 0 means saved. Missing folders are created, and the file holds the graphic's own bytes.
    ASSERT_EQ(SaveGraphicToFile(graphic, folder, QStringLiteral("ab12.png")), 0);
    QFile saved(folder + QStringLiteral("/ab12.png"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), graphic.data);
    saved.close();

    const TGraphic other = LoadGraphicFromData(encoded(filled(4, 4, Qt::green), "png"));
    // A second save under an existing name still reports 0 but keeps the first file's bytes.
    EXPECT_EQ(SaveGraphicToFile(other, folder, QStringLiteral("ab12.png")), 0);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), graphic.data) << "an existing cache file must be kept";
}

TEST(SaveGraphic, AFolderThatCannotBeMadeIsAFailure)
{
    QTemporaryDir temp;
    QFile blocker(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const TGraphic graphic = LoadGraphicFromData(encoded(filled(8, 8), "png"));
    // A path through an existing file cannot become a folder, so the save reports -1.
    EXPECT_EQ(SaveGraphicToFile(graphic, blocker.fileName() + QStringLiteral("/sub"), QStringLiteral("a.png")), -1);
}

TEST(ImageControl, ClickFiresOnlyForAPressAndReleaseInside)
{
    TImage image;
    image.resize(20, 20);
    int clicks = 0, ups = 0;
    image.OnClick = [&](TImage *) { ++clicks; };
    image.OnMouseUp = [&](TImage *, QMouseEvent *) { ++ups; };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent inside(QEvent::MouseButtonRelease, QPointF(6, 6), QPointF(6, 6), Qt::LeftButton, {}, {});
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(40, 6), QPointF(40, 6), Qt::LeftButton, {}, {});
    // The first pair is a press and release inside, giving one click; the second pair releases
    // outside at x 40, giving no click. OnMouseUp fires for both releases.
    QCoreApplication::sendEvent(&image, &press);
    QCoreApplication::sendEvent(&image, &inside);
    QCoreApplication::sendEvent(&image, &press);
    QCoreApplication::sendEvent(&image, &outside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ups, 2);
}

} // namespace
