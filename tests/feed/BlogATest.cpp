// The message panel as a user meets it: layout, menus, source line,
// age, notices and the picture view, offscreen with the generated resources.

#include "FeedTestFonts.h"
#include "LoadNewVo.h"
#include "SendCommentVo.h"
#include "SendWeiboForwardVo.h"
#include "DeleteMessageVo.h"
#include "uBlogA.h"
#include "uBlogCanvas.h"
#include "uBlogLabel.h"
#include "uContentEt.h"
#include "uContentImgEntity.h"
#include "uFeedLoader.h"
#include "uHeadEt.h"
#include "uKwoNetImage.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicNet.h"
#include "uKwoPublicPicture.h"
#include "uVoicePnl.h"
#include "AppSettings.h"

#include "LoopbackHttpServer.h"
#include "ScopedState.h"
#include "TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

std::unique_ptr<TLoadNewData> message(const QString &id, const QString &author, const QString &text)
{
    auto data = std::make_unique<TLoadNewData>();
    data->message.mi_id = id;
    data->message.mi_content = text;
    data->message.mi_createtime = QString::number(QDateTime::currentMSecsSinceEpoch() - 3'600'000);
    data->message.mi_flag = u"3"_s;
    data->message.ui_id = author;
    data->message.info.ui_id = author;
    data->message.info.ui_nickname = u"小明"_s;
    data->message.info.ui_loginname = u"xiaoming"_s;
    return data;
}

// Sends a left-button press and then a release at the same local point, each with its mapped
// global position. Both go through sendEvent, so they are delivered synchronously and their
// effects can be checked as soon as this returns.
void click(QWidget *widget, QPoint at = {1, 1})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A picture address that nothing answers, whose cache file name (its last segment) belongs
// to this process alone: parallel runs never see each other's cached pictures.
QString unansweredPictureUrl(const QString &name)
{
    return u"http://127.0.0.1:1/p/%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(name);
}

// A cached picture of this process, removed again however the test ends.
struct TCachedPicture
{
    // Url is initialised before File because the members are declared in that order, and File's
    // path is computed from Url. The constructor creates the cache directory, then writes a
    // solid-colour PNG there. Saved records whether the write worked, so a test can ASSERT on it
    // before relying on the file.
    TCachedPicture(const QString &name, QSize size, QColor colour)
        : Url(unansweredPictureUrl(name)), File(PictureCachePath(Url))
    {
        // QImage::save does not create directories, so the cache directory is made first.
        QDir().mkpath(QFileInfo(File.path()).absolutePath());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        Saved = picture.save(File.path(), "PNG");
    }
    // Keep this member above File, because File's initialiser reads it.
    QString Url;
    velmor::test::ScopedFile File;
    bool Saved = false;
};

// Loads a named resource through LoadResImage and converts it to ARGB32. The panel pictures it is
// compared with are converted the same way, so the comparison looks at pixels and not at the
// stored format.
QImage resPicture(const QString &name)
{
    TImage image;
    LoadResImage(image, name);
    return image.picture().convertToFormat(QImage::Format_ARGB32);
}

// One recorded notice. Request takes ownership of the request moved out of the sender, so a test
// can inspect it after the callback has returned.
struct TNotice
{
    TBlogNoticeType Type;
    QString Value;
    std::unique_ptr<TBaseRequest> Request;
};

class BlogATest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        velmor::test::songFont();
        // A fixed parent size, so every panel in a test is laid out against the same width.
        owner.resize(330, 600);
    }

    // The panel is built by CreateBlogA with the given kind. UserID defaults to "me", so messages
    // made by message() with author "me" count as the user's own. Every notice is appended to
    // notices, and the sender's request is moved out into it.
    TBlogA *create(TLoadNewData &data, int kind, const QString &userId = u"me"_s)
    {
        TBlogA *panel = CreateBlogA(&owner, &data, kind);
        panel->UserID = userId;
        panel->setBlogANoticeEvent([this](TBlogNoticeType type, TBlogNoticeSender &sender) {
            notices.push_back({type, sender.Value, std::move(sender.Request)});
        });
        return panel;
    }

    // The y just below the name line: 14 plus the height of the text font. Picture and source-line
    // positions are measured from it. With a font 17 px high it is 31.
    int nameBottom() const { return 14 + QFontMetrics(TBlogLook::TextFont()).height(); }

    // Parent of every panel created, so panels are destroyed along with the fixture.
    QWidget owner;
    std::vector<TNotice> notices;
};

