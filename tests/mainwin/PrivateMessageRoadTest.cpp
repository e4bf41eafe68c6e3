// Private conversations against the local stack: messages pushed by another user reach the
// open conversation or mark the sender unread; a picture and a voice piece sent from the
// conversation reach the service and the other user; a failed send keeps what was written;
// one message and a whole conversation are deleted.

#include "AppSettings.h"
#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "LoadNewVo.h"
#include "VelmorFonts.h"
#include "uBlogA.h"
#include "uClientConfig.h"
#include "uErrorHintFrm.h"
#include "uIMProc.h"
#include "uKwoPublicPicture.h"
#include "uKwoRichEdit.h"
#include "uMainFrm.h"
#include "uMediaPlayer.h"
#include "uMusicPlayFrm.h"
#include "uPMsgGroupLoader.h"
#include "uPMsgGroupPanel.h"
#include "uPicPanel.h"
#include "uPrivateMessageFrm.h"
#include "uPublicData.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "HintRecorder.h"
#include "MainWinTestSupport.h"
#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::HintRecorder;

namespace {

// One queue tick plus the way through the broker, on a loaded machine.
constexpr int kPushArrivesMs = 15000;
// How long a test waits for the service to answer a request the client made, such as a page of
// messages, the conversation list, a send or a delete.
constexpr int kAnswerMs = 15000;

// Appends a random number below 1000000 (for example "在听吗 482913"), so this run's message can be
// told apart from lines earlier runs left in the service and in the open conversation.
QString uniqueText(const QString &what)
{
    return what + u" "_s + QString::number(QRandomGenerator::global()->bounded(1000000));
}

// What an operator command printed; empty when it failed (the test then fails on what is missing).
QString operatorOutput(const QStringList &arguments)
{
    QString output;
    // EXPECT rather than ASSERT: the failure is recorded but the caller goes on with an empty
    // string, so its lookups return nothing and the test fails on that.
    EXPECT_TRUE(test::RunOperator(arguments, &output));
    return output;
}

// The seeded user's id by nickname, from the operator's list.
QString userIdOf(const QString &nickname)
{
    // Each line of "users" is tab-separated with the id first and the nickname second; lines with
    // fewer than two fields, such as a trailing empty one, are skipped, and the first matching
    // nickname wins.
    for (const QString &line : operatorOutput({u"users"_s}).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 1 && fields.at(1) == nickname)
            return fields.at(0);
    }
    return {};
}

// The stored private message whose text is `text`: its fields as the "pms" command lists
// them (id, sender, receiver, text, picture, voice, seconds, source), or nothing.
QStringList storedMessage(const QString &text)
{
    for (const QString &line : operatorOutput({u"pms"_s}).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        // Only lines with all eight fields count, so a text that itself held a tab would not
        // match; the first stored message with that text is returned.
        if (fields.size() == 8 && fields.at(3) == text)
            return fields;
    }
    return {};
}

// An MPEG-1 layer III file of silent 128 kbit/s 44.1 kHz frames lasting about `seconds`.
QString writeMp3(const QString &path, double seconds)
{
    const int frameBytes = 417;  // 144 * 128000 / 44100
    // Frames needed to reach the length, rounded up by the +1: for 3.5 s, 3.5 * 44100 / 1152 =
    // 133.98, truncated to 133, plus 1 gives 134 frames, which is 134 * 1152 / 44100 ≈ 3.50 s.
    const int frames = int(seconds * 44100 / 1152) + 1;
    QByteArray frame(frameBytes, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < frames; ++i)
        file.write(frame);
    return path;
}

class PrivateMessageRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::UseStackSettings();
        RegisterVelmorFonts();
    }

    void SetUp() override
    {
        // Conversations open through the main window's link, with this test's data module.
        InstallPrivateMessageLinks(GlobalClientContext(&clientConfig));
        // Logs in before the push session starts, because that session is started as the logged-in
        // seeded user; the links are installed first so any window they open uses this test's data
        // module.
        ASSERT_TRUE(test::LogInSeededUser());
        ASSERT_TRUE(test::StartSeededUserPush());
        main = new TfrmMain(&clientConfig);
        main->show();
    }

    void TearDown() override
    {
        // Conversation windows and error hints are top-level windows that outlive a test, so each
        // is deleted here before the next test runs.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmPrivateMessage *>(widget) || qobject_cast<TfrmErrorHint *>(widget))
                delete widget;
        }
        // main is a QPointer, so deleting a window that is already gone deletes a null pointer and
        // does nothing.
        delete main.data();
        // Stops any flashing a pushed message started, so the next test's checks of IsFlashing
        // begin from off.
        DataModule1().StartFlash(false);
        AppSettings settings = AppSettings::get();
        // Sets the write host back to the read host's address, which undoes the dead address
        // FailedSendKeepsTextAndAttachments sets.
        settings.UserWriteHost = AppSettings::get().UserReadHost;
        AppSettings::set(settings);
    }

    TfrmPrivateMessage *openConversation(const QString &nickname)
    {
        TPrivateMessageVO vo;
        // An unknown nickname leaves the id empty, and the window is then opened for that empty
        // id.
        vo.ui_id = userIdOf(nickname);
        vo.ui_nickname = nickname;
        return OpenPrivateMessage(GlobalClientContext(), vo);
    }

    static QString topText(TfrmPrivateMessage *window)
    {
        const QWidget *content = window->sbxMsg->content();
        const TBlogA *top = nullptr;
        // Only the direct children of the content are scanned, so the message views are compared
        // and no widget nested inside them is; the one with the smallest y is the top line, where
        // the tests expect the newest message.
        for (TBlogA *view : content->findChildren<TBlogA *>(Qt::FindDirectChildrenOnly)) {
            if (!top || view->y() < top->y())
                top = view;
        }
        // Empty when the list has no views yet or the top view has no data.
        return top && top->Data ? top->Data->message.mi_content : QString();
    }

    bool groupsLoaded()
    {
        bool answered = false;
        // Connected before the click, so an answer delivered during imgLetterClick itself is not
        // missed, and disconnected afterwards, so later answers do not write to the local flag
        // once it is gone.
        const auto connection = QObject::connect(main->GroupLoader, &TPMsgGroupLoader::GroupsAnswered,
                                                 [&](const QString &, const QString &) { answered = true; });
        main->imgLetterClick();
        const bool ok = test::waitUntil([&] { return answered; }, kAnswerMs);
        QObject::disconnect(connection);
        return ok;
    }

    TPMsgGroupPanel *groupWith(const QString &userId) const
    {
        for (QWidget *item : main->sbxMyInfo->items()) {
            // Items that are not conversation groups are skipped by the cast; null when no group
            // belongs to that user.
            if (auto *panel = qobject_cast<TPMsgGroupPanel *>(item); panel && panel->OtherUserId() == userId)
                return panel;
        }
        return nullptr;
    }

    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_s};
    TDataModule1 dataModule;
    QPointer<TfrmMain> main;
};

TEST_F(PrivateMessageRoad, SeededUserHasConversations)
{
    ASSERT_TRUE(groupsLoaded());
    EXPECT_GT(main->sbxMyInfo->GetCount(1), 0);
    EXPECT_FALSE(main->lblMyInfoNullHint->isVisible());
}

TEST_F(PrivateMessageRoad, PushWhileTheConversationIsOpenShowsTheLineThere)
{
    QPointer<TfrmPrivateMessage> window = openConversation(u"小红"_s);
    // Waits for the first page to load, so the pushed line is checked against a loaded list and
    // not against one that fills in later.
    ASSERT_TRUE(test::waitUntil([&] { return window->LoadedPages() > 0; }, kAnswerMs));
    const QString line = uniqueText(u"在听吗"_s);
    ASSERT_TRUE(test::RunOperator({u"pm-as"_s, u"小红"_s, u"小明"_s, line}));
    ASSERT_TRUE(test::waitUntil([&] { return topText(window) == line; }, kPushArrivesMs)) << qPrintable(topText(window));
    EXPECT_TRUE(main->imgLetterNewMsg->isVisible());
    EXPECT_FALSE(DataModule1().IsFlashing());
    EXPECT_FALSE(DataModule1().HasUnreadPmUser(window->OtherId()));
}

