// Feed loading against the local reference service: the real transport, real answers, real
// panels in a real paging list.

#include "AppSettings.h"
#include "UserProtocol.h"
#include "uKwoPublicText.h"
#include "uKwoThreadObj.h"
#include "KwoScrollBoxNew.h"
#include "WeiboProtocol.h"
#include "uBlogA.h"
#include "uFeedLoader.h"

#include "FeedTestFonts.h"
#include "HandBacks.h"
#include "ScopedState.h"
#include "TestEnv.h"

#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// The seeded user 老王 has collected nothing.
const QString kNoCollections = u"6"_s;

// The build folder: as ctest names it, or else the one this program was built in
// (tests/feed/ below it).
QString buildDir()
{
    // When ctest names no build folder, this falls back to two folders above the executable.
    const QString named = test::binaryDir();
    return named.isEmpty() ? QCoreApplication::applicationDirPath() + u"/../.."_s : named;
}

// Holds the service data for the dev tool and the ini file that SetUp reads.
QString stackDir() { return buildDir() + u"/stack"_s; }

// A new user of its own, so that counting its messages does not depend on other tests.
QString registerUser()
{
    // The first 8 characters of a new GUID name make the email and nickname unique for each run.
    // Any answer other than success gives an empty id, which callers assert against.
    const QString key = NewGuidName().left(8);
    TUserRegisterRequest request;
    request.email = u"feed%1@velmor.local"_s.arg(key);
    request.nickname = u"页"_s + key;
    request.password = u"velmor123"_s;
    request.flag = u"3"_s;
    TUserRegisterResponse response;
    QString text;
    UserRegister(request, response, text);
    return response.status == kStatusSuccess ? response.data.ui_id : QString();
}

bool postAs(const QString &userId, const QString &text)
{
    // Posts through the dev service tool, which works on the stack's data folder. It succeeds only
    // if the tool finishes within 30 seconds, exits normally, and returns code 0.
    QProcess tool;
    tool.start(buildDir() + u"/devservice/velmor-devservice"_s,
               {u"--data"_s, stackDir() + u"/devservice"_s, u"post-as"_s, userId, text});
    return tool.waitForFinished(30'000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

class FeedLoadTest : public ::testing::Test
{
protected:
    // The song font is loaded before any panel is built, and the settings come from the stack's
    // ini. The loader drives the box and all three labels. Every FeedAnswered signal is recorded
    // as "action:status", and the tests wait on and assert against that list.
    void SetUp() override
    {
        test::songFont();
        AppSettings::set(AppSettings::readFile(stackDir() + u"/velmorfm.ini"_s));
        window.resize(330, 400);
        box = new TKwoScrollBoxNew(&window);
        box->setGeometry(0, 30, 330, 300);
        loading = new QLabel(u"正在加载..."_s, &window);
        loadMore = new QLabel(u"加载更多"_s, &window);
        empty = new QLabel(TFeedLoader::kEmptyText, &window);
        empty->hide();
        loader = new TFeedLoader(box, loading, loadMore, empty, &window);
        loader->UserID = u"2"_s;
        QObject::connect(loader, &TFeedLoader::FeedAnswered, loader, [this](const QString &action, const QString &status) {
            answers << action + u":"_s + status;
        });
        window.show();
    }

    void TearDown() override
    {
        // Workers read the settings: none may still run when they change back.
        test::waitUntil([] { return RunningWorkerCount() == 0; }, 20'000);
    }

    bool load(const QString &action, const QString &kind)
    {
        // Waits for any new answer, whatever its action, for up to 20 seconds. It returns false on
        // a timeout, so callers assert on the result.
        const qsizetype before = answers.size();
        loader->LoadFeed(action, kind);
        return test::waitUntil([&] { return answers.size() > before; }, 20'000);
    }

    QStringList shownIds() const
    {
        // Reads the "Hint" property of each panel in list order, so two lists compare equal only
        // if the same panels appear in the same order.
        QStringList ids;
        for (QWidget *item : box->items())
            ids << item->property("Hint").toString();
        return ids;
    }

    // Declared first, so it is built before SetUp changes the settings and destroyed after the
    // widgets.
    const test::ScopedAppSettings restoreSettings;
    QWidget window;
    TKwoScrollBoxNew *box = nullptr;
    QLabel *loading = nullptr;
    QLabel *loadMore = nullptr;
    QLabel *empty = nullptr;
    TFeedLoader *loader = nullptr;
    QStringList answers;
};

TEST_F(FeedLoadTest, EmptyKindShowsTheEmptyLabel)
{
    // This user has nothing in kind 111, so the first answer is status 0 with no panels. The empty
    // label shows its text, the loading label is hidden, and paging stops.
    loader->FeedUserID = kNoCollections;
    ASSERT_TRUE(load(kLoadAction, u"111"_s));
    EXPECT_EQ(answers.last(), u"/load:0"_s);
    EXPECT_EQ(box->GetCount(1), 0);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), u"对不起，暂无数据！"_s);
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(box->LoadMoreStop);
}

TEST_F(FeedLoadTest, FullPagesKeepPagingAndAShortPageEndsIt)
{
    // 29 messages: a full page of 15, then a last page of 14.
    const QString poster = registerUser();
    ASSERT_FALSE(poster.isEmpty());
    const int target = 29;
    for (int count = 0; count < target; ++count)
        ASSERT_TRUE(postAs(poster, u"分页测试第%1条[开心]"_s.arg(count)));

    loader->FeedUserID = poster;
    ASSERT_TRUE(load(kLoadAction, u"110"_s));
    ASSERT_EQ(box->GetCount(0), 15);
    EXPECT_FALSE(box->LoadMoreStop);
    EXPECT_TRUE(box->CanLoadMore);
    auto *first = qobject_cast<TBlogA *>(box->items().first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ViewKind, 1);
    EXPECT_EQ(first->MenuItems(), mbCollect) << "another user's message";

    // Made visible so that hiding it after the short page can be observed.
    loadMore->show();
    ASSERT_TRUE(load(kLoadMoreAction, u"110"_s));
    EXPECT_EQ(box->GetCount(0), target);
    EXPECT_TRUE(box->LoadMoreStop);
    EXPECT_FALSE(loadMore->isVisible());
    EXPECT_FALSE(empty->isVisible());
    EXPECT_LE(box->GetCount(1), box->MaxNum);
}

TEST_F(FeedLoadTest, SwitchingKindsWhileTheFirstAnswerIsOnItsWayShowsOnlyTheNewKind)
{
    // The first request is deliberately not awaited. The second kind starts while the first answer
    // is still on its way, and that older answer must neither add panels nor emit a second
    // FeedAnswered.
    loader->LoadFeed(kLoadAction, u"102"_s);
    ASSERT_TRUE(load(kLoadAction, u"100"_s));
    // Once the older answer has arrived as well, it must have changed nothing.
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*loader); }, 20'000));
    EXPECT_EQ(answers, QStringList{u"/load:0"_s});
    EXPECT_EQ(box->Param2, u"100"_s);
    ASSERT_GT(box->GetCount(1), 0);
    for (QWidget *item : box->items()) {
        auto *panel = qobject_cast<TBlogA *>(item);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ViewKind, 0) << "chat-room panels only";
        EXPECT_NE(panel->lblTD, nullptr);
    }
}