TEST_F(BlogATest, OwnMessageMenuHasCollectAndDeleteOthersOnlyCollect)
{
    // Built as a feed list builds them: the loader gives each panel its menu.
    TKwoScrollBoxNew box(&owner);
    TFeedLoader loader(&box, nullptr, nullptr, nullptr);
    loader.UserID = u"me"_s;
    box.Param2 = u"102"_s;
    // amReplace fills the box with exactly these two panels, mine first and theirs second. The
    // asserts below check that order.
    box.AddData({TKwoData(message(u"m1"_s, u"me"_s, u"我的消息"_s)), TKwoData(message(u"m2"_s, u"you"_s, u"别人的消息"_s))},
                amReplace);
    ASSERT_EQ(box.items().size(), 2);
    auto *mine = qobject_cast<TBlogA *>(box.items().at(0));
    auto *theirs = qobject_cast<TBlogA *>(box.items().at(1));
    ASSERT_TRUE(mine && theirs);
    ASSERT_EQ(mine->Data->message.mi_id, u"m1"_s);

    // Clicking the more button builds and opens the panel's menu. The captions are read, and the
    // menu is hidden again so that a later click starts from a closed menu. If a panel has no
    // menu, the result is an empty list.
    auto captions = [](TBlogA *panel) {
        click(panel->imgGD);
        QStringList texts;
        if (panel->pmMore()) {
            for (QAction *action : panel->pmMore()->actions())
                texts << action->text();
            panel->pmMore()->hide();
        }
        return texts;
    };
    EXPECT_EQ(captions(mine), (QStringList{u"收藏"_s, u"删除"_s}));
    EXPECT_EQ(captions(theirs), QStringList{u"收藏"_s});
    // The menu's style sheet carries the colour (176, 176, 255) in #rrggbb form.
    EXPECT_TRUE(mine->pmMore()->styleSheet().contains(QColor(176, 176, 255).name()));
}

TEST_F(BlogATest, MenuBitsKeepTheMenuOrder)
{
    // 16 has only bit 4 set and yields the fifth caption alone, so captions come out in ascending
    // bit order.
    EXPECT_EQ(BlogMenuCaptions(127), (QStringList{u"收藏"_s, u"删除"_s, u"@TA"_s, u"进入微博主页"_s, u"删除收藏"_s, u"删除私信"_s}));
    EXPECT_EQ(BlogMenuCaptions(16), QStringList{u"删除收藏"_s});
}

struct TFlagCase
{
    // Flag is the raw mi_flag value; Name is the client name expected after 来自.
    const char *Flag;
    const char16_t *Name;
};

// Names each case by its flag in gtest's output.
void PrintTo(const TFlagCase &c, std::ostream *os) { *os << "mi_flag " << c.Flag; }

class SourceLineTest : public BlogATest, public ::testing::WithParamInterface<TFlagCase>
{
};

TEST_P(SourceLineTest, ShowsTheClientOrOther)
{
    auto data = message(u"m1"_s, u"me"_s, u"你好"_s);
    // Overrides the "3" that message() sets.
    data->message.mi_flag = QString::fromUtf8(GetParam().Flag);
    TBlogA *panel = create(*data, 2);
    EXPECT_EQ(panel->lblSource->Caption(), u"来自"_s + QString::fromUtf16(GetParam().Name));
}

// Flags 0, 3 and 6 have their own names. 7, a negative number and a non-numeric flag all fall back
// to 其它.
INSTANTIATE_TEST_SUITE_P(Flags, SourceLineTest,
                         ::testing::Values(TFlagCase{"0", u"Web网页"}, TFlagCase{"3", u"PC客户端"}, TFlagCase{"6", u"人人"},
                                           TFlagCase{"7", u"其它"}, TFlagCase{"-1", u"其它"}, TFlagCase{"x", u"其它"}));

