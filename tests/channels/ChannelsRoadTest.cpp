// The channel tabs against the local stack: each tab pages by ten and stops at the end; an
// answer that comes after a tab switch is dropped; one's own channels are created (with a
// picture, on top of "我的"), edited (keeping the picture), refused (blank name, duplicate
// name) and deleted after the user confirmed; a message written in a channel's window
// appears in its list.

#include "ChannelProtocol.h"
#include "DeleteMessageVo.h"
#include "KwoEdit.h"
#include "KwoScrollBoxNew.h"
#include "LoadNewVo.h"
#include "VelmorFonts.h"
#include "uBlogA.h"
#include "uChannelBlogFrm.h"
#include "uChannelForms.h"
#include "uChannelLists.h"
#include "uChannelOptFrm.h"
#include "uClientConfig.h"
#include "uKwoLabel.h"
#include "uKwoPublicPicture.h"
#include "uKwoRichEdit.h"
#include "uKwoThreadObj.h"
#include "uMainFrm.h"
#include "uMainFrmLinks.h"
#include "uPublicData.h"
#include "uSendBlogFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../mainwin/MainWinTestSupport.h"
#include "QtTestPrinters.h"
#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// Upper bound for each wait on a service answer; once it passes, waitUntil returns false and the
// step's assertion fails.
constexpr int kAnswerMs = 20000;

// Appends a random number below 100000000, so names made by repeated runs against the same stack
// seldom collide. The duplicate-name test uses a fixed name instead.
QString uniqueName(const QString &what)
{
    return what + QString::number(QRandomGenerator::global()->bounded(100000000));
}

QString ownId()
{
    // Reads the logged-in user's id from the login response, so it is only meaningful after
    // SetUp's LogInSeededUser succeeded.
    return DataModule1().LoginResponse->data.ui_id;
}

// Creates a channel of the seeded user straight through the service; its id.
QString createChannel(const QString &name, const QString &image = {})
{
    TCreateChannelRequest request;
    request.ui_id = ownId();
    request.name = name;
    request.image = image;
    TCreateChannelResponse response;
    QString text;
    // Blocking call straight to the service. The response text is ignored, so a failed create
    // shows only as an empty id, which every caller asserts against.
    CreateChannel(request, response, text);
    return response.data.ci_id;
}

// User channels the service lists ("106"), counted page by page.
int userChannelCount()
{
    // Pages from 1 upward and stops on an empty response text, an isend of "1", or a short page.
    // Example: with 12 channels, page 1 gives 10 and page 2 gives 2 (below 10), so it returns 12.
    // With exactly 20 and no isend, page 3 gives 0 and it returns 20.
    int count = 0;
    for (int page = 1;; ++page) {
        TGetChannelRequest request;
        request.type = u"0"_s;
        request.size = u"10"_s;
        request.page = QString::number(page);
        TGetChannelResponse response;
        QString text;
        GetChannel(request, response, text);
        count += int(response.data.size());
        if (text.isEmpty() || response.isend == u"1"_s || response.data.size() < 10)
            return count;
    }
}