TEST_F(FeedLoadTest, FailedNextPageBringsTheLastPanelBackIntoSight)
{
    // A full first page of a user of its own, whatever other tests posted.
    const QString poster = registerUser();
    ASSERT_FALSE(poster.isEmpty());
    for (int count = 1; count <= 16; ++count)
        ASSERT_TRUE(postAs(poster, u"翻页失败测试第%1条"_s.arg(count)));
    loader->FeedUserID = poster;
    ASSERT_TRUE(load(kLoadAction, u"110"_s));
    const QStringList before = shownIds();
    ASSERT_GT(before.size(), 3);
    // The list is scrolled to the top and paging is switched off, so after the failed load the
    // test can see both the scroll back to the last panel and CanLoadMore being turned on again.
    box->verticalScrollBar()->setValue(0);
    box->CanLoadMore = false;

    ASSERT_TRUE(test::waitUntil([] { return RunningWorkerCount() == 0; }, 20'000));
    // The settings change only once no worker is running. The read host then points at a free
    // port, so the next page fails with status -100.
    AppSettings dead = AppSettings::get();
    dead.MessageReadHost = u"http://127.0.0.1:%1"_s.arg(test::freePort());
    AppSettings::set(dead);
    ASSERT_TRUE(load(kLoadMoreAction, u"110"_s));
    EXPECT_EQ(answers.last(), u"/loadmore:-100"_s);
    EXPECT_EQ(shownIds(), before) << "a failed load leaves the list unchanged";
    EXPECT_TRUE(box->CanLoadMore);
    EXPECT_FALSE(box->LoadMoreStop);
    QWidget *last = box->LastItem();
    const int top = box->viewTop(last);
    EXPECT_GE(top + last->height(), 0);
    EXPECT_LE(top, box->viewport()->height());
    EXPECT_GT(box->verticalScrollBar()->value(), 0);
}

} // namespace

namespace {

TEST_F(FeedLoadTest, ChannelFeedEndsOnlyWhenTheServiceSaysSo)
{
    // For channel 1, a first page shorter than 15 does not end the feed. Only an empty load-more
    // answer sets LoadMoreStop, with the count unchanged.
    loader->ChannelID = u"1"_s;
    ASSERT_TRUE(load(kLoadAction, u"109"_s));
    ASSERT_GT(box->GetCount(1), 0);
    ASSERT_LT(box->GetCount(0), 15);
    EXPECT_FALSE(box->LoadMoreStop) << "a short first page does not end a channel's feed";
    auto *panel = qobject_cast<TBlogA *>(box->items().first());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ChannelID, u"1"_s);
    EXPECT_EQ(panel->ViewKind, 1);

    const int before = box->GetCount(0);
    ASSERT_TRUE(load(kLoadMoreAction, u"109"_s));
    EXPECT_EQ(box->GetCount(0), before);
    EXPECT_TRUE(box->LoadMoreStop) << "make \"2\": no older page";
}

} // namespace
