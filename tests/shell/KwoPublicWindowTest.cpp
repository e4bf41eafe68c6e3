// Window routines: the shape region of a bitmap (checked against the column-run rule it
// was designed by), the screen rectangle of a nested control, and the window's mask.

#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uKwoPublicWindow.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// The designed rule, literally: per column, each run of non-transparent pixels is a
// one-pixel-wide rectangle; the region is their union.
QRegion columnRunRegion(const QImage &source)
{
    // Converting to ARGB32 lets pixel() give comparable 32-bit values for any source format. The
    // colour of the top-left pixel then marks transparency for the whole image.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, 0);
    QRegion region;
    for (int x = 0; x < image.width(); ++x) {
        int y = 0;
        while (y < image.height()) {
            // Each pass of the outer loop skips a transparent stretch and then takes the opaque
            // stretch after it. When a column ends in transparency, the second loop adds nothing,
            // and the y > y0 check keeps out empty rectangles. For example, a column T,O,O,T,O
            // gives rectangles at y 1 with height 2 and at y 4 with height 1.
            while (y < image.height() && image.pixel(x, y) == transparent)
                ++y;
            const int y0 = y;
            while (y < image.height() && image.pixel(x, y) != transparent)
                ++y;
            if (y > y0)
                region += QRect(x, y0, 1, y - y0);
        }
    }
    return region;
}

// The symmetric difference is empty only when both regions cover the same pixels. So regions built
// from differently split rectangles still compare equal.
bool samePixels(const QRegion &a, const QRegion &b) { return (a ^ b).isEmpty(); }

TEST(RegionFromBitmap, EqualsTheColumnRunRegionOnScatteredPixels)
{
    // The magenta background holds 500 seeded dark-green pixels, which gives columns with many
    // short runs. Seed 7 makes the same picture on every run.
    QImage image(41, 29, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QRandomGenerator random(7);
    for (int i = 0; i < 500; ++i)
        image.setPixelColor(int(random.bounded(41)), int(random.bounded(29)), QColor(Qt::darkGreen));
    // A random pixel may have landed on (0,0), which would make dark green the transparent colour.
    // Forcing that pixel back to magenta keeps magenta as the transparent colour.
    image.setPixelColor(0, 0, Qt::magenta);
    const QRegion region = RegionFromBitmap(image);
    EXPECT_TRUE(samePixels(region, columnRunRegion(image)));
    EXPECT_FALSE(region.isEmpty());
}

TEST(RegionFromBitmap, TheTopLeftColourIsTheTransparentOne)
{
    // RGB32 has no alpha, so transparency can come only from the colour rule. Black at (0,0) makes
    // black transparent, so both black pixels fall outside the region and the white ones inside
    // it.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, Qt::black);
    image.setPixelColor(9, 9, Qt::black);
    const QRegion region = RegionFromBitmap(image);
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(9, 9)));
    EXPECT_TRUE(region.contains(QPoint(5, 5)));
    EXPECT_TRUE(samePixels(region, columnRunRegion(image)));
}

TEST(RegionFromBitmap, EqualsTheColumnRunRegionOnEveryWindowBackground)
{
    // Each shipped window background must match the column-run rule. SCOPED_TRACE names the
    // background in any failure.
    for (const char *name : {"bg_home", "bg_main", "bg_sendblog", "bg_channelinfo"}) {
        SCOPED_TRACE(name);
        QByteArray data;
        ASSERT_TRUE(LoadResStream(QString::fromLatin1(name), data));
        const QImage image = LoadGraphicFromData(data).image;
        EXPECT_TRUE(samePixels(RegionFromBitmap(image), columnRunRegion(image)));
    }
}

TEST(RegionFromBitmap, AnEmptyOrFullyTransparentBitmapHasNoRegion)
{
    // A null image has no pixels and a fully transparent one has only the top-left colour, so both
    // must give an empty region.
    EXPECT_TRUE(RegionFromBitmap(QImage()).isEmpty());
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(RegionFromBitmap(clear).isEmpty());
}

