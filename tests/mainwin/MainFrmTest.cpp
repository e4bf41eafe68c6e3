// The main and mini windows against the reference service and the broker of the local
// stack: lists, marks, pushed events, close actions and the switch between the two views.

#include "AppSettings.h"
#include "ClientContext.h"
#include "KwoScrollBox.h"
#include "KwoScrollBoxNew.h"
#include "LoadNewVo.h"
#include "uBlogA.h"
#include "uBootFrm.h"
#include "uClientConfig.h"
#include "uIMProc.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uKwoPublicText.h"
#include "uMainFrm.h"
#include "uMainSmallFrm.h"
#include "uMediaPlayer.h"
#include "uMusicPlayFrm.h"
#include "uPrivateMessageFrm.h"
#include "uPublicData.h"
#include "uUpdate.h"
#include "ScopedState.h"
#include "UpdateTestKit.h"
#include "VelmorFonts.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QApplication>
#include <QSystemTrayIcon>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSemaphore>
#include <QStandardPaths>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "MainWinTestSupport.h"
#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

constexpr int kListLoadMs = 15000;
// One queue tick (1000 ms) plus the way through the broker, with room for a busy machine
// running the broker's JVM: waiting ends as soon as the push is in.
constexpr int kPushArrivesMs = 15000;

class MainFrm : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::UseStackSettings();
        RegisterVelmorFonts();
    }

    void SetUp() override
    {
        ASSERT_TRUE(test::LogInSeededUser());
        ASSERT_TRUE(test::StartSeededUserPush());
    }

    void TearDown() override
    {
        delete mini.data();
        delete main.data();
        DataModule1().StartFlash(false);
    }

    static QString ownId() { return DataModule1().LoginResponse->data.ui_id; }

    void openWindows(std::shared_ptr<TUpdateChecker> updater = {})
    {
        main = new TfrmMain(&clientConfig, std::move(updater));
        mini = new TfrmMainSmall(&clientConfig);
        main->show();
    }

    bool listLoaded() const
    {
        return test::waitUntil([&] { return !main->pnlMyInfoLoad->isVisible(); }, kListLoadMs);
    }

    // The message panels on show, top first.
    QStringList shownContents() const
    {
        QStringList contents;
        for (QWidget *item : main->sbxMyInfo->items()) {
            if (auto *panel = qobject_cast<TBlogA *>(item); panel && panel->Data)
                contents << panel->Data->message.mi_content;
        }
        return contents;
    }

    static QString uniqueText(const QString &what)
    {
        return what + u" "_s + QString::number(QRandomGenerator::global()->generate());
    }

    // Handles what is queued. On a busy machine a batch may give the thread back after its
    // time slice and go on from the event loop: the queue is waited empty.
    void tick()
    {
        main->tmrImProcessTimer();
        EXPECT_TRUE(test::waitUntil([&] { return main->PendingIMData() == 0; }, 15000));
    }

    // A real pushed chat-room line, taken before the window sees it (empty on timeout).
    TIMData capturedChatRoomLine(const QString &what)
    {
        TIMDataQueue captured; // a real pushed body, taken before the window sees it
        DMIMProc()->setReceiver(&captured);
        const ::testing::AssertionResult sent = test::RunOperator({u"chat-as"_s, u"小红"_s, uniqueText(what)});
        if (sent)
            test::waitUntil([&] { return captured.count() > 0; }, kPushArrivesMs);
        DMIMProc()->setReceiver(main);
        EXPECT_TRUE(sent);
        const QList<TIMData> lines = captured.takeAll();
        return lines.isEmpty() ? TIMData{} : lines.first();
    }

    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_s};
    TDataModule1 dataModule;
    QPointer<TfrmMain> main;
    QPointer<TfrmMainSmall> mini;
};

TEST_F(MainFrm, OpensOnTheChatRoomWithTheSeededLinesAndTheLoginMarks)
{
    DataModule1().LoginResponse->data.uc_new_at = u"0"_s;
    DataModule1().LoginResponse->data.uc_new_comment = u"3"_s;
    DataModule1().LoginResponse->data.uc_new_occasionally = u"0"_s;
    openWindows();
    EXPECT_EQ(main->CurrentHeader(), main->pnlChatroom_top);
    EXPECT_EQ(main->sbxMyInfo->Param2, u"100"_s);
    ASSERT_TRUE(listLoaded());
    EXPECT_GT(main->sbxMyInfo->GetCount(1), 0);
    EXPECT_FALSE(main->lblMyInfoNullHint->isVisible());
    EXPECT_FALSE(main->imgMentionMsgNew->isVisible());
    EXPECT_TRUE(main->imgCommentMsgNew->isVisible());
    EXPECT_FALSE(main->imgLetterNewMsg->isVisible());
    EXPECT_EQ(DataModule1().MainFormRef, main.data());
    EXPECT_EQ(DataModule1().MiniFormRef, mini.data());
    EXPECT_TRUE(test::waitUntil([] { return frmPlayMusic().GetPlayState(false) == PlayState::kPlaying; }, 15000))
        << "the live stream of the stack does not play";
}

