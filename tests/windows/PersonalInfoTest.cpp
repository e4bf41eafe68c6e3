// The personal-info window against a loopback service: follows and fans page at 15, every
// failed follow gives the button back with the service's or the timeout text, a failed or
// unknown contact answer restores the previous relation, a new fan reaches an open window
// or waits for the next one, and one window per user.

#include "AppSettings.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"
#include "UserLoginVo.h"
#include "uErrorHintFrm.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uLinkmanPanel.h"
#include "uPersonalInfoFrm.h"
#include "uPublicData.h"

#include <QApplication>
#include <QLabel>
#include <QUrlQuery>

#include <algorithm>

#include <gtest/gtest.h>

#include <ostream>

#include "HintRecorder.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::HintRecorder;
using velmor::test::CannedReply;
using velmor::test::LoopbackHttpServer;

namespace {

// Upper bound for each wait on the loopback service; the unreachable follow case waits longer.
constexpr int kAnswerMs = 10000;
// The logged-in viewer; kOther is the user whose window most tests open.
const QString kViewer = u"7"_s;
const QString kOther = u"8"_s;

// Builds one profile with the given id, relation (ua_type) and fans count. The nickname is built
// from the id, and follows are fixed at 2. Fans default to 3, which the follow and new-fan tests
// count up from.
QByteArray profileJson(const QString &id, const QString &relation, const QString &fans = u"3"_s)
{
    return uR"({"info":{"ui_id":"%1","ui_nickname":"用户%1","ui_loginname":"","ui_avatar":"","ui_mood":"",)"
           uR"("ui_sex":"1","ui_description":"","ui_birthday":"","ui_constellation":"","ui_createtime":"1",)"
           uR"("ui_updatetime":"1","ui_sign":{"city":"","province":""},"ui_online_time":"5","ui_leval":"1",)"
           uR"("ui_type":"0"},"count":{"uc_attention":"2","uc_fans":"%3","uc_coll_message":"0",)"
           uR"("uc_send_message":"4","uc_channel":"0"},"attention":{"ua_id":"1","ua_createtime":"1",)"
           uR"("ua_type":"%2","ua_name":""}})"_s.arg(id, relation, fans)
        .toUtf8();
}

// A successful contact list of count profiles with ids 100, 101 and so on, all with the same
// relation.
QByteArray contactsJson(int count, const QString &relation = u"-1"_s)
{
    QByteArrayList members;
    for (int i = 0; i < count; ++i)
        members << profileJson(QString::number(100 + i), relation);
    return "{\"status\":\"0\",\"error\":\"\",\"data\":[" + members.join(',') + "]}";
}


class PersonalInfo : public ::testing::Test
{
protected:
    // One data module serves the whole suite: it is made before the first test and freed after the
    // last.
    static void SetUpTestSuite() { s_dataModule = new TDataModule1; }
    static void TearDownTestSuite() { delete s_dataModule; }

    // Each test starts logged in as the viewer with no new fans counted at login. Both hosts point
    // at the loopback server, and the shown user answers as a stranger (relation -1) with an empty
    // load list.
    void SetUp() override
    {
        auto login = std::make_unique<TUserLoginResponse>();
        login->data.ui_id = kViewer;
        login->data.uc_new_fans = u"0"_s;
        DataModule1().LoginResponse = std::move(login);
        AppSettings settings = AppSettings::get();
        settings.UserReadHost = server.baseUrl();
        settings.UserWriteHost = server.baseUrl();
        AppSettings::set(settings);
        server.setReply("/userinfo", CannedReply::json("{\"status\":\"0\",\"error\":\"\",\"data\":" + profileJson(kOther, u"-1"_s) + "}"));
        server.setReply("/load", CannedReply::json("{\"status\":\"0\",\"error\":\"\",\"make\":\"2\",\"data\":[]}"));
    }