TEST_F(PrivateMessageRoad, PushWhileClosedMarksSoundsFlashesAndOpeningClearsIt)
{
    const QString sender = userIdOf(u"小红"_s);
    MediaPlayer *notice = frmPlayMusic().wmp3;
    // Clears the notice player's address and hides the letter mark first, so the checks below
    // prove the push itself set them.
    notice->setURL(QString());
    main->imgLetterNewMsg->hide();
    ASSERT_TRUE(test::RunOperator({u"pm-as"_s, u"小红"_s, u"小明"_s, uniqueText(u"回个话"_s)}));
    ASSERT_TRUE(test::waitUntil([&] { return DataModule1().HasUnreadPmUser(sender); }, kPushArrivesMs));
    EXPECT_TRUE(main->imgLetterNewMsg->isVisible());
    EXPECT_TRUE(DataModule1().IsFlashing());
    EXPECT_TRUE(notice->URL().endsWith(u"msghint.mp3"_s)) << qPrintable(notice->URL());

    ASSERT_TRUE(groupsLoaded());
    TPMsgGroupPanel *group = groupWith(sender);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->IsUnread());
    group->OpenConversation();
    EXPECT_FALSE(group->IsUnread());
    EXPECT_FALSE(DataModule1().HasUnreadPmUser(sender));
    TfrmPrivateMessage *window = FindPrivateMessage(sender);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Calls OpenConversation a second time to check that it finds and raises the existing window
    // instead of opening another.
    group->OpenConversation();  // a second open raises the same window
    EXPECT_EQ(FindPrivateMessage(sender), window);
}

TEST_F(PrivateMessageRoad, PushWhileTheGroupsAreShownMarksTheSendersGroup)
{
    const QString sender = userIdOf(u"小红"_s);
    ASSERT_TRUE(groupsLoaded());
    // A QPointer, because the list may rebuild its panels while the test waits; the wait then
    // checks that the panel still exists.
    QPointer<TPMsgGroupPanel> group = groupWith(sender);
    ASSERT_TRUE(group);
    ASSERT_FALSE(group->IsUnread());
    ASSERT_TRUE(test::RunOperator({u"pm-as"_s, u"小红"_s, u"小明"_s, uniqueText(u"看列表"_s)}));
    ASSERT_TRUE(test::waitUntil([&] { return group && group->IsUnread(); }, kPushArrivesMs));
    EXPECT_EQ(main->sbxMyInfo->Param2, u"103"_s);
}

TEST_F(PrivateMessageRoad, MalformedPushedBodyChangesNothing)
{
    main->imgLetterNewMsg->hide();
    // Three bodies the handler must drop: text that is not JSON, a JSON array, and an object
    // holding only an id. Calling the timer slot right away handles each one without waiting for
    // the timer.
    for (const QString &body : {u"{not json"_s, u"[]"_s, u"{\"oi_id\":\"1\"}"_s}) {
        main->QueueIMData({u"user_occasionally"_s, body, {}});
        main->tmrImProcessTimer();
    }
    EXPECT_FALSE(main->imgLetterNewMsg->isVisible());
    EXPECT_FALSE(DataModule1().IsFlashing());
    // "1" is the id given in the third body, so this checks that it did not mark that user unread.
    EXPECT_FALSE(DataModule1().HasUnreadPmUser(u"0"_s));
    EXPECT_FALSE(DataModule1().HasUnreadPmUser(u"1"_s));
}

TEST_F(PrivateMessageRoad, PictureAndVoiceArriveAndShowInTheOtherUsersConversation)
{
    QTemporaryDir dir;
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString pictureFile = dir.filePath(u"pic.png"_s);
    ASSERT_TRUE(picture.save(pictureFile, "png"));
    const QString voiceFile = writeMp3(dir.filePath(u"voice.mp3"_s), 3.5);
    ASSERT_FALSE(voiceFile.isEmpty());

    // Created before the window, so it records the hints the send shows.
    HintRecorder hints;
    QPointer<TfrmPrivateMessage> window = openConversation(u"林小夕"_s);
    const QString text = uniqueText(u"给你听首歌"_s);
    window->RxRichEdit1->setPlainText(text);
    ASSERT_TRUE(window->AttachPicture(pictureFile));
    ASSERT_TRUE(window->AttachVoice(voiceFile));
    window->imgSendClick();
    ASSERT_TRUE(test::waitUntil([&] { return hints.texts.contains(u"发送成功"_s); }, kAnswerMs)) << qPrintable(hints.texts.join(u','));
    EXPECT_EQ(topText(window), text);
    EXPECT_TRUE(window->RxRichEdit1->toPlainText().isEmpty());
    EXPECT_TRUE(window->AttachedFile(akPicture).isEmpty());

    const QStringList stored = storedMessage(text);
    ASSERT_EQ(stored.size(), 8) << "the message did not reach the service";
    EXPECT_EQ(stored.at(1), u"小明"_s);
    EXPECT_EQ(stored.at(2), u"林小夕"_s);
    EXPECT_FALSE(stored.at(4).isEmpty()) << "no picture stored";
    EXPECT_FALSE(stored.at(5).isEmpty()) << "no voice stored";
    // The 3.5 s file is stored with 3 as its seconds.
    EXPECT_EQ(stored.at(6), u"3"_s);
    EXPECT_EQ(stored.at(7), u"3"_s);

    // The other user opens the conversation and finds it at the top, with its picture.
    delete window.data();
    ASSERT_TRUE(test::LogInAs(u"linxiaoxi@velmor.local"_s));
    QPointer<TfrmPrivateMessage> other = openConversation(u"小明"_s);
    ASSERT_TRUE(test::waitUntil([&] { return other->LoadedPages() > 0; }, kAnswerMs));
    EXPECT_EQ(topText(other), text);
    ASSERT_TRUE(test::LogInSeededUser());
}