TEST_F(MainFrm, ChatRoomLineOfAnotherUserAppearsAtTheTopWithoutReload)
{
    openWindows();
    ASSERT_TRUE(listLoaded());
    const QString requestKey = main->sbxMyInfo->Param1;
    const QString line = uniqueText(u"大家好 mainwin"_s);
    ASSERT_TRUE(test::RunOperator({u"chat-as"_s, u"小红"_s, line}));
    ASSERT_TRUE(test::waitUntil([&] { return !shownContents().isEmpty() && shownContents().first().contains(line); },
                                kPushArrivesMs))
        << "top line: " << qPrintable(shownContents().value(0));
    EXPECT_EQ(main->sbxMyInfo->Param1, requestKey); // no new load was started
    EXPECT_FALSE(main->imgMainPageNewMsg->isVisible());
    EXPECT_TRUE(mini->imgMainPageNewMsg->isVisibleTo(mini));
}

TEST_F(MainFrm, ChatRoomLineWhileMentionsAreShownLightsTheChatRoomMarks)
{
    openWindows();
    main->imgMentionClick();
    ASSERT_TRUE(listLoaded());
    const QStringList before = shownContents();
    ASSERT_TRUE(test::RunOperator({u"chat-as"_s, u"阿强"_s, uniqueText(u"有人吗 mainwin"_s)}));
    ASSERT_TRUE(test::waitUntil([&] { return main->imgMainPageNewMsg->isVisible(); }, kPushArrivesMs));
    EXPECT_TRUE(mini->imgMainPageNewMsg->isVisibleTo(mini));
    EXPECT_EQ(main->sbxMyInfo->Param2, u"101"_s);
    EXPECT_EQ(shownContents(), before);
    main->imgMainPageNewMsg->OnClick(main->imgMainPageNewMsg);
    EXPECT_FALSE(main->imgMainPageNewMsg->isVisible());
    EXPECT_EQ(main->CurrentHeader(), main->pnlChatroom_top);
    EXPECT_EQ(main->sbxMyInfo->Param2, u"100"_s);
}

// The window works with the services it was handed: it drains the backlog and starts the
// stream through the player it was given, and leaves the program's own session alone when
// given another one.
TEST_F(MainFrm, WorksWithTheSessionBacklogAndPlayerItWasGiven)
{
    TDMIMProc givenSession; // never connected: nothing reaches the window through it
    TIMDataQueue givenBacklog;
    givenBacklog.QueueIMData({u"user_count"_s, u"9"_s, u"0"_s});
    int playerAsked = 0;
    // The window goes before the session and backlog it was given, however the test ends.
    const auto closeWindow = qScopeGuard([this] { delete main.data(); });
    const TClientContext global = GlobalClientContext(&clientConfig);
    main = new TfrmMain(TClientContext{global.DataModule, global.ClientConfig, global.SysConfig, global.Settings,
                                       [&]() -> TfrmPlayMusic & {
                                           ++playerAsked;
                                           return frmPlayMusic();
                                       },
                                       [&] { return &givenSession; }, givenBacklog});
    main->show();
    ASSERT_TRUE(listLoaded());
    EXPECT_EQ(givenBacklog.count(), 0);
    EXPECT_GT(playerAsked, 0);
    tick();
    EXPECT_TRUE(main->imgMentionMsgNew->isVisible());

    PushQueue().takeAll();
    const QString line = uniqueText(u"无人接收 mainwin"_s);
    ASSERT_TRUE(test::RunOperator({u"chat-as"_s, u"小红"_s, line}));
    ASSERT_TRUE(test::waitUntil([] { return PushQueue().count() > 0; }, kPushArrivesMs));
    tick();
    EXPECT_FALSE(shownContents().join(u'\n').contains(line));
}

TEST_F(MainFrm, EqualCountsSoundAndFlashOnceButKeepTheMark)
{
    openWindows();
    MediaPlayer *notice = frmPlayMusic().wmp3;
    main->QueueIMData({u"user_count"_s, u"7"_s, u"0"_s});
    tick();
    EXPECT_TRUE(main->imgMentionMsgNew->isVisible());
    EXPECT_TRUE(notice->URL().endsWith(u"msghint.mp3"_s)) << qPrintable(notice->URL());
    EXPECT_TRUE(DataModule1().IsFlashing());

    DataModule1().StartFlash(false);
    notice->stop();
    notice->setURL(QString());
    main->imgMentionMsgNew->hide();
    main->QueueIMData({u"user_count"_s, u"7"_s, u"0"_s});
    tick();
    EXPECT_TRUE(main->imgMentionMsgNew->isVisible());
    EXPECT_TRUE(notice->URL().isEmpty());
    EXPECT_FALSE(DataModule1().IsFlashing());

    main->QueueIMData({u"user_count"_s, u"8"_s, u"0"_s});
    tick();
    EXPECT_TRUE(DataModule1().IsFlashing());
}