// Each test gets its own config directory, client config, data module and main window; the
// suite-wide settings come once from SetUpTestSuite.
class ChannelsRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once per suite, before any fixture is built, so every test talks to the local stack
        // with the app's fonts registered.
        test::UseStackSettings();
        RegisterVelmorFonts();
    }

    void SetUp() override
    {
        // The windows the links open work with this test's data module.
        const TClientContext context = GlobalClientContext(&clientConfig);
        InstallComposerLinks(context);
        InstallChannelLinks(context);
        // The seeded user must be logged in before TfrmMain is built; a failed login aborts the
        // test here, before the window exists.
        ASSERT_TRUE(test::LogInSeededUser());
        // Held in a QPointer, so TearDown's delete does nothing if the window is already gone.
        main = new TfrmMain(&clientConfig);
        main->show();
        lists = &TChannelLists::Of(*main);
    }

    void TearDown() override
    {
        // Composers and channel windows opened through the links are deleted before the main
        // window, so none outlives this test's data module, which is destroyed after TearDown.
        for (const QString &key : ComposerKeys())
            delete FindComposer(key);
        delete ExistingChannelBlogForm();
        delete FormSlot<TfrmChannelOpt>().data();
        delete main.data();
    }

    // Opens a channel tab and waits for its first page.
    bool openTab(TImage *tab)
    {
        // The spy exists before the clicks, so an answer that arrives during them is still
        // counted. The channel button is clicked first, then the tab.
        QSignalSpy answered(lists, &TChannelLists::ChannelsAnswered);
        main->imgChannelClick();
        main->imgChanClick(tab);
        return test::waitUntil([&] { return !answered.isEmpty(); }, kAnswerMs);
    }

    bool loadMore()
    {
        QSignalSpy answered(lists, &TChannelLists::ChannelsAnswered);
        // Called the way the scroll box's own load-more would be, without scrolling.
        main->sbxMyInfo->LoadMoreEvent(main->sbxMyInfo);
        return test::waitUntil([&] { return !answered.isEmpty(); }, kAnswerMs);
    }

    TGetChannel *dataAt(int i) const
    {
        // The cast holds only for channel tabs, whose data entries are TGetChannel.
        return static_cast<TGetChannel *>(main->sbxMyInfo->data().at(i).get());
    }

    TCommonChanelPanel *rowOf(const QString &channelId) const
    {
        // Yields null both when no row has that id and when the item is not a common panel, so a
        // missing or deleted channel reads as null.
        return qobject_cast<TCommonChanelPanel *>(main->sbxMyInfo->FindItem(channelId));
    }

    // Sends the create window and waits for its answer.
    static bool send(TfrmChannelOpt &form)
    {
        // As in openTab, the spy is made before the click. It returns false when nothing answers
        // within kAnswerMs.
        QSignalSpy answered(&form, &TfrmChannelOpt::SendAnswered);
        form.imgOkClick();
        return test::waitUntil([&] { return !answered.isEmpty(); }, kAnswerMs);
    }

    static QString picture(const QTemporaryDir &dir)
    {
        // A solid 64×64 PNG that lasts only as long as the temporary directory passed in.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(200, 90, 40));
        const QString file = dir.filePath(u"channel.png"_s);
        image.save(file, "png");
        return file;
    }

    static QMessageBox *question()
    {
        // Finds the first visible message box. The tests call it after OnClick has returned, so
        // the question they look for is shown without blocking the caller.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Declared before clientConfig, so the directory exists when clientConfig is built from its
    // path, since members are initialised in declaration order.
    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_s};
    TDataModule1 dataModule;
    QPointer<TfrmMain> main;
    TChannelLists *lists = nullptr;
};

TEST_F(ChannelsRoad, UserChannelsPageByTenAndStopAtTheEnd)
{
    // Creates channels until the service lists at least 12, so the tab needs more than one page.
    // The total is read only after that.
    while (userChannelCount() < 12)
        ASSERT_FALSE(createChannel(uniqueName(u"翻页频道"_s)).isEmpty());
    const int total = userChannelCount();

    ASSERT_TRUE(openTab(main->imgChanPersonal));
    TKwoScrollBoxNew *box = main->sbxMyInfo;
    // After the first page the box holds Param2 "106" and Param3 "1", with 10 rows, and it is not
    // yet stopped.
    EXPECT_EQ(box->Param2, u"106"_s);
    EXPECT_EQ(box->data().size(), 10);
    EXPECT_EQ(box->Param3, u"1"_s);
    EXPECT_FALSE(box->LoadMoreStop);
    // Each load-more must be answered. The final size matches the service count only if nothing
    // else creates channels meanwhile.
    while (!box->LoadMoreStop)
        ASSERT_TRUE(loadMore());
    EXPECT_EQ(box->data().size(), total);
}