TEST_F(BlogATest, AgeOfNinetySecondsIsOneMinuteRefreshedFirstAfterFiveSecondsThenEveryMinute)
{
    auto data = message(u"m1"_s, u"me"_s, u"你好"_s);
    // 90,000 ms is 90 s. The caption counts whole minutes, so 90 s shows as 1 minute.
    data->message.mi_createtime = QString::number(QDateTime::currentMSecsSinceEpoch() - 90'000);
    TBlogA *panel = create(*data, 2);
    EXPECT_EQ(panel->lblTime->Caption(), u"1分钟前"_s);
    EXPECT_EQ(panel->tmrAge.interval(), 5000);
    EXPECT_TRUE(panel->tmrAge.isActive());
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The time label is right-aligned: its right edge ends 12 px plus the scroll-bar width short
    // of the panel's right side.
    EXPECT_EQ(panel->lblTime->geometry().right() + 1, panel->width() - scrollBar - 12);
    EXPECT_EQ(panel->lblTime->y(), 13);

    // The first tick keeps the text and sets the interval the text asks for.
    panel->tmrAge.start(1);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return panel->tmrAge.interval() == 60'000; }));
    EXPECT_EQ(panel->lblTime->Caption(), u"1分钟前"_s);
    EXPECT_TRUE(panel->tmrAge.isActive());

    // The next tick recomputes the text, re-aligns it and keeps the interval the text asks for.
    panel->CreateTime = QString::number(QDateTime::currentMSecsSinceEpoch() - 3 * 3'600'000);
    panel->tmrAge.start(1);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return panel->lblTime->Caption() == u"3小时前"_s; }));
    EXPECT_EQ(panel->tmrAge.interval(), 3'600'000);
    EXPECT_EQ(panel->lblTime->geometry().right() + 1, panel->width() - scrollBar - 12);
}

TEST_F(BlogATest, FutureMessageIsJustNow)
{
    auto data = message(u"m1"_s, u"me"_s, u"你好"_s);
    // A creation time 5 s in the future shows as just now, and keeps the 5 s interval.
    data->message.mi_createtime = QString::number(QDateTime::currentMSecsSinceEpoch() + 5000);
    TBlogA *panel = create(*data, 2);
    EXPECT_EQ(panel->lblTime->Caption(), u"刚刚"_s);
    EXPECT_EQ(panel->tmrAge.interval(), 5000);
}

TEST_F(BlogATest, PictureWithoutTextSitsBelowTheNameAndTheSourceLineBelowItsBox)
{
    // An empty text means no content entity is made, so the picture moves up to take the text's
    // place.
    auto data = message(u"m1"_s, u"me"_s, QString());
    data->message.mi_image_b = unansweredPictureUrl(u"pic.jpg"_s);
    TBlogA *panel = create(*data, 2);
    ASSERT_NE(panel->Picture(), nullptr);
    EXPECT_EQ(panel->Content(), nullptr);
    // With nameBottom 31, the picture sits at (57, 41) and the source line at y 171, which is 130
    // px below the picture's top.
    EXPECT_EQ(panel->Picture()->GetPos(), QPoint(57, nameBottom() + 10));
    EXPECT_EQ(panel->lblSource->pos(), QPoint(12, nameBottom() + 140));
    EXPECT_EQ(panel->imgPL->pos(), QPoint(175, nameBottom() + 140));
    // The buttons are 17 px wide with 5 px gaps: imgPL at 175, imgZF at 197, imgGD at 219.
    EXPECT_EQ(panel->imgZF->x(), 175 + 17 + 5);
    EXPECT_EQ(panel->imgGD->x(), 175 + 17 + 5 + 17 + 5);
    const int lowest = qMax(panel->lblSource->geometry().bottom(), panel->imgPL->geometry().bottom()) + 1;
    // The panel's height is one past its lowest child's bottom, plus a 5 px margin.
    EXPECT_EQ(panel->height(), lowest + 5);
}

