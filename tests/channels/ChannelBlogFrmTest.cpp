// The channel voice-blog window against a loopback service: a late channel-info answer for
// a channel opened before does not rename the window or the composer of the channel shown
// now; an answer without a channel changes nothing; the visit goes to the channel's log.

#include "AppSettings.h"
#include "ChannelTestHosts.h"
#include "LoopbackHttpServer.h"
#include "KwoScrollBoxNew.h"
#include "LoadNewVo.h"
#include "uChannelBlogFrm.h"
#include "uFeedLoader.h"
#include "uKwoLabel.h"
#include "uKwoRichEdit.h"
#include "uPublicData.h"
#include "uSendBlogFrm.h"
#include "UserLoginVo.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::CannedReply;

namespace {

// The timeout, in milliseconds, for each waitUntil below.
constexpr int kAnswerMs = 15000;

// A complete channel answer: the reader refuses an answer that lacks a member.
QByteArray channelAnswer(const QByteArray &id, const QByteArray &name, const QByteArray &count)
{
    // Values are concatenated without JSON escaping, so id, name and count must not contain quotes
    // or backslashes. Every other info member is an empty string.
    QByteArray info = R"("ci_id":")" + id + R"(","ci_name":")" + name + R"(","ci_message_count":")" + count + '"';
    for (const char *member : {"ci_description", "ci_image", "ci_createtime", "ui_id", "ci_tag", "ci_type",
                               "ci_image_one", "ci_image_two", "ci_updatetime", "ci_blag_tag", "ci_dynamic", "ci_char"})
        info += R"(,")" + QByteArray(member) + R"(":"")";
    QByteArray user = R"("ui_sign":{})";
    for (const char *member : {"ui_id", "ui_nickname", "ui_loginname", "ui_avatar", "ui_mood", "ui_sex",
                               "ui_description", "ui_birthday", "ui_constellation", "ui_createtime", "ui_updatetime",
                               "ui_online_time", "ui_leval", "ui_type"})
        user += R"(,")" + QByteArray(member) + R"(":"")";
    // One data element with status "0", isend "1" and an empty rece_user list.
    return R"({"status":"0","error":"","isend":"1","data":[{"info":{)" + info + R"(},"user":{)" + user
           + R"(},"rece_user":[]}]})";
}

class ChannelBlogFrm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Links dataModule and server before any form is created in a test.
        test::UseLoopbackChannelHosts(server, dataModule);
    }

    void TearDown() override
    {
        // Deletes composers and the channel blog form, so each test starts with none, then
        // restores the settings captured in m_saved.
        for (const QString &key : ComposerKeys())
            delete FindComposer(key);
        delete ExistingChannelBlogForm();
        AppSettings::set(m_saved);
    }

    int channelInfoRequests() const
    {
        int count = 0;
        for (const auto &request : server.requests())
            count += request.path() == "/channelread/channel";
        return count;
    }

    TDataModule1 dataModule;
    const TClientContext context = GlobalClientContext();
    test::LoopbackHttpServer server;
    // Captured when the fixture is constructed, before SetUp and before the test body can change
    // the settings.
    AppSettings m_saved = AppSettings::get();
};

TEST_F(ChannelBlogFrm, LateInfoOfAnEarlierChannelLeavesTheChannelShownNow)
{
    TfrmChannelBlog &form = ChannelBlogForm(context);
    QSignalSpy answered(&form, &TfrmChannelBlog::ChannelInfoAnswered);
    // Channel 1's answer is held, so it arrives only after channel 2's.
    CannedReply held = CannedReply::json(channelAnswer("1", "频道甲", "3"));
    held.hold = true;
    server.setReply("/channelread/channel", held);
    form.OpenChannel(u"1"_s);
    // Waits until channel 1's request is really held before the reply is replaced; otherwise it
    // could receive channel 2's reply.
    ASSERT_TRUE(test::waitUntil([&] { return server.heldCount() == 1; }, kAnswerMs));

    server.setReply("/channelread/channel", CannedReply::json(channelAnswer("2", "频道乙", "5")));
    form.OpenChannel(u"2"_s);
    // The first answer must be channel 2's; only then is channel 1's held answer released, so it
    // comes late.
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 1; }, kAnswerMs));
    server.release();
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 2; }, kAnswerMs));

    // The second emission's first argument is channel 1's id, which shows the late answer did
    // arrive, yet every check below still shows channel 2.
    EXPECT_EQ(answered.at(1).at(0).toString(), u"1"_s);
    EXPECT_EQ(form.ChannelName(), u"频道乙"_s);
    EXPECT_EQ(form.lblChannelName->text(), u"频道：频道乙，语博数量：5"_s);
    EXPECT_EQ(form.windowTitle(), u"频道：频道乙"_s);
    form.imgSendBlogClick();
    // A composer is keyed by kComposerTopic followed by the channel id, so no composer may exist
    // for channel 1.
    TfrmSendBlog *composer = FindComposer(kComposerTopic + u"2"_s);
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(FindComposer(kComposerTopic + u"1"_s), nullptr);
    EXPECT_TRUE(RichEditToText(*composer->RxRichEdit1).startsWith(u"#频道乙# "_s));
}