struct CountCase
{
    const char *name;
    const char16_t *countType;
    TImage *TfrmMain::*mark;
    bool announced;
};

void PrintTo(const CountCase &c, std::ostream *out) { *out << c.name; }

class MainFrmCounts : public MainFrm, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(MainFrmCounts, ShowTheirMark)
{
    openWindows();
    for (TImage *mark : {main->imgMentionMsgNew, main->imgCommentMsgNew, main->imgLetterNewMsg, main->imgFriendMsgNew})
        mark->hide();
    main->QueueIMData({u"user_count"_s, u"5"_s, QString::fromUtf16(GetParam().countType)});
    tick();
    EXPECT_TRUE((main->*GetParam().mark)->isVisible());
    EXPECT_EQ(DataModule1().IsFlashing(), GetParam().announced);
}

INSTANTIATE_TEST_SUITE_P(Counts, MainFrmCounts,
                         ::testing::Values(CountCase{"Mentions", u"0", &TfrmMain::imgMentionMsgNew, true},
                                           CountCase{"Comments", u"1", &TfrmMain::imgCommentMsgNew, true},
                                           CountCase{"PrivateMessagesSilently", u"2", &TfrmMain::imgLetterNewMsg, false},
                                           CountCase{"FeedMessages", u"4", &TfrmMain::imgFriendMsgNew, true}),
                         [](const ::testing::TestParamInfo<CountCase> &info) { return std::string(info.param.name); });

TEST_F(MainFrm, NewFanIsStoredAndAnnouncedThroughItsLink)
{
    QString fanUser, fanCount;
    MainWindowLinks().NotifyNewFan = [&](const QString &user, const QString &count) {
        fanUser = user;
        fanCount = count;
    };
    openWindows();
    main->QueueIMData({u"user_count"_s, u"12"_s, u"3"_s});
    tick();
    MainWindowLinks().NotifyNewFan = {};
    EXPECT_EQ(DataModule1().LoginResponse->data.uc_new_fans, u"12"_s);
    EXPECT_EQ(fanUser, ownId());
    EXPECT_EQ(fanCount, u"12"_s);
}

TEST_F(MainFrm, UnknownAndMalformedEventsChangeNothing)
{
    openWindows();
    ASSERT_TRUE(listLoaded());
    for (TImage *mark : {main->imgMentionMsgNew, main->imgCommentMsgNew, main->imgLetterNewMsg, main->imgFriendMsgNew})
        mark->hide();
    const QStringList before = shownContents();
    main->QueueIMData({u"token_info"_s, u"{}"_s, {}});
    main->QueueIMData({u"user_piece"_s, u"not json"_s, {}});
    main->QueueIMData({u"chat_room"_s, u"{\"broken\":"_s, {}});
    tick();
    EXPECT_EQ(main->PendingIMData(), 0);
    EXPECT_FALSE(DataModule1().IsFlashing());
    EXPECT_FALSE(main->pnlSmallnoteReback->isVisible());
    EXPECT_EQ(shownContents(), before);
    for (TImage *mark : {main->imgMentionMsgNew, main->imgCommentMsgNew, main->imgLetterNewMsg, main->imgFriendMsgNew})
        EXPECT_FALSE(mark->isVisible());
}

// A record queued while the batch runs (by the same thread, inside the batch's event
// processing) is handled in the same batch, after the ones before it.
TEST_F(MainFrm, RecordQueuedDuringTheBatchIsHandledInTheSameBatch)
{
    openWindows();
    main->QueueIMData({u"user_count"_s, u"1"_s, u"0"_s});
    QTimer::singleShot(0, main, [this] { main->QueueIMData({u"user_count"_s, u"1"_s, u"4"_s}); });
    tick();
    EXPECT_EQ(main->PendingIMData(), 0);
    EXPECT_TRUE(main->imgMentionMsgNew->isVisible());
    EXPECT_TRUE(main->imgFriendMsgNew->isVisible());
}

// A chat-room line with a picture and a voice on the picture host's name: the list shows
// them by the host's numeric address.
TEST_F(MainFrm, PushedChatRoomLineFetchesMediaByTheHostAddress)
{
    openWindows();
    ASSERT_TRUE(listLoaded());
    TIMData line = capturedChatRoomLine(u"看图 mainwin"_s);
    ASSERT_EQ(line.MsgType, u"chat_room"_s);
    QJsonObject body = QJsonDocument::fromJson(line.Body.toUtf8()).object();
    const AppSettings &settings = AppSettings::get();
    ASSERT_FALSE(settings.ImageHost.isEmpty());
    body[u"mi_image_b"_s] = u"http://"_s + settings.ImageHost + u"/pic/b.png"_s;
    body[u"mi_voice"_s] = u"http://"_s + settings.ImageHost + u"/voice/v.mp3"_s;
    line.Body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    main->QueueIMData(line);
    tick();
    auto *top = qobject_cast<TBlogA *>(main->sbxMyInfo->items().value(0));
    ASSERT_TRUE(top && top->Data);
    EXPECT_EQ(top->Data->message.mi_image_b, u"http://"_s + settings.ImageHostAddress + u"/pic/b.png"_s);
    EXPECT_EQ(top->Data->message.mi_voice, u"http://"_s + settings.ImageHostAddress + u"/voice/v.mp3"_s);
}