TEST_F(BlogATest, DeleteTurnsTheMoreButtonToLoadingUntilRestoreAction)
{
    auto data = message(u"m9"_s, u"me"_s, u"要删除的消息"_s);
    TBlogA *panel = create(*data, 1);
    // Gives the panel its own menu bits directly, because this panel is not built by a feed
    // loader.
    panel->SetMenuItems(mbCollect | mbDelete);
    panel->RunMenuItem(u"删除"_s);

    // The delete notice carries a TDeleteMessageRequest built from the panel's UserID and the
    // message id.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.at(0).Type, bntImgDel);
    auto *request = dynamic_cast<TDeleteMessageRequest *>(notices.at(0).Request.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->ui_id, u"me"_s);
    EXPECT_EQ(request->mi_id, u"m9"_s);
    // While the action runs, the more button loses its hint and shows the loading picture.
    EXPECT_TRUE(panel->imgGD->Hint().isEmpty());
    EXPECT_EQ(panel->imgGD->picture().convertToFormat(QImage::Format_ARGB32), resPicture(u"loading"_s));

    // A click on the busy button opens no menu, and running a menu item sends no notice.
    click(panel->imgGD);
    panel->RunMenuItem(u"收藏"_s);
    EXPECT_EQ(notices.size(), 1u) << "the button ignores clicks while the action runs";
    EXPECT_EQ(panel->pmMore(), nullptr);

    // RestoreAction puts back the button's hint and normal picture, and menu items work again.
    RestoreAction(panel, 1);
    EXPECT_EQ(panel->imgGD->Hint(), u"bt_gd"_s);
    EXPECT_EQ(panel->imgGD->picture().convertToFormat(QImage::Format_ARGB32), resPicture(u"bt_gd1"_s));
    panel->RunMenuItem(u"收藏"_s);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.at(1).Type, bntImgSC);
}

TEST_F(BlogATest, ForwardPlaysTheForwardedMessagesVoice)
{
    auto data = message(u"m1"_s, u"me"_s, u"转发一下"_s);
    // The comment part holds the forwarded message. Its voice, duration and author are what the
    // bubble shows.
    data->comment.mi_id = u"orig"_s;
    data->comment.mi_content = u"原来的消息"_s;
    data->comment.mi_voice = u"http://example.test/v/orig.mp3"_s;
    data->comment.mi_duration = u"65"_s;
    data->comment.mi_createtime = data->message.mi_createtime;
    data->comment.info.ui_id = u"u7"_s;
    data->comment.info.ui_nickname = u"原作者"_s;
    TBlogA *panel = create(*data, 2);

    ASSERT_NE(panel->BlogAEx(), nullptr);
    // The voice panel belongs to the bubble, not to the outer panel.
    EXPECT_EQ(panel->VoicePnl, nullptr);
    TVoicePnl *voice = panel->BlogAEx()->VoicePnl;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->VoiceID(), u"orig"_s);
    EXPECT_EQ(voice->VoiceUrl(), u"http://example.test/v/orig.mp3"_s);
    // A duration of 65 s is shown as minutes and seconds, 01:05.
    EXPECT_EQ(voice->DurationText(), u"01:05"_s);
    EXPECT_EQ(voice->PosText(), u"00:00"_s);

    // The bubble frames the forwarded part; the source line sits 16 below it.
    const QRect ex = panel->BlogAEx()->geometry();
    EXPECT_EQ(ex.width(), panel->width() - 90);
    // The bubble starts at x 57, 22 px below the end of the outer text.
    EXPECT_EQ(ex.topLeft(), QPoint(57, panel->Content()->Top + panel->Content()->TextHeight + 22));
    EXPECT_EQ(panel->lblSource->y(), ex.bottom() + 1 + 16);
    const QImage &canvas = panel->Background()->Canvas(0);
    // Layer 0 of the background canvas holds the bubble's (238, 238, 238) outline. These points
    // are just left of its edge and 5 px above its top.
    EXPECT_EQ(canvas.pixelColor(ex.left() - 1, ex.top() + 3), QColor(238, 238, 238));
    EXPECT_EQ(canvas.pixelColor(ex.left() + 40, ex.top() - 5), QColor(238, 238, 238));

    // A click on the forwarded author's name notices that author's id, u7, rather than the outer
    // author's.
    click(panel->BlogAEx()->lblName);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.at(0).Type, bntImgInfoP);
    EXPECT_EQ(notices.at(0).Value, u"u7"_s);
}