TEST_F(ChannelsRoad, OfficialChannelsAreOnePageOfTiles)
{
    // The official tab arrives as a single page: loading more is already stopped and every item is
    // an official tile.
    ASSERT_TRUE(openTab(main->imgChanOfficial));
    TKwoScrollBoxNew *box = main->sbxMyInfo;
    EXPECT_EQ(box->Param2, u"107"_s);
    EXPECT_TRUE(box->IfOtherType);
    EXPECT_TRUE(box->LoadMoreStop);
    ASSERT_FALSE(box->items().isEmpty());
    for (QWidget *view : box->items())
        EXPECT_NE(qobject_cast<TOfficialChannelPanel *>(view), nullptr);
}

TEST_F(ChannelsRoad, AnswerAfterATabSwitchIsDropped)
{
    QSignalSpy answered(lists, &TChannelLists::ChannelsAnswered);
    main->imgChannelClick();
    // The personal tab's request is superseded by the official one before either answers.
    main->imgChanClick(main->imgChanPersonal);
    main->imgChanClick(main->imgChanOfficial);
    ASSERT_TRUE(test::waitUntil([&] { return !answered.isEmpty(); }, kAnswerMs));
    // The superseded answer has come back too once no call is running any more.
    ASSERT_TRUE(test::waitUntil([] { return RunningWorkerCount() == 0; }, kAnswerMs));
    // Delivers any queued signal from the finished worker before counting, so a late superseded
    // answer would show up as a second emission.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.count(), 1);
    // Every row must carry ci_type "1"; a row from the superseded answer would break this.
    for (int i = 0; i < main->sbxMyInfo->data().size(); ++i)
        EXPECT_EQ(dataAt(i)->info.ci_type, u"1"_s);
}

TEST_F(ChannelsRoad, CreatedChannelWithAPictureLandsOnTopOfMine)
{
    // The "我的" tab is opened first so the created channel's row can be checked on top of the
    // visible list.
    ASSERT_TRUE(openTab(main->imgChanOwner));
    QTemporaryDir dir;
    main->imgChanCreate->OnClick(main->imgChanCreate);
    TfrmChannelOpt &form = ChannelOptForm(main->Context());
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.lblHead->text(), u"创建频道"_s);
    const QString name = uniqueName(u"新频道"_s);
    form.edtChannelname->setText(name);
    form.ChoosePicture(picture(dir));
    ASSERT_TRUE(send(form));
    EXPECT_EQ(form.ResultText(), u"恭喜，频道创建成功!可在 \"频道-我的\" 中查看你创建的频道哦!"_s);
    ASSERT_FALSE(main->sbxMyInfo->items().isEmpty());
    auto *top = qobject_cast<TCommonChanelPanel *>(main->sbxMyInfo->items().first());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Channel()->info.ci_name, name);
    // The new row is typed ctOwner and keeps the uploaded picture's .png address.
    EXPECT_EQ(top->ChannelType(), ctOwner);
    EXPECT_TRUE(top->Channel()->info.ci_image.endsWith(u".png"_s)) << top->Channel()->info.ci_image.toStdString();
    form.imgXXClick();
    // The window blends out, then hides.
    EXPECT_TRUE(test::waitUntil([&] { return !form.isVisible(); }, kAnswerMs));
}

TEST_F(ChannelsRoad, EditWithoutAPictureKeepsTheOldOne)
{
    QTemporaryDir dir;
    // The channel is created with a picture through the service, then edited with only a new
    // description.
    const QString id = createChannel(uniqueName(u"编辑频道"_s), picture(dir));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(openTab(main->imgChanOwner));
    TCommonChanelPanel *row = rowOf(id);
    ASSERT_NE(row, nullptr);
    const QString oldImage = row->Channel()->info.ci_image;
    row->EditLink()->OnClick();
    TfrmChannelOpt &form = ChannelOptForm(main->Context());
    EXPECT_EQ(form.lblHead->text(), u"编辑频道"_s);
    EXPECT_EQ(form.edtChannelname->text(), row->Channel()->info.ci_name);
    form.edtDescription->setPlainText(u"新的介绍"_s);
    ASSERT_TRUE(send(form));
    EXPECT_EQ(form.ResultText(), u"恭喜，频道修改成功!可在 \"频道-我的\" 中查看你对频道所做的修改哦!"_s);
    // Looked up again by id instead of reusing the earlier pointer, in case the answer replaced
    // the row.
    row = rowOf(id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Channel()->info.ci_description, u"新的介绍"_s);
    EXPECT_EQ(row->Channel()->info.ci_image, oldImage);
}

