/*
 * Checks the boot switchboard TfrmBoot: its cache sweep, which deletes files by modification age,
 * and how orders move between the home, main, mini and programme windows. ClearCache is driven
 * directly with files stamped to chosen ages in temporary folders. The Orders fixture builds a
 * TfrmBoot whose factories return plain TfrmKwoBase windows of fixed sizes, and points its cache
 * folder at a private temporary folder. Tests call FormCreate first, then send orders through the
 * home window, a view or DoOrder. They check visibility, the current-view tag, screen positions
 * and the programme window's slide direction.
 */
#include "uBootFrm.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace velmor;

namespace {

// One sweep case: a path relative to the cache folder, how many seconds ago the file was modified,
// and whether the sweep must leave it.
struct AgeCase
{
    const char *file;
    qint64 ageSeconds;
    bool kept;
};

void PrintTo(const AgeCase &c, std::ostream *out)
{
    *out << c.file << " aged " << c.ageSeconds << " s " << (c.kept ? "kept" : "deleted");
}

class ClearCacheAges : public ::testing::TestWithParam<AgeCase>
{
};

TEST_P(ClearCacheAges, DeletesFilesThreeWholeDaysOldOrOlderAtAnyDepth)
{
    QTemporaryDir cache;
    const QString path = cache.filePath(QString::fromLatin1(GetParam().file));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush(); // a later flush would stamp the file with the present time again
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-GetParam().ageSeconds),
                                 QFileDevice::FileModificationTime));
    file.close();

    // The sweep runs with kCacheDays as its bound. A file set to exactly three days old just
    // before the call is deleted, so the bound is inclusive.
    TfrmBoot::ClearCache(cache.path() + u"/"_qs, TfrmBoot::kCacheDays);
    EXPECT_EQ(QFile::exists(path), GetParam().kept);
    EXPECT_TRUE(QDir(QFileInfo(path).path()).exists()); // folders are never removed
}