TEST_F(BlogATest, CommentCarriesTheQuotedTextAndThePrefill)
{
    auto data = message(u"m5"_s, u"you"_s, u"#音乐台# 好听"_s);
    // The markup marks #音乐台# as a type-2 item with id c3. That is the same id set as ChannelID
    // below.
    data->message.mi_content_blag =
        u"<r><b><text>#音乐台#</text><type>2</type><parms><id>c3</id></parms></b></r>"_s;
    data->message.mi_image_b = unansweredPictureUrl(u"x.jpg"_s);
    TBlogA *panel = create(*data, 1);
    panel->ChannelID = u"c3"_s;
    click(panel->imgPL);
    click(panel->imgZF);

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.at(0).Type, bntImgPL);
    auto *comment = dynamic_cast<TSendCommentRequest *>(notices.at(0).Request.get());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->mi_id, u"m5"_s);
    // Because a picture is attached, the quoted content is the message text with [图片] appended.
    EXPECT_EQ(comment->content, u"#音乐台# 好听[图片]"_s);
    // The prefill starts with the topic tag from the text, followed by @ and the author's
    // nickname, then a space.
    EXPECT_EQ(comment->Context1, u"#音乐台# @小明 "_s);
    EXPECT_EQ(comment->flag, u"3"_s);
    EXPECT_EQ(notices.at(1).Type, bntImgZBW);
    EXPECT_NE(dynamic_cast<TSendWeiboForwardRequest *>(notices.at(1).Request.get()), nullptr);
}

TEST_F(BlogATest, ChatRoomPanelTalksToTheAuthorAndHasNoVisibleButtons)
{
    auto data = message(u"m1"_s, u"you"_s, u"聊天"_s);
    // Kind 0 builds the chat-room form: it has no comment or more button, and its forward button
    // exists but is hidden.
    TBlogA *panel = create(*data, 0);
    EXPECT_EQ(panel->imgPL, nullptr);
    EXPECT_EQ(panel->imgGD, nullptr);
    ASSERT_NE(panel->imgZF, nullptr);
    EXPECT_TRUE(panel->imgZF->isHidden());
    ASSERT_NE(panel->lblTD, nullptr);
    // The lblTD label is right-aligned with the time label and sits on the source line's row.
    EXPECT_EQ(panel->lblTD->geometry().right(), panel->lblTime->geometry().right());
    EXPECT_EQ(panel->lblTD->y(), panel->lblSource->y());
    click(panel->lblTD);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.at(0).Type, bntImgChatRoomTD);
    EXPECT_EQ(notices.at(0).Value, u"小明"_s);
}

TEST_F(BlogATest, PanelIsReleasableOnceNothingLoads)
{
    // The badge comes from a server of this test.
    velmor::test::LoopbackHttpServer service;
    // A 15×16 PNG is encoded into memory and served as the badge picture.
    QByteArray badgePng;
    QBuffer badgeBuffer(&badgePng);
    badgeBuffer.open(QIODevice::WriteOnly);
    QImage(15, 16, QImage::Format_RGB32).save(&badgeBuffer, "PNG");
    service.setReply("/userlevel/t_2.png", {200, badgePng, "image/png", {}, false});
    // Restores the application settings when the test ends, whatever the outcome.
    const velmor::test::ScopedAppSettings restoreSettings;
    AppSettings settings = AppSettings::get();
    // The badge URL is built from UserWriteHost, so pointing it at the loopback server makes the
    // panel fetch from this test.
    settings.UserWriteHost = service.baseUrl();
    AppSettings::set(settings);
    const QString badgeUrl = service.baseUrl() + u"/userlevel/t_2.png"_s;
    const velmor::test::ScopedFile cachedBadge(PictureCachePath(badgeUrl));
    // Any cached copy is removed first, so the panel starts a fresh load.
    QFile::remove(cachedBadge.path());

    auto data = message(u"m1"_s, u"me"_s, u"你好"_s);
    // User type "2" is the case the test expects to show the 主持人 badge.
    data->message.info.ui_type = u"2"_s;
    TBlogA *panel = create(*data, 2);
    ASSERT_NE(panel->imgBadge, nullptr);
    EXPECT_EQ(panel->imgBadge->Hint(), u"主持人"_s);
    EXPECT_EQ(panel->imgBadge->Url, badgeUrl);
    // The badge sits 3 px right of the name, at y 12, at the PNG's size.
    EXPECT_EQ(panel->imgBadge->geometry(), QRect(panel->lblName->geometry().right() + 3, 12, 15, 16));
    EXPECT_EQ(panel->Hint(), u"m1"_s);
    // Tag is 0 while loads are pending and turns to 1 once IfLoadComplete reports done. The load
    // timer is stopped at that point.
    EXPECT_EQ(panel->Tag(), 0);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return panel->IfLoadComplete(); }, 20'000));
    EXPECT_EQ(panel->Tag(), 1);
    EXPECT_FALSE(panel->tmrLoad.isActive());
    // From the server, or from the cache when a parallel run of this test saved it first:
    // the badge's cache name is the designed one, the same in every run.
    EXPECT_EQ(panel->imgBadge->LoadStatus(), lsLoadSucc);
}