class BlankNames : public ChannelsRoad, public ::testing::WithParamInterface<QString>
{
};

TEST_P(BlankNames, SendNothing)
{
    main->imgChanCreate->OnClick(main->imgChanCreate);
    TfrmChannelOpt &form = ChannelOptForm(main->Context());
    form.edtChannelname->setText(GetParam());
    form.imgOkClick();
    // The refusal happens without sending: Sending stays false and the message is set at once.
    EXPECT_FALSE(form.Sending());
    EXPECT_EQ(form.ResultText(), u"频道名称不能为空!"_s);
}

// Empty, spaces only, and the name field's own prompt text all count as a blank name.
INSTANTIATE_TEST_SUITE_P(Names, BlankNames, ::testing::Values(QString(), u"   "_s, TfrmChannelOpt::kNamePrompt));

TEST_F(ChannelsRoad, DuplicateNameIsRefusedAndTheResendStillCarriesThePicture)
{
    QTemporaryDir dir;
    main->imgChanCreate->OnClick(main->imgChanCreate);
    TfrmChannelOpt &form = ChannelOptForm(main->Context());
    // A fixed name that this test expects the stack to already hold.
    form.edtChannelname->setText(u"音乐之声"_s);
    const QString file = picture(dir);
    form.ChoosePicture(file);
    ASSERT_TRUE(send(form));
    EXPECT_EQ(form.ResultText(), u"抱歉，创建频道失败!频道已经存在!"_s);
    // After a refused create, this click leaves the window open with the chosen picture kept.
    form.imgXXClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ChosenPicture(), file);

    // Switching tabs between the two sends leaves the open form and its picture untouched.
    ASSERT_TRUE(openTab(main->imgChanOwner));
    form.edtChannelname->setText(uniqueName(u"重发频道"_s));
    ASSERT_TRUE(send(form));
    auto *top = qobject_cast<TCommonChanelPanel *>(main->sbxMyInfo->items().first());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->Channel()->info.ci_image.endsWith(u".png"_s)) << top->Channel()->info.ci_image.toStdString();
}

TEST_F(ChannelsRoad, OpeningForAnotherChannelForgetsTheChosenPicture)
{
    QTemporaryDir dir;
    main->imgChanCreate->OnClick(main->imgChanCreate);
    ChannelOptForm(main->Context()).ChoosePicture(picture(dir));
    // Opening the create window a second time clears the picture chosen the first time.
    main->imgChanCreate->OnClick(main->imgChanCreate);
    EXPECT_TRUE(ChannelOptForm(main->Context()).ChosenPicture().isEmpty());
}

TEST_F(ChannelsRoad, DeleteAsksFirstAndRemovesOnlyAfterYes)
{
    const QString id = createChannel(uniqueName(u"删除频道"_s));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(openTab(main->imgChanOwner));
    TCommonChanelPanel *row = rowOf(id);
    ASSERT_NE(row, nullptr);

    row->DeleteLink()->OnClick();
    QMessageBox *box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"提示"_s);
    // Answering No restores the link's text and enables it again.
    box->button(QMessageBox::No)->click();
    EXPECT_EQ(row->DeleteLink()->text(), u"删除"_s);
    EXPECT_TRUE(row->DeleteLink()->isEnabled());

    QSignalSpy deleted(lists, &TChannelLists::DeleteAnswered);
    row->DeleteLink()->OnClick();
    // The link shows "wait.." while the question is open.
    EXPECT_EQ(row->DeleteLink()->text(), u"wait.."_s);
    box = question();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !deleted.isEmpty(); }, kAnswerMs));
    EXPECT_EQ(rowOf(id), nullptr);
    // Reopening the tab reloads from the service, confirming the delete there and not only in the
    // list.
    ASSERT_TRUE(openTab(main->imgChanOwner));
    EXPECT_EQ(rowOf(id), nullptr);
}

