// Paging of private messages against a loopback service: the group list (ten a page) and a
// conversation (twenty a page) keep paging after a full page and stop after a short one;
// "/loadnew" asks for the newest page and puts only the groups not shown yet on top.

#include "AppSettings.h"
#include "GetMessageGroupVo.h"
#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "LoopbackHttpServer.h"
#include "UserLoginVo.h"
#include "WeiboProtocol.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uPMsgGroupLoader.h"
#include "uPMsgGroupPanel.h"
#include "uPrivateMessageFrm.h"
#include "uPublicData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::CannedReply;
using velmor::test::LoopbackHttpServer;

namespace {

// Each wait on the loopback service gives up after this many milliseconds.
constexpr int kAnswerMs = 15000;
// The logged-in user; kOtherId is the other side of the conversation.
const QString kOwnId = u"7"_s;
const QString kOtherId = u"8"_s;

// Wraps data in the service's success envelope (status 0, empty error) as compact JSON.
QByteArray envelope(const QJsonArray &data)
{
    return QJsonDocument(QJsonObject{{u"status"_s, u"0"_s}, {u"error"_s, u""_s}, {u"data"_s, data}})
        .toJson(QJsonDocument::Compact);
}

// Groups first..first+count-1; group n is the conversation with user 100+n.
QByteArray groups(int first, int count)
{
    QJsonArray list;
    for (int n = first; n < first + count; ++n) {
        list.append(QJsonObject{{u"uo_id"_s, QString::number(n)},
                                {u"uo_updatetime"_s, u"1700000000000"_s},
                                {u"uo_count"_s, u"1"_s},
                                {u"uo_othercount"_s, u"0"_s},
                                {u"uo_content"_s, u"你好"_s},
                                {u"ui_id"_s, QString::number(100 + n)},
                                {u"ui_avatar"_s, u""_s},
                                {u"ui_nickname"_s, u"用户%1"_s.arg(n)}});
    }
    return envelope(list);
}

// Messages with ids first to first+count-1, all sent by kOtherId in group 1.
QByteArray messages(int first, int count)
{
    QJsonArray list;
    for (int n = first; n < first + count; ++n) {
        list.append(QJsonObject{{u"oi_id"_s, QString::number(n)},     {u"oi_createtime"_s, u"1700000000000"_s},
                                {u"oi_content"_s, u"第%1条"_s.arg(n)}, {u"oi_image"_s, u""_s},
                                {u"oi_image_s"_s, u""_s},              {u"oi_image_m"_s, u""_s},
                                {u"oi_duration"_s, u""_s},             {u"oi_voice"_s, u""_s},
                                {u"oi_content_blag"_s, u""_s},         {u"oi_latlng"_s, u""_s},
                                {u"oi_flag"_s, u"3"_s},                {u"uo_id"_s, u"1"_s},
                                {u"ui_id"_s, kOtherId},                {u"ui_avatar"_s, u""_s},
                                {u"ui_nickname"_s, u"小红"_s}});
    }
    return envelope(list);
}

// Reads one field of a request's form-encoded body.
QString formValue(const test::RecordedRequest &request, const QString &name)
{
    return QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(name);
}

// Each test has its own data module, box and loader, and SetUp points both hosts at the loopback
// server.
class PrivateMessagePaging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings settings = AppSettings::get();
        settings.UserReadHost = server.baseUrl();
        settings.UserWriteHost = server.baseUrl();
        AppSettings::set(settings);
        dataModule.LoginResponse = std::make_unique<TUserLoginResponse>();
        dataModule.LoginResponse->data.ui_id = kOwnId;
    }
    void TearDown() override
    {
        // QPointer is null when no conversation opened or it was already deleted, and deleting
        // null does nothing.
        delete conversation.data();
        // Restores the defaults so later tests do not address this test's server, which is gone
        // after teardown.
        AppSettings::set(AppSettings::defaults());
    }

    // Loads with `action` and waits for the answer.
    bool load(const QString &action)
    {
        // Connected before Load so an early answer is not missed, and disconnected afterwards
        // because the lambda refers to answered.
        bool answered = false;
        const auto connection = QObject::connect(&loader, &TPMsgGroupLoader::GroupsAnswered,
                                                 [&](const QString &, const QString &) { answered = true; });
        loader.Load(action);
        const bool ok = test::waitUntil([&] { return answered; }, kAnswerMs);
        QObject::disconnect(connection);
        return ok;
    }

    QStringList shownGroups() const
    {
        QStringList ids;
        // Only the loader fills the box in these tests, so each item is read as group data for its
        // uo_id.
        for (const TKwoData &each : box.data())
            ids << static_cast<const TGetMessageGroupData *>(each.get())->uo_id;
        return ids;
    }

    LoopbackHttpServer server;
    TDataModule1 dataModule;
    TKwoScrollBoxNew box;
    TPMsgGroupLoader loader{dataModule, &box, nullptr, nullptr, nullptr};
    QPointer<TfrmPrivateMessage> conversation;
};