TEST_F(BlogATest, YoungMessagesFetchPicturesFromTheNumericAddress)
{
    const velmor::test::ScopedAppSettings restoreSettings;
    AppSettings settings = AppSettings::get();
    settings.ImageHost = u"pics.example"_s;
    settings.ImageHostAddress = u"10.0.0.9"_s;
    AppSettings::set(settings);
    // The message is 30 s old. The rewrite happens with 60 as the third argument but not with 20,
    // which fits a window in seconds.
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch() - 30'000);
    // Only the host is replaced by the numeric address; the port and path are kept.
    EXPECT_EQ(BlogAddressRule(u"http://pics.example:8080/a/b.jpg"_s, now, 60), u"http://10.0.0.9:8080/a/b.jpg"_s);
    EXPECT_EQ(BlogAddressRule(u"http://pics.example/a/b.jpg"_s, now, 20), u"http://pics.example/a/b.jpg"_s);
    EXPECT_EQ(BlogAddressRule(u"http://other.example/b.jpg"_s, now, 60), u"http://other.example/b.jpg"_s);
}

// ---------------------------------------------------------------------------------------

struct TFitCase
{
    // Source is the cached picture's size, Shown is the size expected inside the 120×120 box, and
    // Down is the expected vertical offset from y 40.
    QSize Source;
    QSize Shown;
    int Down;
};

void PrintTo(const TFitCase &c, std::ostream *os) { *os << c.Source.width() << "x" << c.Source.height(); }

class PictureFitTest : public BlogATest, public ::testing::WithParamInterface<TFitCase>
{
};

// Pictures are scaled to fit the box with their aspect ratio kept, never enlarged, and centred
// vertically. For 300×50 the factor is 0.4, giving 120×20, and the offset is (120 − 20) / 2 = 50.
// 60×40 stays as is, with offset (120 − 40) / 2 = 40. For 100×400 the factor is 0.3, giving
// 30×120, with offset 0.
TEST_P(PictureFitTest, CachedPictureIsFittedIntoTheBoxAndFramed)
{
    const auto [source, shown, down] = GetParam();
    const TCachedPicture cachedPicture(u"fit_%1x%2.png"_s.arg(source.width()).arg(source.height()), source, Qt::darkGreen);
    ASSERT_TRUE(cachedPicture.Saved);
    const QString &url = cachedPicture.Url;
    const QString &cached = cachedPicture.File.path();

    TBlogCanvas canvas(&owner);
    canvas.resize(owner.size());
    TContentImgEntity view(&owner, &canvas);
    view.SetPos(57, 40);
    view.MaxSize = QSize(120, 120);
    view.LoadingResName = u"loading"_s;
    view.PicUrl = url;
    int clicks = 0;
    view.OnPicClick = [&](TContentImgEntity *) { ++clicks; };
    view.Show();

    // LoadState 2 is reached synchronously from the cache file, since nothing answers the URL.
    EXPECT_EQ(view.LoadState, 2);
    EXPECT_EQ(view.LocalPath, cached);
    EXPECT_EQ(view.GetSize(), shown);
    EXPECT_EQ(view.GetPos(), QPoint(57, 40 + down));
    const QRect rect(view.GetPos(), view.GetSize());
    const QImage &image = canvas.Canvas(0);
    // The (222, 222, 222) frame lies 2 px outside the picture, with a 1 px gap in the canvas's
    // fill colour between them.
    EXPECT_EQ(image.pixelColor(rect.left() - 2, rect.top() - 2), QColor(222, 222, 222));
    EXPECT_EQ(image.pixelColor(rect.right() + 2, rect.bottom() + 2), QColor(222, 222, 222));
    EXPECT_EQ(image.pixelColor(rect.left() - 1, rect.top() - 1), canvas.FillColor());
    click(view.Picture());
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureFitTest,
                         ::testing::Values(TFitCase{QSize(300, 50), QSize(120, 20), 50}, TFitCase{QSize(60, 40), QSize(60, 40), 40},
                                           TFitCase{QSize(100, 400), QSize(30, 120), 0}));