// A flood: 2,000 chat-room lines in about two seconds, with a new mention count every
// tenth push. The event loop keeps turning, the list keeps a bounded model with the newest
// line on top, and the chime sounds at most once a second.
TEST_F(MainFrm, PushFloodKeepsTheWindowResponsiveTheListBoundedAndTheChimeRare)
{
    openWindows();
    ASSERT_TRUE(listLoaded());
    const TIMData line = capturedChatRoomLine(u"刷屏模板 mainwin"_s);
    ASSERT_EQ(line.MsgType, u"chat_room"_s);
    QJsonObject body = QJsonDocument::fromJson(line.Body.toUtf8()).object();
    int chimes = 0;
    QObject::connect(&frmPlayMusic(), &TfrmPlayMusic::SoundStarted, main, [&chimes] { ++chimes; });

    constexpr int kPushes = 2000;
    constexpr int kPerBurst = 10; // every 10 ms: 2,000 in about two seconds
    QString lastId;
    int queued = 0;
    QTimer flood;
    flood.setInterval(10);
    QObject::connect(&flood, &QTimer::timeout, main, [&] {
        for (int i = 0; i < kPerBurst && queued < kPushes; ++i, ++queued) {
            if (queued % 10 == 0) {
                main->QueueIMData({u"user_count"_s, QString::number(queued), u"0"_s});
                continue;
            }
            lastId = QString::number(9'000'000 + queued);
            body[u"mi_id"_s] = lastId;
            main->QueueIMData({u"chat_room"_s, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), {}});
        }
    });
    qint64 worstGapMs = 0;
    QElapsedTimer sinceProbe;
    QTimer probe; // the event loop's delay: how late a 20 ms timer comes
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, main, [&] {
        worstGapMs = std::max(worstGapMs, sinceProbe.restart() - 20);
    });

    QElapsedTimer took;
    took.start();
    sinceProbe.start();
    probe.start();
    flood.start();
    ASSERT_TRUE(test::waitUntil([&] { return queued == kPushes && main->PendingIMData() == 0; }, 60'000));
    // The batch that took the last records may still be handing its lines to the list.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *top = qobject_cast<TBlogA *>(main->sbxMyInfo->items().value(0));
        return top && top->Data && top->Data->message.mi_id == lastId;
    }, 10'000));
    const qint64 elapsedMs = took.elapsed();

    std::cout << "flood of " << kPushes << " pushes: " << elapsedMs << " ms, worst event-loop delay "
              << worstGapMs << " ms, " << chimes << " chimes, " << main->sbxMyInfo->GetCount(0) << " lines kept\n";
    EXPECT_LT(worstGapMs, 2000) << "the event loop stalled";
    EXPECT_LE(main->sbxMyInfo->GetCount(0), TfrmMain::kChatRoomKeep);
    EXPECT_LE(main->sbxMyInfo->GetCount(1), main->sbxMyInfo->MaxNum);
    EXPECT_GE(chimes, 1);
    EXPECT_LE(chimes, elapsedMs / TfrmMain::kNoticeSoundGapMs + 1);
    EXPECT_EQ(main->sbxMyInfo->verticalScrollBar()->value(), 0) << "the newest line is in sight";
}

// Lines keep coming while the user reads: once the list holds more lines than it shows,
// the bottom strip offers more again, even after the first page said the list had ended.
TEST_F(MainFrm, ChatRoomLinesBeyondTheShownWindowReopenLoadingMore)
{
    openWindows();
    ASSERT_TRUE(listLoaded());
    main->sbxMyInfo->LoadMoreStop = true;
    main->pnlMyInfoLoadmore->hide();
    const int lines = main->sbxMyInfo->MaxNum + 1;
    for (int i = 0; i < lines; ++i)
        ASSERT_TRUE(test::RunOperator({u"chat-as"_s, u"阿强"_s, uniqueText(u"刷屏 mainwin"_s)}));
    ASSERT_TRUE(test::waitUntil([&] { return main->sbxMyInfo->GetCount(0) > main->sbxMyInfo->GetCount(1); },
                                kPushArrivesMs));
    EXPECT_FALSE(main->sbxMyInfo->LoadMoreStop);
    EXPECT_TRUE(main->pnlMyInfoLoadmore->isVisible());
    EXPECT_GT(main->sbxMyInfo->ContentHeight(), main->sbxMyInfo->viewport()->height());
}