// 86400 seconds.
constexpr qint64 kDay = 24 * 3600;
// The cases straddle the bound. A file aged 255600 s (2 days 23 h) is kept and one aged 259200 s
// goes. A nested file just over three days old goes, and a one-minute-old file in a subfolder
// stays.
INSTANTIATE_TEST_SUITE_P(Ages, ClearCacheAges,
                         ::testing::Values(AgeCase{"a.png", 2 * kDay + 23 * 3600, true},
                                           AgeCase{"b.png", 3 * kDay, false},
                                           AgeCase{"sub/deeper/c.gif", 3 * kDay + 60, false},
                                           AgeCase{"sub/d", 60, true}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(ClearCache, AMissingFolderIsNoError)
{
    // A folder that does not exist must just return; reaching the end of the test is the whole
    // check.
    TfrmBoot::ClearCache(u"/nonexistent/velmor/cache/"_qs, 3);
}

// Windows for the switchboard: plain base windows of the designed sizes.
TfrmKwoBase *newWindow(QSize size)
{
    auto *window = new TfrmKwoBase;
    window->resize(size);
    return window;
}

class Orders : public ::testing::Test
{
protected:
    QTemporaryDir cache;
    // The factories make home 302x205, main 270x586, mini 270x91 and programmes 270x525. The
    // placement tests depend on the 270 widths.
    TfrmBoot boot{TBootWindowFactories{
        .NewHome = [] { return newWindow({302, 205}); },
        .NewMain = [] { return newWindow({270, 586}); },
        .NewMini = [] { return newWindow({270, 91}); },
        .NewPrograms = [] { return newWindow({270, 525}); },
    }};

    // Each test clears a cache of its own: the program's folder is shared by the tests that
    // run beside this one.
    Orders() { boot.CacheFolder = cache.path() + u"/"_qs; }

    // FormCreate must come first so that Home() exists. The otOpenMainWindows order from the home
    // window then creates Main and Mini.
    void openMainWindows()
    {
        boot.FormCreate();
        boot.Home()->OnOrder(TOrderInfo{otOpenMainWindows, {}});
    }
};

TEST_F(Orders, LoginOpensTheMainWindowAsCurrentViewWithTheMiniWindowHidden)
{
    openMainWindows();
    ASSERT_TRUE(boot.Main() && boot.Mini());
    EXPECT_TRUE(boot.Main()->isVisible());
    EXPECT_FALSE(boot.Mini()->isVisible());
    EXPECT_EQ(boot.Main()->Tag(), kCurrentViewTag);
    EXPECT_EQ(boot.Mini()->Tag(), 0);
}

TEST_F(Orders, FullToMiniToFullKeepsTheScreenPosition)
{
    openMainWindows();
    boot.Main()->move(140, 90);
    boot.Main()->OnOrder(TOrderInfo{otToMini, {}});
    boot.Main()->hide(); // the main window hides itself after the order
    // Going to mini puts the mini window at the main window's spot and marks it as the current
    // view.
    EXPECT_EQ(boot.Mini()->pos(), QPoint(140, 90));
    EXPECT_EQ(boot.Mini()->Tag(), kCurrentViewTag);

    boot.Mini()->move(300, 120);
    // The order to go back to full carries "0" as its argument. The main window's size is polled
    // because the test allows it to reach 270x586 later.
    boot.Mini()->OnOrder(TOrderInfo{otToFull, u"0"_qs});
    EXPECT_EQ(boot.Main()->Tag(), kCurrentViewTag);
    EXPECT_EQ(boot.Mini()->Tag(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return boot.Main()->size() == QSize(270, 586); }));
    EXPECT_EQ(boot.Main()->pos(), QPoint(300, 120));
}

// Clearing the cache waits until the home window is shown and the event loop turns.
TEST_F(Orders, OldCacheFilesGoOnceTheHomeWindowIsShown)
{
    // The file is stamped four days old, past the three-day bound, in this test's own cache
    // folder.
    QFile old(boot.CacheFolder + u"boot-test-old.png"_qs);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("x");
    old.flush();
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-4), QFileDevice::FileModificationTime));
    old.close();

    boot.FormCreate();
    EXPECT_TRUE(boot.Home()->isVisible());
    // Right after FormCreate the old file still exists; it disappears only once events are
    // processed.
    EXPECT_TRUE(old.exists());
    EXPECT_TRUE(test::waitUntil([&] { return !old.exists(); }));
}

TEST_F(Orders, UnknownOrdersAndOrdersBeforeLoginDoNothing)
{
    boot.FormCreate();
    // Before login, otToMini and otShowPrograms create no windows. Order 9 lies outside the named
    // orders and must also do nothing.
    boot.DoOrder(TOrderInfo{otToMini, {}});
    boot.DoOrder(TOrderInfo{otShowPrograms, {}});
    boot.DoOrder(TOrderInfo{9, {}});
    EXPECT_EQ(boot.Main(), nullptr);
    EXPECT_EQ(boot.Programs(), nullptr);
}

// The programme window opens right of the main window when it fits (also exactly), else left.
class ProgramsPlacement : public Orders, public ::testing::WithParamInterface<int>
{
};

TEST_P(ProgramsPlacement, OpensRightWhenItFitsElseLeftWithTheSlideDirection)
{
    openMainWindows();
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // The programme window's right edge overshoots the screen by the parameter. With a 1920-wide
    // screen and parameter 1, mainLeft is 1381, and the right edge would be 1921, so the window
    // goes left to 1111. With parameter 0 it fits exactly and goes right to 1650.
    const int mainLeft = screenWidth - 270 - 270 + GetParam(); // sum minus screen width
    boot.Main()->move(mainLeft, 40);
    boot.DoOrder(TOrderInfo{otShowPrograms, {}});
    TfrmKwoBase *programs = boot.Programs();
    ASSERT_NE(programs, nullptr);
    const bool right = GetParam() <= 0;
    EXPECT_EQ(programs->pos(), QPoint(right ? mainLeft + 270 : mainLeft - 270, 40));
    // The SlideDirection property is 1 when the window opens on the right and 2 when it opens on
    // the left.
    EXPECT_EQ(programs->property("SlideDirection").toInt(), right ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(OverScreenEdgeBy, ProgramsPlacement, ::testing::Values(-10, 0, 1));

} // namespace