TEST_F(BlogATest, PictureClickNoticesOnlyWhenTheCacheFileExists)
{
    const TCachedPicture cachedPicture(u"click_me.png"_s, QSize(40, 40), Qt::blue);
    ASSERT_TRUE(cachedPicture.Saved);
    const QString &url = cachedPicture.Url;
    const QString &cached = cachedPicture.File.path();
    auto data = message(u"m1"_s, u"me"_s, u"看图"_s);
    data->message.mi_image_b = url;
    // Creation time is 1000 ms after the epoch, a very old message.
    data->message.mi_createtime = u"1000"_s;
    TBlogA *panel = create(*data, 2);
    // The picture click notices the local cache path.
    click(panel->Picture()->Picture());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.at(0).Type, bntImgPic);
    EXPECT_EQ(notices.at(0).Value, cached);
    QFile::remove(cached);
    // With the cache file gone, a click sends no notice.
    click(panel->Picture()->Picture());
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace

namespace {

// A plain mouse move with no buttons at (3, 3), delivered synchronously.
void move(QWidget *widget)
{
    const QPoint at(3, 3);
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(HeadEtTest, FrameReportsEnterClickAndLeave)
{
    QWidget panel;
    panel.resize(100, 100);
    THeadEt head(&panel);
    head.SetPos(12, 12);
    head.SetSize(36, 36);
    head.DefaultResName = u"nohead"_s;
    head.FrameResPrefix = u"txk_"_s;
    head.SetHint(u"进入小明的首页"_s);
    QList<int> events;
    head.OnHeadEvent = [&](int kind) { events << kind; };
    head.Show();

    // With no avatar URL, only the default picture is loaded, and it is in place once Show
    // returns.
    EXPECT_EQ(head.LoadState, 2) << "no avatar URL: only the default picture";
    EXPECT_EQ(head.Frame()->geometry(), QRect(12, 12, 36, 36));
    EXPECT_EQ(head.Avatar()->geometry(), head.Frame()->geometry());
    // The frame's resource names are the prefix followed by 1 for normal and 2 for hover.
    EXPECT_EQ(head.Frame()->CommonResName, u"txk_1"_s);
    EXPECT_EQ(head.Frame()->MoveResName, u"txk_2"_s);
    move(head.Frame());
    move(head.Frame());
    EXPECT_TRUE(head.Hovering());
    // A second move while already hovering reports nothing new.
    EXPECT_EQ(events, QList<int>{1}) << "only the first move enters";
    click(head.Frame());
    // The click and leave events arrive later, so the test waits for them.
    ASSERT_TRUE(velmor::test::waitUntil([&] { return events.size() >= 3; }));
    // The events come in the order enter (1), click (3), leave (0), and the hover ends with the
    // leave.
    EXPECT_EQ(events, (QList<int>{1, 3, 0}));
    EXPECT_FALSE(head.Hovering());
}

TEST(ContentImgEntityTest, HoverDrawsTheFrameInTheHoverColourAndLeaveRestoresIt)
{
    const TCachedPicture cachedPicture(u"hover.png"_s, QSize(50, 50), Qt::gray);
    ASSERT_TRUE(cachedPicture.Saved);
    const QString &url = cachedPicture.Url;
    QWidget panel;
    panel.resize(200, 200);
    TBlogCanvas canvas(&panel);
    canvas.resize(panel.size());
    TContentImgEntity view(&panel, &canvas);
    view.SetPos(20, 20);
    view.MaxSize = QSize(120, 120);
    view.LoadingResName = u"loading"_s;
    view.PicUrl = url;
    view.Show();
    // This corner lies on the frame, 2 px outside the picture's top-left.
    const QPoint corner = view.GetPos() - QPoint(2, 2);

    move(view.Picture());
    EXPECT_TRUE(view.Hovering());
    // Hovering redraws the frame in (12, 94, 156); MouseLeave redraws it in (222, 222, 222).
    EXPECT_EQ(canvas.Canvas(0).pixelColor(corner), QColor(12, 94, 156));
    view.MouseLeave();
    EXPECT_EQ(canvas.Canvas(0).pixelColor(corner), QColor(222, 222, 222));
}

} // namespace