// The bottom strip follows the list's viewport: once a page fills the list, its scroll bar
// appears, the viewport narrows and "正在加载..." shows below the page.
TEST_F(MainFrm, PageThatFillsTheListShowsTheLoadMoreStrip)
{
    openWindows();
    ASSERT_TRUE(listLoaded());
    TKwoScrollBoxNew *list = main->sbxMyInfo;
    list->Clear();
    main->pnlMyInfoLoadmore->hide();
    ASSERT_TRUE(test::waitUntil([&] { return !list->verticalScrollBar()->isVisible(); }));
    TKwoDataList page;
    for (int i = 0; i < 15; ++i) {
        auto line = std::make_shared<TLoadNewData>();
        line->message.mi_id = u"fill%1"_s.arg(i);
        line->message.mi_content = uniqueText(u"一页"_s);
        line->message.mi_createtime = QString::number(QDateTime::currentMSecsSinceEpoch());
        line->message.info.ui_nickname = u"阿强"_s;
        page << line;
    }
    list->AddData(page, amReplace);
    EXPECT_TRUE(test::waitUntil([&] { return main->pnlMyInfoLoadmore->isVisible(); }, 5000));
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(main->pnlMyInfoLoadmore->text(), u"正在加载..."_s);
}

// A pushed private message needs no conversation window ever opened: its sender joins the
// unread set; with the conversation open it goes there instead and the tray stays still.
TEST_F(MainFrm, PrivateMessagesGoToTheOpenConversationOrTheUnreadSet)
{
    const auto body = [](const QString &sender, const QString &text) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{u"oi_id"_s, u"900"_s}, {u"oi_createtime"_s, u"1700000000000"_s},
                                                           {u"oi_content"_s, text}, {u"oi_image"_s, u""_s},
                                                           {u"oi_image_s"_s, u""_s}, {u"oi_image_m"_s, u""_s},
                                                           {u"oi_duration"_s, u""_s}, {u"oi_voice"_s, u""_s},
                                                           {u"oi_gis"_s, u""_s}, {u"oi_map"_s, u""_s},
                                                           {u"oi_content_blag"_s, u""_s}, {u"oi_latlng"_s, u""_s},
                                                           {u"oi_flag"_s, u"3"_s}, {u"uo_id"_s, u"1"_s},
                                                           {u"ui_id"_s, sender}, {u"ui_avatar"_s, u""_s},
                                                           {u"ui_nickname"_s, u"某人"_s}})
                                     .toJson(QJsonDocument::Compact));
    };
    openWindows();
    main->imgLetterNewMsg->hide();
    main->QueueIMData({u"user_occasionally"_s, body(u"3"_s, u"在吗"_s), {}});
    tick();
    EXPECT_TRUE(DataModule1().HasUnreadPmUser(u"3"_s));
    EXPECT_TRUE(DataModule1().IsFlashing());
    EXPECT_TRUE(main->imgLetterNewMsg->isVisible());

    DataModule1().StartFlash(false);
    TPrivateMessageVO vo;
    vo.ui_id = u"4"_s;
    vo.ui_nickname = u"阿强"_s;
    QPointer<TfrmPrivateMessage> conversation = OpenPrivateMessage(GlobalClientContext(), vo);
    main->QueueIMData({u"user_occasionally"_s, body(u"4"_s, u"看这里"_s), {}});
    tick();
    EXPECT_FALSE(DataModule1().IsFlashing());
    EXPECT_FALSE(DataModule1().HasUnreadPmUser(u"4"_s));
    EXPECT_TRUE(conversation->sbxMsg->FindItem(u"900"_s));
    delete conversation.data();
}

static int stackIndex(const QWidget *widget)
{
    return int(widget->parentWidget()->children().indexOf(const_cast<QWidget *>(widget)));
}

TEST_F(MainFrm, NoteReplyComesToTheFrontOnlyUntilTheStripWasFirstExpanded)
{
    openWindows();
    const QString note = test::FirstNoteOfSeededUser();
    ASSERT_FALSE(note.isEmpty());
    ASSERT_TRUE(test::RunOperator({u"reply-note"_s, note, uniqueText(u"收到 mainwin"_s)}));
    ASSERT_TRUE(test::waitUntil([&] { return main->pnlSmallnoteReback->isVisible(); }, kPushArrivesMs));
    EXPECT_GT(stackIndex(main->pnlSmallnoteReback), stackIndex(main->CurrentHeader()));
    EXPECT_EQ(main->sbxSmallNoteReBack->ItemCount(), 2);
    EXPECT_EQ(main->pnlSmallnoteReback->height(), 33);

    main->ExpandNoteStrip();
    EXPECT_EQ(main->pnlSmallnoteReback->height(), 188);
    EXPECT_TRUE(main->sbxSmallNoteReBack->isVisible());
    EXPECT_TRUE(main->pnlSmallNoteClose->isVisible());
    main->imgNoteCloseClick();
    EXPECT_FALSE(main->pnlSmallnoteReback->isVisible());
    EXPECT_EQ(main->pnlSmallnoteReback->height(), 33);

    main->imgFriendClick(); // a header shown later lies above the strip
    ASSERT_TRUE(test::RunOperator({u"reply-note"_s, note, uniqueText(u"再次收到 mainwin"_s)}));
    ASSERT_TRUE(test::waitUntil([&] { return main->pnlSmallnoteReback->isVisible(); }, kPushArrivesMs));
    EXPECT_LT(stackIndex(main->pnlSmallnoteReback), stackIndex(main->CurrentHeader()));
    EXPECT_EQ(main->sbxSmallNoteReBack->ItemCount(), 3); // the replies stay in the list
}

