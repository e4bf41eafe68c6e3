// Writing against the local stack: a chat-room line with an emoticon and a picture sent from
// the composer comes back pushed at the top of the chat room; a comment and a forward reach
// the service; collect, remove the collection and delete act on the service and the list;
// a note to the programme on air reaches the host.

#include "DeleteMessageCollectionVo.h"
#include "DeleteMessageVo.h"
#include "KwoScrollBoxNew.h"
#include "LoadNewVo.h"
#include "VelmorFonts.h"
#include "uBlogA.h"
#include "uClientConfig.h"
#include "uContentEt.h"
#include "uErrorHintFrm.h"
#include "uIMProc.h"
#include "uKwoNetImage.h"
#include "uKwoPublicPicture.h"
#include "uKwoRichEdit.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uPlayerStrip.h"
#include "uPublicData.h"
#include "uSendBlogFrm.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "HintRecorder.h"

#include "MainWinTestSupport.h"
#include "TestEnv.h"
#include "WidgetClick.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::HintRecorder;

namespace {

// Wait limits in milliseconds; each wait ends as soon as its condition holds.
constexpr int kListLoadMs = 10000;
constexpr int kAnswerMs = 15000;
constexpr int kPushArrivesMs = 10000;

using velmor::test::click;

// A random suffix below 1,000,000 tells this run's lines apart from earlier ones on the same
// stack, e.g. "x" becomes "x 482113".
QString uniqueText(const QString &what)
{
    return what + u" "_s + QString::number(QRandomGenerator::global()->bounded(1000000));
}

// Each test gets a freshly logged-in seeded user, its push session and a main window whose list
// has loaded. Members are built in declaration order, so clientConfig can use configDir's path.
class ComposerRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::UseStackSettings();
        RegisterVelmorFonts();
    }

    // The order matters: links first, so the composers they open use this test's data module, then
    // login and push, and only then the window. An ASSERT failure here ends the test before its
    // body runs.
    void SetUp() override
    {
        // The composers the links open work with this test's data module.
        InstallComposerLinks(GlobalClientContext(&clientConfig));
        ASSERT_TRUE(test::LogInSeededUser());
        ASSERT_TRUE(test::StartSeededUserPush());
        main = new TfrmMain(&clientConfig);
        main->show();
        ASSERT_TRUE(listLoaded());
    }

    void TearDown() override
    {
        // Deleting a null pointer does nothing, so keys with no open composer need no check.
        for (const QString &key : ComposerKeys())
            delete FindComposer(key);
        delete main.data();
        // topLevelWidgets returns a copy of the list, so deleting hint windows during the loop is
        // allowed.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmErrorHint *>(widget))
                delete widget;
        }
        // Stops any flashing so the next test starts from a still tray.
        DataModule1().StartFlash(false);
    }

    static QString ownId() { return DataModule1().LoginResponse->data.ui_id; }

    bool listLoaded() const
    {
        // The loading panel hides once the list has its answer; false after 10 s.
        return test::waitUntil([&] { return !main->pnlMyInfoLoad->isVisible(); }, kListLoadMs);
    }

    TBlogA *topPanel() const
    {
        // Null when the list is empty or its first item is not a message panel.
        const QList<QWidget *> &items = main->sbxMyInfo->items();
        return items.isEmpty() ? nullptr : qobject_cast<TBlogA *>(items.first());
    }

    TBlogA *panelOf(const QString &messageId) const
    {
        return qobject_cast<TBlogA *>(main->sbxMyInfo->FindItem(messageId));
    }

    // Posts as another user (or the own one) through the operator; the new message's id.
    static QString postAs(const QString &command, const QString &user, const QString &text)
    {
        QString out;
        // EXPECT rather than ASSERT because ASSERT can only be used in a void function. The id is
        // the second space-separated field of the trimmed output, e.g. "x 42" gives "42"; failed
        // output gives an empty id.
        EXPECT_TRUE(test::RunOperator({command, user, text}, &out));
        return out.trimmed().section(u' ', 1);
    }

    bool hintShown(const QString &text, int times = 1) const
    {
        // Counts recorded hints equal to the text, so a times of 2 waits for two identical
        // answers.
        return test::waitUntil([&] { return hints.texts.count(text) >= times; }, kAnswerMs);
    }

    // Types into a composer and sends; waits for the result overlay (or the window's end).
    static void typeAndSend(TfrmSendBlog *composer, const QString &text, int face = 0)
    {
        // The text goes in before the emoticon, which is why the tests expect the emoticon's tag
        // right after the line; a face of 0 adds none.
        composer->RxRichEdit1->insertPlainText(text);
        if (face)
            InsertGifFace(*composer->RxRichEdit1, face);
        composer->imgSendClick();
    }

    // What a panel's more menu raises for a message of the own user.
    template <class Request>
    void notice(TBlogNoticeType type, const QString &messageId)
    {
        // The request's ownership moves into the sender, so it stays alive for as long as
        // DoItemNotice needs it.
        TBlogNoticeSender sender;
        auto request = std::make_unique<Request>();
        request->ui_id = ownId();
        request->mi_id = messageId;
        sender.Request = std::move(request);
        main->DoItemNotice(type, sender);
    }

    // Declared first so it is destroyed last and records hints right up to the end of TearDown.
    HintRecorder hints;
    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_s};
    TDataModule1 dataModule;
    // A QPointer, so TearDown's delete sees null if the window is already gone.
    QPointer<TfrmMain> main;
};