TEST_F(ChannelsRoad, MessageWrittenInTheChannelWindowAppearsInItsList)
{
    ASSERT_TRUE(openTab(main->imgChanOwner));
    ASSERT_FALSE(main->sbxMyInfo->items().isEmpty());
    auto *row = qobject_cast<TCommonChanelPanel *>(main->sbxMyInfo->items().first());
    ASSERT_NE(row, nullptr);
    const QString id = row->Channel()->info.ci_id;
    MainWindowLinks().OpenChannelBlog(id);
    TfrmChannelBlog &window = ChannelBlogForm(main->Context());
    // A non-empty channel name shows that the window has loaded the channel's info, so its send
    // button has a channel to post to.
    ASSERT_TRUE(test::waitUntil([&] { return !window.ChannelName().isEmpty(); }, kAnswerMs));
    window.imgSendBlogClick();
    // The composer is found under kComposerTopic followed by the channel id.
    TfrmSendBlog *composer = FindComposer(kComposerTopic + id);
    ASSERT_NE(composer, nullptr);
    const QString text = uniqueName(u"频道里的话"_s);
    composer->RxRichEdit1->moveCursor(QTextCursor::End);
    composer->RxRichEdit1->insertPlainText(text);
    composer->imgSendClick();
    auto listed = [&] {
        for (QWidget *view : window.sbxMyInfo->items()) {
            auto *panel = qobject_cast<TBlogA *>(view);
            if (panel && panel->Data && panel->Data->message.mi_content.contains(text))
                return true;
        }
        return false;
    };
    // The service stores the message before it answers the composer; the window is refreshed
    // now and then until the message shows.
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (listed())
                return true;
            // Refreshes at most once a second, and only while the load panel is hidden, so no
            // refresh is stacked on one still running.
            if (sinceRefresh.elapsed() > 1000 && !window.pnlMyInfoLoad->isVisible()) {
                window.imgRefreshClick();
                sinceRefresh.restart();
            }
            return false;
        },
        kAnswerMs));
}



TEST_F(ChannelsRoad, MessageDeletedFromTheChannelWindowLeavesItsListAndRecountsTheChannel)
{
    ASSERT_TRUE(openTab(main->imgChanOwner));
    auto *row = qobject_cast<TCommonChanelPanel *>(main->sbxMyInfo->items().first());
    ASSERT_NE(row, nullptr);
    const QString channelId = row->Channel()->info.ci_id;
    const QString text = u"#"_s + row->Channel()->info.ci_name + u"# "_s + uniqueName(u"要删的话"_s);
    QString posted;
    // Another user posts into the channel, tagged by wrapping the channel name in '#'. The second
    // space-separated word of the tool's trimmed output is taken as the message id.
    ASSERT_TRUE(velmor::test::RunOperator({u"post-as"_s, u"小明"_s, text}, &posted));
    const QString messageId = posted.trimmed().section(u' ', 1);
    ASSERT_FALSE(messageId.isEmpty());

    MainWindowLinks().OpenChannelBlog(channelId);
    TfrmChannelBlog &window = ChannelBlogForm(main->Context());
    ASSERT_TRUE(test::waitUntil([&] { return window.sbxMyInfo->FindItem(messageId) != nullptr; }, kAnswerMs));
    QSignalSpy recounted(&window, &TfrmChannelBlog::ChannelInfoAnswered);
    TBlogNoticeSender sender;
    auto request = std::make_unique<TDeleteMessageRequest>();
    request->ui_id = ownId();
    request->mi_id = messageId;
    sender.Request = std::move(request);
    // Drives the delete directly with a sender carrying the request, then waits for the row to
    // leave and for the window to fetch the channel's info again.
    window.OnBlogNotice(bntImgDel, sender);
    ASSERT_TRUE(test::waitUntil([&] { return window.sbxMyInfo->FindItem(messageId) == nullptr; }, kAnswerMs));
    EXPECT_TRUE(test::waitUntil([&] { return !recounted.isEmpty(); }, kAnswerMs));
}

} // namespace