TEST(SetWindowShapeFromBitmap, GivesTheWindowThatRegion)
{
    QWidget window;
    QByteArray data;
    ASSERT_TRUE(LoadResStream(QStringLiteral("bg_home"), data));
    const QImage image = LoadGraphicFromData(data).image;
    // The window is sized to the bitmap before shaping. Its mask must then equal the separately
    // computed region and leave out the top-left corner.
    window.resize(image.size());
    SetWindowShapeFromBitmap(&window, image);
    EXPECT_TRUE(samePixels(window.mask(), RegionFromBitmap(image)));
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
}

TEST(ControlScreenRect, AddsThePlacesOfEveryParentUpToTheWindow)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 50, 300, 200);
    QWidget panel(&window);
    panel.setGeometry(10, 20, 150, 150);
    QWidget button(&panel);
    button.setGeometry(5, 7, 18, 17);
    // The offsets add up: window (100,50) plus panel (10,20) plus button (5,7) gives (115,77),
    // with the button's own 18x17 size. A top-level window gives its own geometry, and null gives
    // an empty QRect.
    EXPECT_EQ(ControlScreenRect(&button), QRect(115, 77, 18, 17));
    EXPECT_EQ(ControlScreenRect(&window), QRect(100, 50, 300, 200));
    EXPECT_EQ(ControlScreenRect(nullptr), QRect());
}

TEST(DragWindow, WithoutASystemMoveTheWindowFollowsTheMouseUntilRelease)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 50, 50);
    window.show();
    // The drag starts from wherever the real cursor is. The cursor-to-corner offset, start minus
    // (100,100), must stay fixed while the window moves.
    const QPoint start = QCursor::pos();
    DragWindow(&window);
    const QPoint offset = start - QPoint(100, 100);
    // The cursor moves by (30,12) with the left button held. Keeping the offset means the window
    // also moves by (30,12), to (130,112), whatever start is.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(start + QPoint(30, 12)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.pos(), start + QPoint(30, 12) - offset);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(start + QPoint(30, 12)), Qt::LeftButton,
                        {}, {});
    QCoreApplication::sendEvent(&window, &release);
    // Processing deferred deletions first removes anything the release scheduled with deleteLater
    // before the later move is sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMouseEvent later(QEvent::MouseMove, QPointF(1, 1), QPointF(start + QPoint(90, 90)), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(&window, &later);
    EXPECT_EQ(window.pos(), start + QPoint(30, 12) - offset) << "the drag must end with the release";
}

// Counts paintEvent calls so that the callback can record how many paints had happened when it
// ran.
class PaintCounter : public QWidget
{
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++Paints; }
};

TEST(AfterFirstPaint, RunsOnceAfterTheWindowIsFirstPainted)
{
    PaintCounter window;
    window.resize(60, 40);
    int runs = 0;
    int paintsWhenRun = 0;
    AfterFirstPaint(&window, [&] {
        ++runs;
        paintsWhenRun = window.Paints;
    });
    // One loop turn before showing proves the callback waits for painting, not just for the event
    // loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "a turn of the event loop alone is too early";

    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return runs > 0; }));
    EXPECT_GE(paintsWhenRun, 1);
    // A forced second paint and a wait past kFirstPaintLatestMs plus 200 ms check that neither a
    // later paint nor the time bound runs the callback again.
    window.repaint();
    QTest::qWait(kFirstPaintLatestMs + 200);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, AnUnpaintedWindowRunsItAfterTheBoundAndADestroyedOneNever)
{
    // hidden is never shown, so its callback can come only from the time bound. destroyed is
    // deleted before any paint or bound.
    QWidget hidden;
    auto *destroyed = new QWidget;
    bool hiddenRan = false;
    bool destroyedRan = false;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAfterMs = 0;
    AfterFirstPaint(&hidden, [&] {
        hiddenRan = true;
        ranAfterMs = clock.elapsed();
    });
    AfterFirstPaint(destroyed, [&] { destroyedRan = true; });
    delete destroyed;

    // Waiting up to three times the bound leaves room for a slow event loop.
    ASSERT_TRUE(test::waitUntil([&] { return hiddenRan; }, kFirstPaintLatestMs * 3));
    EXPECT_GE(ranAfterMs, kFirstPaintLatestMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(destroyedRan);
}

} // namespace