TEST_F(PrivateMessagePaging, FullGroupPageKeepsPagingAndAShortOneEndsTheList)
{
    // A full page of ten groups, 1 to 10.
    server.setReply(CannedReply::json(groups(1, TPMsgGroupLoader::kPageSize)));
    ASSERT_TRUE(load(kLoadAction));
    EXPECT_EQ(box.Param2, u"103"_s);
    // Param3 follows the page loaded: 1 now, and 2 after the next page.
    EXPECT_EQ(box.Param3, u"1"_s);
    EXPECT_FALSE(box.LoadMoreStop);
    EXPECT_EQ(formValue(server.lastRequest(), u"page"_s), u"1"_s);
    // The first request asks for page 1 with size 10.
    EXPECT_EQ(formValue(server.lastRequest(), u"size"_s), u"10"_s);

    // Nine groups (11 to 19) are one short of a page, so the list ends at 10 + 9 = 19 groups.
    server.setReply(CannedReply::json(groups(11, TPMsgGroupLoader::kPageSize - 1)));
    ASSERT_TRUE(load(kLoadMoreAction));
    EXPECT_EQ(formValue(server.lastRequest(), u"page"_s), u"2"_s);
    EXPECT_TRUE(box.LoadMoreStop);
    EXPECT_EQ(box.GetCount(0), 2 * TPMsgGroupLoader::kPageSize - 1);
    // Further pages come from the same group-list path.
    EXPECT_TRUE(server.lastRequest().path().endsWith("/occasionally_group"));
}

TEST_F(PrivateMessagePaging, LoadNewAsksTheNewestPageAndPutsOnlyUnseenGroupsOnTop)
{
    server.setReply(CannedReply::json(groups(1, TPMsgGroupLoader::kPageSize)));
    ASSERT_TRUE(load(kLoadAction));
    server.setReply(CannedReply::json(groups(11, TPMsgGroupLoader::kPageSize)));
    ASSERT_TRUE(load(kLoadMoreAction));
    // Two full pages are loaded, giving 20 groups with Param3 at 2.
    ASSERT_EQ(box.Param3, u"2"_s);

    // Two new conversations came in: the newest page is them and eight already shown.
    QJsonArray newest = QJsonDocument::fromJson(groups(100, 2)).object()[u"data"_s].toArray();
    // The newest page here holds groups 100 and 101, then groups 1 to 8, which are already shown.
    for (const auto each : QJsonDocument::fromJson(groups(1, 8)).object()[u"data"_s].toArray())
        newest.append(each);
    server.setReply(CannedReply::json(envelope(newest)));
    ASSERT_TRUE(load(kLoadNewAction));
    EXPECT_EQ(formValue(server.lastRequest(), u"page"_s), u"1"_s);
    const QStringList shown = shownGroups();
    // Only the two unseen groups go on top, ahead of the old list starting at 1, giving 20 + 2 =
    // 22 rows in all.
    EXPECT_EQ(shown.mid(0, 3), (QStringList{u"100"_s, u"101"_s, u"1"_s}));
    EXPECT_EQ(shown.size(), 2 * TPMsgGroupLoader::kPageSize + 2);
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << "a group is shown twice";
    EXPECT_EQ(box.Param3, u"2"_s);  // paging goes on where it was
}

TEST_F(PrivateMessagePaging, UnreadSendersGroupIsMarked)
{
    // User 102 is the other side of group 2, the only group of 1 to 3 that should be marked.
    dataModule.AddUnreadPmUser(u"102"_s);
    server.setReply(CannedReply::json(groups(1, 3)));
    ASSERT_TRUE(load(kLoadAction));
    QStringList unread;
    for (QWidget *item : box.items()) {
        if (auto *panel = qobject_cast<TPMsgGroupPanel *>(item); panel && panel->IsUnread())
            unread << panel->OtherUserId();
    }
    EXPECT_EQ(unread, QStringList{u"102"_s});
}