    void TearDown() override
    {
        // Windows are deleted here because OpenPersonalInfo keeps one per user; a leftover would
        // be handed to the next test instead of a new window.
        for (TfrmPersonalInfo *window : PersonalInfoWindows())
            delete window;
        // Error hint windows are top-level and would pile up across tests.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmErrorHint *>(widget))
                delete widget;
        }
    }

    // The nickname is set only once the profile answer has arrived, so a non-empty one marks the
    // window as loaded.
    TfrmPersonalInfo *openLoaded(const QString &shownId)
    {
        TfrmPersonalInfo *window = OpenPersonalInfo(GlobalClientContext(), shownId, kViewer);
        EXPECT_TRUE(test::waitUntil([&] { return !window->Nickname().isEmpty(); }, kAnswerMs));
        return window;
    }

    // Clicks a count label to switch tab, then waits for that tab's contact answer.
    bool contactsAnswered(TfrmPersonalInfo *window, TKwoLabel *tab)
    {
        bool answered = false;
        // Connected before the click so that an answer arriving quickly is not missed.
        auto connection = QObject::connect(window, &TfrmPersonalInfo::ContactsAnswered, [&] { answered = true; });
        tab->OnClick();
        const bool ok = test::waitUntil([&] { return answered; }, kAnswerMs);
        // Disconnected because the lambda holds a reference to answered, which ends with this
        // call.
        QObject::disconnect(connection);
        return ok;
    }

    // Returns the form of the newest request to path, or an empty query when none was made.
    static QUrlQuery lastForm(const LoopbackHttpServer &server, const QByteArray &path)
    {
        // One copy: iterators of two temporary copies point into freed lists.
        const QList<test::RecordedRequest> requests = server.requests();
        // Walks backwards so that the latest request wins when a path was asked more than once.
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->path() == path)
                return QUrlQuery(QString::fromUtf8(it->body));
        }
        return {};
    }

    // static inline lets the suite's data module be defined in the class with no separate
    // definition.
    static inline TDataModule1 *s_dataModule = nullptr;
    LoopbackHttpServer server;
    HintRecorder hints;
};

struct PageCase
{
    const char *name;
    int contacts;
    bool more;
};

void PrintTo(const PageCase &c, std::ostream *out) { *out << c.name; }

class ContactPages : public PersonalInfo, public ::testing::WithParamInterface<PageCase>
{
};