TEST_F(ComposerRoad, ChatRoomLineWithAnEmoticonAndAPictureComesBackAtTheTop)
{
    QTemporaryDir dir;
    // A 64 by 48 filled picture saved as PNG is the attachment.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 200));
    const QString file = dir.filePath(u"pic.png"_s);
    ASSERT_TRUE(picture.save(file, "png"));

    main->imgTalkInChatroom->OnClick(main->imgTalkInChatroom);
    // The QPointer goes null when the composer is deleted; that is how the wait below tells that
    // it closed.
    QPointer<TfrmSendBlog> composer = FindComposer(kComposerChatRoom);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->windowTitle(), u"发送聊天室信息"_s);
    ASSERT_TRUE(composer->AttachPicture(file));
    const QString line = uniqueText(u"你好"_s);
    typeAndSend(composer, line, 1);
    ASSERT_TRUE(test::waitUntil([&] { return composer.isNull(); }, kAnswerMs)) << "the chat-room composer stays open";

    // The line comes back only by push, so the wait lasts until the newest panel carries it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return topPanel() && topPanel()->Data && topPanel()->Data->message.mi_content.contains(line); },
        kPushArrivesMs));
    const TLoadNewInfo &message = topPanel()->Data->message;
    // Emoticon 1 is expected to come back as its text tag, right after the line.
    EXPECT_TRUE(message.mi_content.contains(line + u"[开心]"_s)) << qPrintable(message.mi_content);
    EXPECT_FALSE(message.mi_image_b.isEmpty());
    EXPECT_NE(topPanel()->Picture(), nullptr);
    bool animatedFace = false;
    // The emoticon must be drawn with the resource face_1_1, not only stored as text.
    for (const TEtFacePicture *face : topPanel()->findChildren<TEtFacePicture *>())
        animatedFace = animatedFace || face->ResName() == u"face_1_1"_s;
    EXPECT_TRUE(animatedFace) << "the emoticon is not drawn as its animated picture";
}

TEST_F(ComposerRoad, CommentAndForwardReachTheService)
{
    const QString original = uniqueText(u"@小明 评论我"_s);
    // Posted by another user and mentioning the seeded one, so it appears in the mention list.
    const QString messageId = postAs(u"post-as"_s, u"小红"_s, original);
    ASSERT_FALSE(messageId.isEmpty());
    main->imgMentionClick();
    ASSERT_TRUE(listLoaded());
    ASSERT_TRUE(test::waitUntil([&] { return panelOf(messageId) != nullptr; }, kListLoadMs));

    click(panelOf(messageId)->imgPL);
    // Each message has its own comment composer, keyed by the message id.
    QPointer<TfrmSendBlog> comment = FindComposer(kComposerComment + messageId);
    ASSERT_TRUE(comment);
    EXPECT_TRUE(comment->windowTitle().startsWith(u"评论 @小明 评论我"_s)) << qPrintable(comment->windowTitle());
    // The comment composer opens already mentioning the message's author.
    EXPECT_EQ(RichEditToText(*comment->RxRichEdit1), u" @小红 "_s);
    const QString commentText = uniqueText(u"说得好"_s);
    // Emoticon 15 is looked for as its tag after the comment text in the sent comments.
    typeAndSend(comment, commentText, 15);
    ASSERT_TRUE(test::waitUntil([&] { return comment->ResultShown(); }, kAnswerMs));
    EXPECT_EQ(comment->ResultText(), u"评论发送成功!"_s);
    // Closing after the result; the forward below opens its own composer.
    comment->imgEBackClick();
    EXPECT_TRUE(test::waitUntil([&] { return comment.isNull(); }));

    click(panelOf(messageId)->imgZF);
    QPointer<TfrmSendBlog> forward = FindComposer(kComposerForward + messageId);
    ASSERT_TRUE(forward);
    typeAndSend(forward, uniqueText(u"转给大家"_s));
    ASSERT_TRUE(test::waitUntil([&] { return forward->ResultShown(); }, kAnswerMs));
    EXPECT_EQ(forward->ResultText(), u"微博转发成功!"_s);

    // The comment is among the sent comments.
    main->imgCommentClick();
    // The sent-comments tab of the comment list.
    main->lblSendCommondClick();
    ASSERT_TRUE(listLoaded());
    EXPECT_TRUE(test::waitUntil(
        [&] {
            for (QWidget *item : main->sbxMyInfo->items()) {
                auto *panel = qobject_cast<TBlogA *>(item);
                if (panel && panel->Data && panel->Data->message.mi_content.contains(commentText + u"[大笑]"_s))
                    return true;
            }
            return false;
        },
        kListLoadMs));
}