// "私信" on a message panel opens the conversation with its author through the window link,
// which takes the author out of the unread set.
TEST_F(PrivateMessagePaging, PanelAskOpensTheConversationThroughTheLink)
{
    const TClientContext context = GlobalClientContext();
    InstallPrivateMessageLinks(context);
    // Clears the link after the test so that no later test opens windows through this context.
    const auto uninstall = qScopeGuard([] { MainWindowLinks().OpenPrivateMessage = nullptr; });
    dataModule.AddUnreadPmUser(kOtherId);
    TBlogNoticeSender sender;
    auto vo = std::make_unique<TPrivateMessageVO>();
    vo->ui_id = kOtherId;
    vo->ui_nickname = u"小红"_s;
    sender.Request = std::move(vo);
    QWidget list;
    // With bntImgPmsg, DoListItemNotice opens the conversation for the author carried in
    // sender.Request.
    DoListItemNotice(context, list, box, bntImgPmsg, sender);
    conversation = FindPrivateMessage(kOtherId);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->Nickname(), u"小红"_s);
    // Opening the conversation took the author out of the unread set.
    EXPECT_FALSE(dataModule.HasUnreadPmUser(kOtherId));
}

TEST_F(PrivateMessagePaging, ConversationPagesIntoThePastUntilAShortPage)
{
    // The group list answers with group 1, whose id the conversation then sends in its message
    // requests.
    QJsonArray own{QJsonObject{{u"uo_id"_s, u"1"_s}, {u"uo_updatetime"_s, u"1700000000000"_s}, {u"uo_count"_s, u"25"_s},
                               {u"uo_othercount"_s, u"0"_s}, {u"uo_content"_s, u""_s}, {u"ui_id"_s, kOwnId},
                               {u"ui_avatar"_s, u""_s}, {u"ui_nickname"_s, u"小明"_s}}};
    server.setReply("/occasionally_group", CannedReply::json(envelope(own)));
    // The service hands a page oldest first; page 1 is messages 6..25, page 2 is 1..5.
    server.setReply("/occasionally_info", CannedReply::json(messages(6, TfrmPrivateMessage::kPageSize)));
    TPrivateMessageVO vo;
    vo.ui_id = kOtherId;
    vo.ui_nickname = u"小红"_s;
    conversation = OpenPrivateMessage(GlobalClientContext(), vo);
    // The first page of 20 is full, so older messages may remain.
    ASSERT_TRUE(test::waitUntil([&] { return conversation->LoadedPages() == 1; }, kAnswerMs));
    EXPECT_EQ(conversation->GroupId(), u"1"_s);
    EXPECT_FALSE(conversation->AllLoaded());
    EXPECT_EQ(conversation->sbxMsg->ItemCount(), TfrmPrivateMessage::kPageSize);

    server.setReply("/occasionally_info", CannedReply::json(messages(1, 5)));
    // Asks for the next page, 2, of the same group.
    conversation->LoadOlder();
    ASSERT_TRUE(test::waitUntil([&] { return conversation->LoadedPages() == 2; }, kAnswerMs));
    EXPECT_EQ(formValue(server.lastRequest(), u"page"_s), u"2"_s);
    EXPECT_EQ(formValue(server.lastRequest(), u"uo_id"_s), u"1"_s);
    EXPECT_TRUE(conversation->AllLoaded());
    // 20 + 5 = 25 messages, and the short page of 5 ends the conversation.
    ASSERT_EQ(conversation->sbxMsg->ItemCount(), TfrmPrivateMessage::kPageSize + 5);
    // Newest on top, the older page below, oldest at the bottom.
    const auto top = [&](int id) {
        const QWidget *view = conversation->sbxMsg->FindItem(QString::number(id));
        return view ? view->y() : -1;
    };
    // A missing message gives -1, which this check rejects before the order checks rely on the
    // positions.
    for (int id : {25, 6, 5, 1})
        ASSERT_GE(top(id), 0) << id;
    EXPECT_LT(top(25), top(6));
    EXPECT_LT(top(6), top(5));
    EXPECT_LT(top(5), top(1));

    const int requests = int(server.requests().size());
    conversation->LoadOlder();  // the list ended: nothing more is asked
    // No new request was recorded.
    EXPECT_EQ(int(server.requests().size()), requests);
}

} // namespace