// Fifteen rows fill a page and leave paging open, while fourteen end it. The first request asks
// for page 1 of 15 follows (type 0) of the shown user, on behalf of the viewer.
TEST_P(ContactPages, AFullPageOf15AllowsMoreAndAShortOneEndsIt)
{
    server.setReply("/follow", CannedReply::json(contactsJson(GetParam().contacts)));
    TfrmPersonalInfo *window = openLoaded(kOther);
    ASSERT_TRUE(contactsAnswered(window, window->lblGZCount));
    EXPECT_EQ(window->SelectedTab(), window->imgGZ);
    EXPECT_EQ(window->sbxMyInfo->GetCount(0), GetParam().contacts);
    EXPECT_EQ(window->sbxMyInfo->LoadMoreStop, !GetParam().more);
    const QUrlQuery first = lastForm(server, "/follow");
    EXPECT_EQ(first.queryItemValue(u"type"_s), u"0"_s);
    EXPECT_EQ(first.queryItemValue(u"size"_s), u"15"_s);
    EXPECT_EQ(first.queryItemValue(u"page"_s), u"1"_s);
    EXPECT_EQ(first.queryItemValue(u"ui_id"_s), kOther);
    EXPECT_EQ(first.queryItemValue(u"lu_id"_s), kViewer);
    // A short first page has already stopped paging, so there is nothing more to load.
    if (!GetParam().more)
        return;
    server.setReply("/follow", CannedReply::json(contactsJson(3)));
    bool answered = false;
    QObject::connect(window, &TfrmPersonalInfo::ContactsAnswered, [&] { answered = true; });
    // Asks for the next page directly through the box's load-more event.
    window->sbxMyInfo->LoadMoreEvent(window->sbxMyInfo);
    ASSERT_TRUE(test::waitUntil([&] { return answered; }, kAnswerMs));
    EXPECT_EQ(lastForm(server, "/follow").queryItemValue(u"page"_s), u"2"_s);
    // 15 + 3 = 18 rows, and the 3-row page is short, so paging stops.
    EXPECT_EQ(window->sbxMyInfo->GetCount(0), GetParam().contacts + 3);
    EXPECT_TRUE(window->sbxMyInfo->LoadMoreStop);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactPages,
                         ::testing::Values(PageCase{"Fifteen", 15, true}, PageCase{"Fourteen", 14, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct FollowFailureCase
{
    const char *name;
    bool unreachable;  // the write host points at a port nobody listens on
    CannedReply reply;
    // The single hint text expected; the second click must not add another.
    QString hint;
};

void PrintTo(const FollowFailureCase &c, std::ostream *out) { *out << c.name; }

class FollowFailures : public PersonalInfo, public ::testing::WithParamInterface<FollowFailureCase>
{
};

TEST_P(FollowFailures, GiveTheFollowButtonBackWithTheirText)
{
    TfrmPersonalInfo *window = openLoaded(kOther);
    // Before the click, the button offers to follow.
    ASSERT_EQ(window->imgAddGZ->Hint(), u"bt_jiaa"_s);
    const QString fans = window->lblFSCount->text();
    server.setReply("/attention_add.do", GetParam().reply);
    if (GetParam().unreachable) {
        AppSettings settings = AppSettings::get();
        // freePort gives a port with no listener, so the request fails and the window's timeout
        // text shows.
        settings.UserWriteHost = u"http://127.0.0.1:%1"_s.arg(test::freePort());
        AppSettings::set(settings);
    }
    bool settled = false;
    QObject::connect(window, &TfrmPersonalInfo::FollowSettled, [&] { settled = true; });
    window->imgAddGZClick();
    // The button shows a loading picture while the request runs, and that state is what turns the
    // second click into a no-op.
    EXPECT_EQ(window->imgAddGZ->ResName(), u"loading"_s);
    window->imgAddGZClick();  // a second click while the request runs does nothing
    // Waits up to 30 s, longer than the other waits, so that the unreachable case has time to end
    // with the timeout text.
    ASSERT_TRUE(test::waitUntil([&] { return settled; }, 30000));
    EXPECT_EQ(window->imgAddGZ->Hint(), u"bt_jiaa"_s);
    EXPECT_EQ(window->imgAddGZ->ResName(), u"bt_jiaa1"_s);
    // A failed follow leaves the fans count as it was.
    EXPECT_EQ(window->lblFSCount->text(), fans);
    EXPECT_EQ(hints.texts, QStringList{GetParam().hint});
}

// Refused answers with status 1 and gets a fixed failure text. ServiceText is a 503 whose plain
// body becomes the hint. NoService gets no reply at all and shows the timeout text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowFailures,
    ::testing::Values(
        FollowFailureCase{"Refused", false, CannedReply::json(R"({"status":"1","error":"0","data":""})"), u"关注失败"_s},
        FollowFailureCase{"ServiceText", false, CannedReply::json("服务器忙，请稍后再试", 503), u"服务器忙，请稍后再试"_s},
        FollowFailureCase{"NoService", true, CannedReply{}, u"处理超时。"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PersonalInfo, FollowSucceedsAndRaisesTheFansOfTheShownUserOnly)
{
    TfrmPersonalInfo *window = openLoaded(kOther);
    server.setReply("/attention_add.do", CannedReply::json(R"({"status":"0","error":"","data":"0"})"));
    bool settled = false;
    QObject::connect(window, &TfrmPersonalInfo::FollowSettled, [&] { settled = true; });
    window->imgAddGZClick();
    ASSERT_TRUE(test::waitUntil([&] { return settled; }, kAnswerMs));
    EXPECT_EQ(window->imgAddGZ->Hint(), u"bt_jiana"_s);
    // The shown user's fans go from 3 to 4, while their follows stay at 2.
    EXPECT_EQ(window->lblFSCount->text(), u"4"_s);
    EXPECT_EQ(window->lblGZCount->text(), u"2"_s);
    EXPECT_EQ(hints.texts, QStringList{u"关注成功"_s});
    const QUrlQuery form = lastForm(server, "/attention_add.do");
    // ui_id is the user who follows and ai_id the user followed.
    EXPECT_EQ(form.queryItemValue(u"ui_id"_s), kViewer);
    EXPECT_EQ(form.queryItemValue(u"ai_id"_s), kOther);
}

struct RelationCase
{
    const char *name;
    QByteArray reply;
    QString button;  // the follow button's normal picture afterwards
    QString icon;    // the relation icon afterwards, empty for none
};

void PrintTo(const RelationCase &c, std::ostream *out) { *out << c.name; }

class ContactRelations : public PersonalInfo, public ::testing::WithParamInterface<RelationCase>
{
};

// A fan the viewer does not follow back ("1") is followed from the fans list.
TEST_P(ContactRelations, TheAnswerSetsTheRelationOrRestoresThePreviousOne)
{
    // The only contact, id 100, is a fan whom the viewer does not follow back.
    server.setReply("/follow", CannedReply::json(contactsJson(1, u"1"_s)));
    TfrmPersonalInfo *window = openLoaded(kOther);
    ASSERT_TRUE(contactsAnswered(window, window->lblFSCount));
    // The contact's panel is found by its user id.
    auto *panel = qobject_cast<TLinkmanPanel *>(window->sbxMyInfo->FindItem(u"100"_s));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->FollowButton()->CommonResName, u"bt_jiab1"_s);
    ASSERT_TRUE(panel->RelationIcon());
    EXPECT_EQ(panel->RelationIcon()->ResName(), u"icon_gzw"_s);
    // Nothing loads into it any more: the release manager may free it.
    EXPECT_TRUE(test::waitUntil([&] { return panel->property("Tag").toInt() == 1; }, kAnswerMs));
    server.setReply("/attention_add.do", CannedReply::json(GetParam().reply));
    bool settled = false;
    QObject::connect(window, &TfrmPersonalInfo::FollowSettled, [&] { settled = true; });
    // The click goes to the panel rather than the window's own follow button, yet the window still
    // signals FollowSettled.
    panel->FollowButtonClick();
    EXPECT_EQ(panel->FollowButton()->ResName(), u"loading"_s);
    panel->FollowButtonClick();  // does nothing while loading
    ASSERT_TRUE(test::waitUntil([&] { return settled; }, kAnswerMs));
    // Two clicks produce one request, because the loading state blocks the second.
    const QList<test::RecordedRequest> requests = server.requests();
    const auto follows = std::count_if(requests.cbegin(), requests.cend(),
                                       [](const test::RecordedRequest &r) { return r.path() == "/attention_add.do"; });
    EXPECT_EQ(follows, 1);
    EXPECT_EQ(panel->FollowButton()->CommonResName, GetParam().button);
    EXPECT_EQ(panel->RelationIcon() ? panel->RelationIcon()->ResName() : QString(), GetParam().icon);
}

// Mutual (data 2) switches the button and shows the mutual icon. A refusal, or a data value that
// is not understood, puts back the button and icon the fan had before.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactRelations,
    ::testing::Values(RelationCase{"Mutual", R"({"status":"0","error":"","data":"2"})", u"bt_jianb1"_s, u"icon_hf"_s},
                      RelationCase{"Refused", R"({"status":"1","error":"0","data":""})", u"bt_jiab1"_s, u"icon_gzw"_s},
                      RelationCase{"Unknown", R"({"status":"0","error":"","data":"x"})", u"bt_jiab1"_s, u"icon_gzw"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PersonalInfo, ANewFanReachesTheOpenWindowOrWaitsForTheNextOne)
{
    // Sent before any window is open, so the mark has to wait for the viewer's next window.
    NotifyNewFan(kViewer);
    server.setReply("/userinfo", CannedReply::json("{\"status\":\"0\",\"error\":\"\",\"data\":" + profileJson(kViewer, u"-1"_s) + "}"));
    TfrmPersonalInfo *own = openLoaded(kViewer);
    // The viewer's own window has no follow button, shows imgSC and hides the introduction, the
    // reverse of a stranger's window.
    EXPECT_TRUE(own->imgFsNewMsg->isVisible());
    EXPECT_FALSE(own->imgAddGZ->isVisible());
    EXPECT_TRUE(own->imgSC->isVisible());
    EXPECT_FALSE(own->imgIntroduce->isVisible());
    // imgBlogClick acts on the image passed to it; with imgBlog it hides the new-fan mark.
    own->imgBlogClick(own->imgBlog);
    EXPECT_FALSE(own->imgFsNewMsg->isVisible());
    // With the window open, a new fan shows the mark at once and raises the fans count from 3 to
    // 4.
    NotifyNewFan(kViewer);
    EXPECT_TRUE(own->imgFsNewMsg->isVisible());
    EXPECT_EQ(own->lblFSCount->text(), u"4"_s);
}

TEST_F(PersonalInfo, FansCountedAtLoginShowTheMarkUntilTheFansTabIsSeen)
{
    // Two new fans counted at login make the mark show on the first own window.
    DataModule1().LoginResponse->data.uc_new_fans = u"2"_s;
    server.setReply("/userinfo", CannedReply::json("{\"status\":\"0\",\"error\":\"\",\"data\":" + profileJson(kViewer, u"-1"_s) + "}"));
    server.setReply("/follow", CannedReply::json(contactsJson(2)));
    TfrmPersonalInfo *own = openLoaded(kViewer);
    EXPECT_TRUE(own->imgFsNewMsg->isVisible());
    // Seeing the fans tab clears the mark.
    ASSERT_TRUE(contactsAnswered(own, own->lblFSCount));
    EXPECT_FALSE(own->imgFsNewMsg->isVisible());
    delete own;
    // A fresh window shows no mark, so the login count was used up when the fans tab was seen.
    own = openLoaded(kViewer);
    EXPECT_FALSE(own->imgFsNewMsg->isVisible());
}

TEST_F(PersonalInfo, OneWindowPerUserCascadedAndAStrangerShowsTheIntroduction)
{
    TfrmPersonalInfo *first = openLoaded(kOther);
    // A second open for the same user returns the existing window.
    EXPECT_EQ(OpenPersonalInfo(GlobalClientContext(), kOther, kViewer), first);
    EXPECT_EQ(first->windowTitle(), u"用户8的资料"_s);
    // Empty city and province give the unknown-region text.
    EXPECT_EQ(first->lblSign->text(), u"未知地区"_s);
    EXPECT_TRUE(first->imgIntroduce->isVisible());
    EXPECT_FALSE(first->imgSC->isVisible());
    // With imgIntroduce as the sender it opens the introduction panel, and an empty description
    // shows the placeholder text.
    first->imgBlogClick(first->imgIntroduce);
    EXPECT_TRUE(first->pnlInduduce->isVisible());
    EXPECT_EQ(first->imgDrawJS->property("IntroText").toString(), u"暂无介绍"_s);
    // Another user gets a new window, placed apart from the first.
    TfrmPersonalInfo *second = OpenPersonalInfo(GlobalClientContext(), u"9"_s, kViewer);
    ASSERT_NE(second, first);
    EXPECT_EQ(PersonalInfoWindows().size(), 2);
    EXPECT_NE(second->pos(), first->pos());
}

} // namespace
