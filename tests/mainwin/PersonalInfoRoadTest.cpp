// Following people against the local stack: following 小红 from her window raises her fans
// and the own follows count; unfollowing her in the own follows list removes the row and
// takes both back; a pushed new fan lights the mark of the open own window.

#include "KwoScrollBoxNew.h"
#include "UserProtocol.h"
#include "VelmorFonts.h"
#include "uClientConfig.h"
#include "uIMProc.h"
#include "uKwoLabel.h"
#include "uKwoNetImage.h"
#include "uLinkmanPanel.h"
#include "uMainFrm.h"
#include "uPersonalInfoFrm.h"
#include "uPublicData.h"

#include <QApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MainWinTestSupport.h"
#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

constexpr int kAnswerMs = 15000;
constexpr int kPushArrivesMs = 15000;

class PersonalInfoRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::UseStackSettings();
        RegisterVelmorFonts();
    }

    void SetUp() override
    {
        // The windows the links open work with this test's data module.
        InstallPersonalInfoLinks(GlobalClientContext());
        ASSERT_TRUE(test::LogInSeededUser());
    }

    void TearDown() override
    {
        for (TfrmPersonalInfo *window : PersonalInfoWindows())
            delete window;
        delete main.data();
    }

    static QString ownId() { return DataModule1().LoginResponse->data.ui_id; }

    // The id of a seeded user by nickname (from the operator's list).
    static QString userId(const QString &nickname)
    {
        QString users;
        EXPECT_TRUE(test::RunOperator({u"users"_s}, &users));
        for (const QString &line : users.split(u'\n')) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() > 1 && fields.at(1) == nickname)
                return fields.at(0);
        }
        return {};
    }

    static TfrmPersonalInfo *openLoaded(const QString &shownId)
    {
        TfrmPersonalInfo *window = OpenPersonalInfo(GlobalClientContext(), shownId, ownId());
        EXPECT_TRUE(test::waitUntil([&] { return !window->Nickname().isEmpty(); }, kAnswerMs));
        return window;
    }

    static int count(const TKwoLabel *label) { return label->text().toInt(); }

    // Runs a follow change and waits for its answer.
    static bool settled(TfrmPersonalInfo *window, const std::function<void()> &action)
    {
        bool done = false;
        auto connection = QObject::connect(window, &TfrmPersonalInfo::FollowSettled, [&] { done = true; });
        action();
        const bool ok = test::waitUntil([&] { return done; }, kAnswerMs);
        QObject::disconnect(connection);
        return ok;
    }

    static bool contactsLoaded(TfrmPersonalInfo *window, TImage *tab)
    {
        bool done = false;
        auto connection = QObject::connect(window, &TfrmPersonalInfo::ContactsAnswered, [&] { done = true; });
        window->imgBlogClick(tab);
        const bool ok = test::waitUntil([&] { return done; }, kAnswerMs);
        QObject::disconnect(connection);
        return ok;
    }

    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_s};
    TDataModule1 dataModule;
    QPointer<TfrmMain> main;
};

TEST_F(PersonalInfoRoad, FollowingHerRaisesHerFansAndOwnFollowsAndTheFollowsListUnfollows)
{
    const QString hongId = userId(u"小红"_s);
    ASSERT_FALSE(hongId.isEmpty());
    TfrmPersonalInfo *own = openLoaded(ownId());
    TfrmPersonalInfo *hong = openLoaded(hongId);
    EXPECT_EQ(hong->windowTitle(), u"小红的资料"_s);
    // The seeded 小明 follows 小红 and other tests count on it: start from not following,
    // and follow her again at the end however the test ends.
    struct FollowAgain
    {
        TfrmPersonalInfo *hong;
        ~FollowAgain()
        {
            if (hong->imgAddGZ->Hint() == u"bt_jiaa"_s) {
                hong->imgAddGZClick();
                test::waitUntil([this] { return hong->imgAddGZ->Hint() == u"bt_jiana"_s; }, 15000);
            }
        }
    } followAgain{hong};
    if (hong->imgAddGZ->Hint() == u"bt_jiana"_s) {
        ASSERT_TRUE(settled(hong, [&] { hong->imgAddGZClick(); }));
    }
    ASSERT_EQ(hong->imgAddGZ->Hint(), u"bt_jiaa"_s);
    const int fans = count(hong->lblFSCount);
    const int follows = count(own->lblGZCount);

    ASSERT_TRUE(settled(hong, [&] { hong->imgAddGZClick(); }));
    EXPECT_EQ(hong->imgAddGZ->Hint(), u"bt_jiana"_s);
    EXPECT_EQ(count(hong->lblFSCount), fans + 1);
    EXPECT_EQ(count(own->lblGZCount), follows + 1);

    ASSERT_TRUE(contactsLoaded(own, own->imgGZ));
    auto *row = qobject_cast<TLinkmanPanel *>(own->sbxMyInfo->FindItem(hongId));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FollowButton()->CommonResName, u"bt_jianb1"_s);
    ASSERT_TRUE(settled(own, [&] { row->FollowButtonClick(); }));
    EXPECT_FALSE(own->sbxMyInfo->FindItem(hongId));
    EXPECT_EQ(count(own->lblGZCount), follows);
    EXPECT_EQ(count(hong->lblFSCount), fans);
    EXPECT_EQ(hong->imgAddGZ->Hint(), u"bt_jiaa"_s);
}

TEST_F(PersonalInfoRoad, ANewFanPushedByTheServiceLightsTheMarkOfTheOpenWindow)
{
    // A new user each run, so that the follow is new and the service announces it.
    const QString nickname = u"粉丝%1"_s.arg(QRandomGenerator::global()->bounded(100000000));
    TUserRegisterRequest registration;
    registration.email = nickname.mid(2) + u"@fans.velmor.local"_s;
    registration.nickname = nickname;
    registration.password = u"secret1"_s;
    registration.flag = u"3"_s;
    TUserRegisterResponse registered;
    QString text;
    UserRegister(registration, registered, text);
    ASSERT_EQ(registered.status, kStatusSuccess) << qPrintable(text);
    ASSERT_TRUE(test::LogInSeededUser());  // the own session again

    ASSERT_TRUE(test::StartSeededUserPush());
    main = new TfrmMain(&clientConfig);
    main->show();
    TfrmPersonalInfo *own = openLoaded(ownId());
    own->imgBlogClick(own->imgBlog);
    ASSERT_FALSE(own->imgFsNewMsg->isVisible());
    const int fans = count(own->lblFSCount);
    ASSERT_TRUE(test::RunOperator({u"follow-as"_s, nickname, u"小明"_s}));
    EXPECT_TRUE(test::waitUntil([&] { return own->imgFsNewMsg->isVisible(); }, kPushArrivesMs));
    EXPECT_EQ(count(own->lblFSCount), fans + 1);
}

} // namespace