TEST_F(ComposerRoad, CollectThenCollectAgainThenRemoveTheCollection)
{
    const QString messageId = postAs(u"post-as"_s, u"小红"_s, uniqueText(u"@小明 收藏我"_s));
    main->imgMentionClick();
    ASSERT_TRUE(listLoaded());
    ASSERT_TRUE(test::waitUntil([&] { return panelOf(messageId) != nullptr; }, kListLoadMs));

    panelOf(messageId)->RunMenuItem(u"收藏"_s);
    // The more button stays busy while the request is out and must be free again once the answer
    // hint shows.
    EXPECT_TRUE(panelOf(messageId)->MoreBusy());
    ASSERT_TRUE(hintShown(u"收藏成功"_s));
    EXPECT_FALSE(panelOf(messageId)->MoreBusy()) << "the more button is not given back";
    panelOf(messageId)->RunMenuItem(u"收藏"_s);
    // A second collection of the same message is refused with its own hint.
    ASSERT_TRUE(hintShown(u"不能重复收藏"_s));
    EXPECT_FALSE(panelOf(messageId)->MoreBusy());

    // Removing the collection goes through the same path the panel's menu uses.
    notice<TDeleteMessageCollectionRequest>(bntImgDelSC, messageId);
    EXPECT_TRUE(hintShown(u"删除成功"_s));
}

TEST_F(ComposerRoad, TwoDeletesInFlightBothSettleAndLeaveTheList)
{
    const QString first = postAs(u"chat-as"_s, u"小明"_s, uniqueText(u"删我一"_s));
    const QString second = postAs(u"chat-as"_s, u"小明"_s, uniqueText(u"删我二"_s));
    ASSERT_TRUE(test::waitUntil([&] { return panelOf(first) && panelOf(second); }, kPushArrivesMs));
    // Both deletes are sent before either answer arrives, so two requests are in flight at once.
    for (const QString &id : {first, second})
        notice<TDeleteMessageRequest>(bntImgDel, id);
    // Two equal hints, one for each delete.
    EXPECT_TRUE(hintShown(u"删除成功"_s, 2));
    EXPECT_TRUE(test::waitUntil([&] { return !panelOf(first) && !panelOf(second); }, kAnswerMs));
}

TEST_F(ComposerRoad, NoteToTheProgrammeOnAirReachesTheHost)
{
    // The note needs a programme on air to go to; the wait covers the data module not yet knowing
    // it.
    ASSERT_TRUE(test::waitUntil([] { return !DataModule1().CurrentItemInfo->data.if_id.isEmpty(); }, kAnswerMs))
        << "no programme on air";
    main->Strip->imgNote->OnClick(main->Strip->imgNote);
    QPointer<TfrmSendBlog> composer = FindComposer(kComposerNote);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->windowTitle(), u"发送小纸条"_s);
    const QString note = uniqueText(u"想听老歌"_s);
    typeAndSend(composer, note, 1);
    ASSERT_TRUE(test::waitUntil([&] { return composer->ResultShown(); }, kAnswerMs));
    EXPECT_EQ(composer->ResultText(), u"小纸条发送成功!"_s);
    // The operator lists the host's notes one per line, with the note id in the first
    // tab-separated column.
    QString notes;
    ASSERT_TRUE(test::RunOperator({u"notes"_s}, &notes));
    QString noteId;
    for (const QString &line : notes.split(u'\n')) {
        if (line.contains(note + u"[开心]"_s))
            noteId = line.section(u'\t', 0, 0);
    }
    ASSERT_FALSE(noteId.isEmpty()) << "the note did not reach the host";
    // The host's reply comes back by push into the note strip.
    ASSERT_TRUE(test::RunOperator({u"reply-note"_s, noteId, uniqueText(u"马上播放"_s)}));
    EXPECT_TRUE(test::waitUntil([&] { return main->pnlSmallnoteReback->isVisible(); }, kPushArrivesMs));
}

TEST_F(ComposerRoad, NewMessageButtonOpensTheMessageComposer)
{
    // Opens the new-message composer through the button's click handler, as a click would.
    main->imgSendBlog->OnClick(main->imgSendBlog);
    TfrmSendBlog *composer = FindComposer(kComposerNewMessage);
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->windowTitle(), u"发送语博"_s);
    EXPECT_EQ(composer->lblTopName->text(), u"Velmor"_s);
}

} // namespace