TEST_F(MainFrm, CommentListOpensOnTheReceivedTabWhenItsMarkWasVisible)
{
    openWindows();
    main->imgCommentClick();
    main->lblSendCommondClick();
    EXPECT_EQ(main->sbxMyInfo->Param2, u"105"_s);
    main->imgMainPageClick();
    main->imgCommentClick(); // no mark: the tab last chosen
    EXPECT_EQ(main->sbxMyInfo->Param2, u"105"_s);
    EXPECT_TRUE(main->imgPLHaveSend->isVisible());

    main->imgMainPageClick();
    main->imgCommentMsgNew->show();
    main->imgCommentClick();
    EXPECT_EQ(main->sbxMyInfo->Param2, u"104"_s);
    EXPECT_TRUE(main->imgPlHaveRecv->isVisible());
    EXPECT_FALSE(main->imgPLHaveSend->isVisible());
    EXPECT_FALSE(main->imgCommentMsgNew->isVisible());
    ASSERT_TRUE(listLoaded());
    EXPECT_GT(main->sbxMyInfo->GetCount(1) + int(main->lblMyInfoNullHint->isVisible()), 0);
}

TEST_F(MainFrm, ChannelButtonReloadsTheSelectedTab)
{
    openWindows();
    main->imgChannelClick();
    EXPECT_EQ(main->CurrentHeader(), main->pnlChannel_top);
    EXPECT_EQ(main->sbxMyInfo->Param2, u"107"_s);
    main->imgChanClick(main->imgChanPersonal);
    EXPECT_EQ(main->imgChanPersonal->Tag(), 1);
    EXPECT_EQ(main->imgChanOfficial->Tag(), 0);
    main->imgMainPageClick();
    main->imgChannelClick();
    EXPECT_EQ(main->sbxMyInfo->Param2, u"106"_s);
    EXPECT_EQ(main->CurrentHeader(), main->pnlChannel_top);
}

TEST_F(MainFrm, LongNicknameIsCutWithItsFullTextAsHint)
{
    const QString nickname = u"一个非常非常长的昵称用来测试"_s;
    DataModule1().LoginResponse->data.ui_nickname = nickname;
    openWindows();
    constexpr int kNickWidth = 80;
    const QFontMetrics metrics(main->lblMyNick->font());
    ASSERT_GT(metrics.horizontalAdvance(u"Hi "_s + nickname), kNickWidth);
    EXPECT_TRUE(main->lblMyNick->text().endsWith(u"..."_s));
    // What is kept fits in the width; the dots come on top.
    EXPECT_LE(metrics.horizontalAdvance(main->lblMyNick->text().chopped(3)), kNickWidth);
    EXPECT_GT(main->lblMyNick->text().size(), 6);
    EXPECT_EQ(main->lblMyNick->toolTip(), u"Hi "_s + nickname);
    main->NicknameChanged(u"小明"_s);
    EXPECT_EQ(main->lblMyNick->text(), u"hi,小明"_s);
}

// An update check that runs until the test lets it answer.
class HeldUpdateChecker : public TUpdateChecker
{
public:
    void Prepare(const QString &, const QString &updateFolder, const QString &manifestUrl) override
    {
        folder = updateFolder;
        manifest = manifestUrl;
    }
    int CheckForUpdates() override
    {
        ++calls;
        release.acquire();
        return files.load();
    }
    QString folder;
    QString manifest;
    std::atomic<int> calls{0};
    std::atomic<int> files{0};
    QSemaphore release;
};