TEST_F(ChannelBlogFrm, AnswerWithoutChannelChangesNothingAndTheComposerStaysShut)
{
    // The answer has a valid envelope but an empty data array.
    server.setReply("/channelread/channel", CannedReply::json(R"({"status":"0","error":"","isend":"1","data":[]})"));
    TfrmChannelBlog &form = ChannelBlogForm(context);
    QSignalSpy answered(&form, &TfrmChannelBlog::ChannelInfoAnswered);
    form.OpenChannel(u"4"_s);
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 1; }, kAnswerMs));
    // The label keeps only its prefix with no name.
    EXPECT_EQ(form.lblChannelName->text(), u"频道："_s);
    form.imgSendBlogClick();
    EXPECT_TRUE(ComposerKeys().isEmpty());
}

TEST_F(ChannelBlogFrm, EmptyAnswersAreTriedThreeTimes)
{
    // A body that is not JSON; the test expects one answered signal after exactly kInfoAttempts
    // requests.
    server.setReply("/channelread/channel", CannedReply::json("not json"));
    TfrmChannelBlog &form = ChannelBlogForm(context);
    QSignalSpy answered(&form, &TfrmChannelBlog::ChannelInfoAnswered);
    form.OpenChannel(u"4"_s);
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 1; }, kAnswerMs));
    // The second signal argument carries the status.
    EXPECT_EQ(answered.at(0).at(1).toString(), kStatusNoAnswer);
    EXPECT_EQ(channelInfoRequests(), TfrmChannelBlog::kInfoAttempts);
}

TEST_F(ChannelBlogFrm, OpeningPostsTheVisitOfTheOwnUser)
{
    server.setReply("/channelread/channel", CannedReply::json(channelAnswer("6", "频道丙", "0")));
    ChannelBlogForm(context).OpenChannel(u"6"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Returns false until a request to the log path appears, then judges only the first
            // such request's form body.
            for (const auto &request : server.requests()) {
                if (request.path() == "/channelwrite/channel_log.do")
                    return request.body == "ci_id=6&ui_id=7";
            }
            return false;
        },
        kAnswerMs));
}

TEST_F(ChannelBlogFrm, LoadMoreStripShowsOnlyWhileTheListIsFullAndMorePagesCanCome)
{
    server.setReply("/channelread/channel", CannedReply::json(channelAnswer("6", "频道丙", "0")));
    server.setReply("/message/load", CannedReply::json(R"({"status":"0","error":"","make":"1","data":[]})"));
    OpenChannelBlog(context, u"6"_s);
    TfrmChannelBlog &form = ChannelBlogForm(context);
    QSignalSpy answered(form.FeedLoader, &TFeedLoader::FeedAnswered);
    // Waits for the first feed answer so that the empty initial load is finished before rows are
    // added by hand.
    ASSERT_TRUE(test::waitUntil([&] { return answered.count() == 1; }, kAnswerMs));
    // Builds count records with ids first..first+count-1, each with the same creation time.
    const auto page = [](int first, int count) {
        TKwoDataList records;
        for (int i = first; i < first + count; ++i) {
            auto data = std::make_unique<TLoadNewData>();
            data->message.mi_id = QString::number(i);
            data->message.mi_content = u"第%1条"_s.arg(i);
            data->message.mi_createtime = u"1700000000000"_s;
            records.append(TKwoData(std::move(data)));
        }
        return records;
    };
    // One row does not fill the view, so the strip stays hidden.
    form.sbxMyInfo->AddData(page(0, 1), amAppend);
    EXPECT_FALSE(form.pnlMyInfoLoadmore->isVisible());
    form.sbxMyInfo->AddData(page(1, 12), amAppend);
    // Guards the premise: 13 rows must overflow the viewport for the next check to mean anything.
    ASSERT_GT(form.sbxMyInfo->ContentHeight(), form.sbxMyInfo->viewport()->height());
    EXPECT_TRUE(form.pnlMyInfoLoadmore->isVisible());
    // With LoadMoreStop set, the strip is hidden even though the list still overflows.
    form.sbxMyInfo->LoadMoreStop = true;
    form.sbxMyInfo->AddData(page(13, 1), amAppend);
    EXPECT_FALSE(form.pnlMyInfoLoadmore->isVisible());
}

} // namespace