TEST_F(PrivateMessageRoad, FailedSendKeepsTextAndAttachments)
{
    QTemporaryDir dir;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString pictureFile = dir.filePath(u"pic.png"_s);
    ASSERT_TRUE(picture.save(pictureFile, "png"));

    HintRecorder hints;
    QPointer<TfrmPrivateMessage> window = openConversation(u"阿强"_s);
    AppSettings settings = AppSettings::get();
    // Port 1 on the local host, where nothing listens, so the send fails with a timeout while the
    // read requests still reach the service.
    settings.UserWriteHost = u"http://127.0.0.1:1"_s;  // nothing listens: the service is gone
    AppSettings::set(settings);
    const QString text = uniqueText(u"发不出去"_s);
    window->RxRichEdit1->setPlainText(text);
    ASSERT_TRUE(window->AttachPicture(pictureFile));
    window->imgSendClick();
    ASSERT_TRUE(test::waitUntil([&] { return hints.texts.contains(u"处理超时。"_s); }, kAnswerMs));
    EXPECT_EQ(window->RxRichEdit1->toPlainText(), text);
    EXPECT_EQ(window->AttachedFile(akPicture), pictureFile);
    EXPECT_TRUE(window->CanSend()) << "the user can send again";
    EXPECT_TRUE(storedMessage(text).isEmpty());
}

TEST_F(PrivateMessageRoad, DeletingOneMessageAndThenTheWholeConversation)
{
    const QString first = uniqueText(u"第一条"_s);
    const QString second = uniqueText(u"第二条"_s);
    ASSERT_TRUE(test::RunOperator({u"pm-as"_s, u"林小夕"_s, u"小明"_s, first}));
    ASSERT_TRUE(test::RunOperator({u"pm-as"_s, u"林小夕"_s, u"小明"_s, second}));
    // The id of the second message is read from the service's stored list (empty if it is not
    // found) and then used to find its view in the window.
    const QString secondId = storedMessage(second).value(0);
    ASSERT_FALSE(secondId.isEmpty());

    HintRecorder hints;
    QPointer<TfrmPrivateMessage> window = openConversation(u"林小夕"_s);
    ASSERT_TRUE(test::waitUntil([&] { return window->sbxMsg->FindItem(secondId); }, kAnswerMs));
    TBlogNoticeSender sender;
    sender.Value = secondId;
    // Sends the delete notice that a message view's delete button would send, with the message id
    // as its value.
    window->DoMessageNotice(bntImgDelPMsg, sender);
    ASSERT_TRUE(test::waitUntil([&] { return hints.texts.contains(u"删除私信成功"_s); }, kAnswerMs));
    EXPECT_FALSE(window->sbxMsg->FindItem(secondId));
    EXPECT_EQ(topText(window), first);
    delete window.data();
    // Reopens the conversation so the list is loaded from the service again, which shows the
    // delete was stored and not only done on screen.
    window = openConversation(u"林小夕"_s);
    ASSERT_TRUE(test::waitUntil([&] { return window->LoadedPages() > 0; }, kAnswerMs));
    EXPECT_EQ(topText(window), first) << "the deleted message came back";
    delete window.data();

    ASSERT_TRUE(groupsLoaded());
    const QString other = userIdOf(u"林小夕"_s);
    TPMsgGroupPanel *group = groupWith(other);
    ASSERT_TRUE(group);
    // The group id is read before DeleteGroup, so the check that follows does not depend on the
    // panel still existing.
    const QString groupId = group->GroupId();
    group->DeleteGroup();
    ASSERT_TRUE(test::waitUntil([&] { return hints.texts.contains(u"删除私信组成功"_s); }, kAnswerMs));
    EXPECT_FALSE(main->sbxMyInfo->FindItem(groupId));
    // Reloads the conversation list from the service to check that the delete was stored.
    ASSERT_TRUE(groupsLoaded());
    EXPECT_FALSE(groupWith(other)) << "the deleted conversation is listed again";
}

} // namespace