TEST_F(MainFrm, UpdateCheckNeverOverlapsAndAsksOnlyWhenFilesWereDownloaded)
{
    QTemporaryDir home;
    const test::ScopedEnv shortcutHome("HOME", home.path().toUtf8()); // the desktop shortcut lands here
    auto updater = std::make_shared<HeldUpdateChecker>();
    openWindows(updater);
    EXPECT_TRUE(updater->folder.endsWith(u"/update/"_s));
    EXPECT_EQ(updater->manifest, AppSettings::get().UpdateManifestUrl);
    ASSERT_TRUE(test::waitUntil([&] { return updater->calls == 1; }));
    EXPECT_TRUE(main->UpdateCheckRunning());
    main->tmrUpdateTimer(); // the 10-minute tick while the first check runs
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(updater->calls, 1);

    updater->release.release();
    ASSERT_TRUE(test::waitUntil([&] { return !main->UpdateCheckRunning(); }));
    EXPECT_TRUE(main->findChildren<QMessageBox *>().isEmpty());

    updater->files = 2;
    main->tmrUpdateTimer();
    ASSERT_TRUE(test::waitUntil([&] { return updater->calls == 2; }));
    updater->release.release();
    ASSERT_TRUE(test::waitUntil([&] { return !main->findChildren<QMessageBox *>().isEmpty(); }));
    QMessageBox *box = main->findChildren<QMessageBox *>().first();
    EXPECT_EQ(box->text(), u"Velmor社交电台有更新，是否立即重启应用程序完成升级？"_s);
    EXPECT_EQ(box->windowTitle(), u"升级提示"_s);
    // While the question is open, a tick starts no second check and no second question.
    EXPECT_TRUE(main->UpdateCheckRunning());
    main->tmrUpdateTimer();
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(updater->calls, 2);
    EXPECT_EQ(main->findChildren<QMessageBox *>().size(), 1);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_TRUE(QFileInfo::exists(desktop + u"/Velmor社交电台.desktop"_s)) << qPrintable(desktop);
    box->button(QMessageBox::No)->click();
    EXPECT_TRUE(main->isVisible()); // "No" keeps the client running
    EXPECT_FALSE(main->UpdateCheckRunning());
}

// The real updater on a temporary install, so the check compares against a client of a known
// version instead of the test program's folder.
class TempInstallUpdate : public TUpdate
{
public:
    using TUpdate::TUpdate;
    void Prepare(const QString &, const QString &, const QString &) override {}
    int CheckForUpdates() override
    {
        ++checks;
        return TUpdate::CheckForUpdates();
    }
    std::atomic<int> checks{0};
};

// A release published on the stack's service with the operator command.
bool publishOnStack(const QString &program, const QString &version)
{
    QTemporaryDir release;
    QFile::copy(program, release.path() + u"/VelmorFm"_s);
    QProcess publish;
    publish.start(test::binaryDir() + u"/devservice/velmor-devservice"_s,
                  {u"publish-update"_s, release.path(), version, test::stackDir() + u"/update-signing.key"_s,
                   u"--data"_s, test::stackDir() + u"/devservice"_s, u"--update-dir"_s, test::stackDir() + u"/update"_s});
    return publish.waitForFinished(20000) && publish.exitCode() == 0;
}

// The stack's published releases as they were: a client started on the stack after the
// tests is not offered the test's fake release.
class StackReleasesKept
{
public:
    StackReleasesKept()
    {
        for (const QFileInfo &file : QDir(folder()).entryInfoList(QDir::Files)) {
            QFile in(file.filePath());
            if (in.open(QIODevice::ReadOnly))
                m_files.insert(file.fileName(), in.readAll());
        }
    }
    ~StackReleasesKept()
    {
        QDir dir(folder());
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
        for (auto file = m_files.cbegin(); file != m_files.cend(); ++file) {
            QFile out(dir.filePath(file.key()));
            if (out.open(QIODevice::WriteOnly))
                out.write(file.value());
        }
    }
    StackReleasesKept(const StackReleasesKept &) = delete;
    StackReleasesKept &operator=(const StackReleasesKept &) = delete;

private:
    static QString folder() { return test::stackDir() + u"/update"_s; }
    QHash<QString, QByteArray> m_files;
};

TEST_F(MainFrm, ReleasePublishedWhileRunningIsDownloadedByTheShortCheckAndAskedOnce)
{
    QTemporaryDir home;
    const test::ScopedEnv shortcutHome("HOME", home.path().toUtf8()); // the desktop shortcut lands here
    QTemporaryDir install;
    const QString app = install.path() + u"/"_s;
    ASSERT_TRUE(QFile::copy(test::FakeClientGood1(), app + u"VelmorFm"_s));
    const StackReleasesKept kept;
    ASSERT_TRUE(publishOnStack(test::FakeClientGood1(), u"1.0.0.0"_s)); // nothing newer yet
    const test::ScopedAppSettings restore;
    const AppSettings before = AppSettings::get();
    AppSettings shortChecks = before;
    shortChecks.UpdateCheckIntervalMs = 300;
    AppSettings::set(shortChecks);
    auto updater = std::make_shared<TempInstallUpdate>(
        TUpdatePara{before.UpdateManifestUrl, app + u"update/"_s, app, before.UpdatePublicKey, 10, 50});
    openWindows(updater);
    ASSERT_TRUE(test::waitUntil([&] { return updater->checks >= 2; }, 20000));
    EXPECT_TRUE(main->findChildren<QMessageBox *>().isEmpty());

    ASSERT_TRUE(publishOnStack(test::FakeClientGood2(), u"2.0.0.0"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !main->findChildren<QMessageBox *>().isEmpty(); }, 30000));
    QMessageBox *box = main->findChildren<QMessageBox *>().first();
    EXPECT_EQ(box->windowTitle(), u"升级提示"_s);
    EXPECT_EQ(box->text(), u"Velmor社交电台有更新，是否立即重启应用程序完成升级？"_s);
    EXPECT_TRUE(QFileInfo::exists(app + u"update/VelmorFm-2.0.0.0.zip"_s));
    const int checksWhenAsked = updater->checks;
    test::waitUntil([] { return false; }, 1000); // three ticks of the short interval
    EXPECT_EQ(updater->checks, checksWhenAsked);
    EXPECT_EQ(main->findChildren<QMessageBox *>().size(), 1);
    box->button(QMessageBox::No)->click();
    EXPECT_FALSE(main->UpdateCheckRunning());
}

class MainFrmClose : public MainFrm
{
protected:
    void setCloseAction(int action)
    {
        TClientConfigRec record;
        record.LoginName = DataModule1().LoginResponse->data.ui_loginname;
        record.CloseAction = quint8(action);
        ASSERT_TRUE(clientConfig.WriteConfig(record));
    }

    // Runs the application's loop until the click ends it (true) or 15 s have passed. Both
    // timers belong to this call: neither outlives it into a later loop.
    static bool endsTheProgram(const std::function<void()> &click)
    {
        QObject call;
        bool timedOut = false;
        QTimer::singleShot(0, &call, click);
        QTimer::singleShot(15000, &call, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        QApplication::exec();
        return !timedOut;
    }
};

TEST_F(MainFrmClose, OneHidesAndTwoEndsTheProgram)
{
    openWindows();
    setCloseAction(caHideToTray);
    // Hidden to the tray; where there is no tray, minimised so that it can come back.
    const auto hiddenOrMinimised = [](const QWidget *window) {
        return QSystemTrayIcon::isSystemTrayAvailable() ? !window->isVisible() : window->isMinimized();
    };
    main->imgCloseClick();
    EXPECT_TRUE(hiddenOrMinimised(main));
    main->showNormal();
    mini->show();
    mini->imgCloseClick();
    EXPECT_TRUE(hiddenOrMinimised(mini));

    setCloseAction(caClose);
    EXPECT_TRUE(endsTheProgram([this] { main->imgCloseClick(); }));
    mini->show();
    EXPECT_TRUE(endsTheProgram([this] { mini->imgCloseClick(); }));
}

TEST_F(MainFrmClose, AskKeepsTheWindow)
{
    openWindows();
    setCloseAction(caAsk);
    main->imgCloseClick();
    EXPECT_TRUE(main->isVisible());
}

class MainFrmViews : public MainFrm
{
protected:
    void openThroughBoot()
    {
        boot = std::make_unique<TfrmBoot>(TBootWindowFactories{
            .NewHome = {},
            .NewMain = [this] { return new TfrmMain(&clientConfig); },
            .NewMini = [this] { return new TfrmMainSmall(&clientConfig); },
            .NewPrograms = {},
        });
        boot->DoOrder({otOpenMainWindows, {}});
        main = qobject_cast<TfrmMain *>(boot->Main());
        mini = qobject_cast<TfrmMainSmall *>(boot->Mini());
    }
    void TearDown() override
    {
        boot.reset(); // frees both windows
        MainFrm::TearDown();
    }
    std::unique_ptr<TfrmBoot> boot;
};

TEST_F(MainFrmViews, FullMiniFullKeepsPositionAndOpensTheChatRoomOnlyWhenMarked)
{
    openThroughBoot();
    ASSERT_TRUE(main && mini);
    main->move(120, 80);
    main->imgMentionClick();
    main->imgSimpleClick();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(mini->isVisible());
    EXPECT_EQ(mini->pos(), QPoint(120, 80));
    EXPECT_EQ(mini->Tag(), kCurrentViewTag);

    mini->imgMainPageClick(); // no mark: the full view keeps its page
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(mini->isVisible());
    EXPECT_EQ(main->pos(), QPoint(120, 80));
    EXPECT_EQ(main->sbxMyInfo->Param2, u"101"_s);

    main->imgSimpleClick();
    mini->imgMainPageNewMsg->show();
    mini->imgMainPageClick();
    EXPECT_FALSE(mini->imgMainPageNewMsg->isVisibleTo(mini));
    EXPECT_EQ(main->sbxMyInfo->Param2, u"100"_s);
    EXPECT_EQ(main->CurrentHeader(), main->pnlChatroom_top);

    main->imgSimpleClick();
    mini->imgChannelClick(); // always the channel lists
    EXPECT_EQ(main->CurrentHeader(), main->pnlChannel_top);
}

} // namespace
