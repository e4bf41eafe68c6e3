// The home window against the reference service of the local stack.

#include "AppSettings.h"
#include "HttpClient.h"
#include "KwoEdit.h"
#include "uClientConfig.h"
#include "uHomeFrm.h"
#include "uKwoPublicPicture.h"
#include "uPasswordCipher.h"
#include "uPublicData.h"
#include "uSysConfig.h"

#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "HandBacks.h"
#include "TestEnv.h"

using namespace velmor;

namespace {

const QString kUser = u"xiaoming@velmor.local"_qs;
const QString kPassword = u"velmor123"_qs;

class HomeWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { AppSettings::load(test::stackDir() + u"/velmorfm.ini"_qs); }

    void SetUp() override
    {
        HttpClient::clearCookies();
        openHome();
    }
    void TearDown() override { delete home.data(); }

    void openHome()
    {
        home = new TfrmHome(&clientConfig, &sysConfig);
        home->OnOrder = [this](const TOrderInfo &order) { orders << order.OrderType; };
        home->show();
    }

    static void type(TKwoEdit *edit, const QString &text)
    {
        edit->setText(text);
        edit->SetInputLook(true);
    }

    void login(const QString &user, const QString &password)
    {
        type(home->KwoEditUser, user);
        type(home->KwoEditPwd, password);
        home->imgLoginClick();
    }

    bool waitForAnswer() { return test::waitUntil([&] { return !home || home->CurrentPanel() != home->pnlLoading; }, 10000); }
    QString errorText() const { return home->lblErrorText->text(); }

    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_qs};
    TSysConfigOpt sysConfig{configDir.path() + u"/"_qs};
    TDataModule1 dataModule;
    QPointer<TfrmHome> home;
    QList<int> orders;
};

TEST_F(HomeWindow, FirstStartFocusesTheLoginNameWithBothMarksClear)
{
    EXPECT_EQ(home->focusWidget(), home->KwoEditUser);
    EXPECT_EQ(home->imgSavePwd->Tag(), 0);
    EXPECT_EQ(home->imgAutoLogin->Tag(), 0);
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
}

TEST_F(HomeWindow, CheckMarksKeepAutoLoginImplyingRememberPassword)
{
    home->imgChangeCommonClick(home->imgAutoLogin);
    EXPECT_EQ(home->imgSavePwd->Tag(), 1);
    home->imgChangeCommonClick(home->imgSavePwd);
    EXPECT_EQ(home->imgAutoLogin->Tag(), 0);
    EXPECT_EQ(home->imgSavePwd->Tag(), 0);
}

TEST_F(HomeWindow, WrongPasswordShowsTheServiceError)
{
    login(kUser, u"wrong-password"_qs);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(home->CurrentPanel(), home->pnlError);
    EXPECT_EQ(errorText(), u"用户名或密码错误"_qs);
    home->imgEBackClick();
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
}

TEST_F(HomeWindow, LockedAccountIsReported)
{
    login(u"老王"_qs, kPassword);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(errorText(), u"账户已被锁定"_qs);
}

struct LoginInput
{
    const char16_t *user;
    const char16_t *password;
    const char16_t *error;
};

class LoginValidation : public HomeWindow, public ::testing::WithParamInterface<LoginInput>
{
};

TEST_P(LoginValidation, IsRefusedBeforeAnyRequest)
{
    login(QString::fromUtf16(GetParam().user), QString::fromUtf16(GetParam().password));
    EXPECT_EQ(home->CurrentPanel(), home->pnlError); // at once: no loading panel, no request
    EXPECT_EQ(errorText(), QString::fromUtf16(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(Inputs, LoginValidation,
                         ::testing::Values(LoginInput{u"   ", u"velmor123", u"用户名不能为空。"},
                                           LoginInput{u"小明", u"", u"密码不能为空。"},
                                           LoginInput{u"小明", u"12345", u"密码最小长度为6位"}));

TEST_F(HomeWindow, SuccessStoresTheCredentialsOrdersTheMainWindowsAndCloses)
{
    home->imgChangeCommonClick(home->imgAutoLogin);
    login(u"  "_qs + kUser + u" "_qs, kPassword);
    ASSERT_TRUE(test::waitUntil([&] { return !orders.isEmpty(); }, 10000)) << errorText().toStdString();
    EXPECT_EQ(orders, QList<int>{otOpenMainWindows});
    EXPECT_EQ(DataModule1().LoginResponse->data.ui_nickname, u"小明"_qs);
    EXPECT_TRUE(DataModule1().N4->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return home.isNull(); }));

    TSysConfigRec last;
    ASSERT_TRUE(sysConfig.ReadConfig(last));
    EXPECT_EQ(last.LoginText, kUser);
    TClientConfigRec record;
    ASSERT_TRUE(clientConfig.ReadConfig(last.LoginName, record));
    EXPECT_EQ(record.AutoLogin, 1);
    EXPECT_EQ(record.SavePassword, 1);
    EXPECT_FALSE(record.Password.contains(kPassword.toLatin1()));

    // The next start logs in by itself.
    orders.clear();
    openHome();
    EXPECT_EQ(home->KwoEditUser->text(), kUser);
    ASSERT_TRUE(test::waitUntil([&] { return !orders.isEmpty(); }, 10000));
    EXPECT_EQ(orders, QList<int>{otOpenMainWindows});
}

TEST_F(HomeWindow, RememberedPasswordIsFilledWithoutLoggingIn)
{
    TClientConfigRec record = TClientConfigRec::defaults(u"listener"_qs);
    record.SavePassword = 1;
    record.Password = EncipherPassword(u"secret-9"_qs, PasswordKey(AppSettings::get().PasswordKeyConstant, u"listener"_qs));
    ASSERT_TRUE(clientConfig.WriteConfig(record));
    ASSERT_TRUE(sysConfig.WriteConfig(TSysConfigRec{u"listener"_qs, u"listener"_qs}));

    delete home.data();
    openHome();
    EXPECT_EQ(home->KwoEditUser->text(), u"listener"_qs);
    EXPECT_EQ(home->KwoEditPwd->text(), u"secret-9"_qs);
    EXPECT_EQ(home->imgSavePwd->Tag(), 1);
    EXPECT_EQ(home->imgAutoLogin->Tag(), 0);
    EXPECT_EQ(home->focusWidget(), home->KwoEditPwd);
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
}

TEST_F(HomeWindow, CancellingALoginReturnsAtOnceAndTheLateAnswerChangesNothing)
{
    login(kUser, kPassword);
    ASSERT_EQ(home->CurrentPanel(), home->pnlLoading);
    home->imgE2BackClick();
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
    // The aborted call's answer is handed back all the same: once it has been, nothing changed.
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*home); }, 20000));
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_TRUE(DataModule1().LoginResponse->data.ui_id.isEmpty());
}

// Registration: a fresh e-mail and nickname every run, the service keeps its data.
QString uniqueChinese(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(char16_t(0x4E00 + QRandomGenerator::global()->bounded(0x5000)));
    return text;
}

class Registration : public HomeWindow
{
protected:
    void fill(const QString &email, const QString &nick, const QString &password)
    {
        home->lblRegisterClick();
        type(home->edtEmail, email);
        type(home->edtNick, nick);
        type(home->edtPwd2, password);
    }
    QString freshEmail() const { return u"some words new.listener."_qs + QString::number(QRandomGenerator::global()->generate()) + u"@velmor.local"_qs; }
};

struct NickCase
{
    int chineseChars;
    bool accepted;
};

class NickLength : public Registration, public ::testing::WithParamInterface<NickCase>
{
};

TEST_P(NickLength, CountsChineseCharactersOneEach)
{
    fill(freshEmail(), uniqueChinese(GetParam().chineseChars), kPassword);
    home->imgRegClick();
    if (!GetParam().accepted) {
        EXPECT_EQ(home->CurrentPanel(), home->pnlError);
        EXPECT_EQ(errorText(), u"昵称长度为2~8位"_qs);
        home->imgEBackClick();
        EXPECT_EQ(home->CurrentPanel(), home->pnlRegiste);
        return;
    }
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(errorText(), u"注册成功"_qs);
}

INSTANTIATE_TEST_SUITE_P(Lengths, NickLength,
                         ::testing::Values(NickCase{1, false}, NickCase{8, true}, NickCase{9, false}));

TEST_F(Registration, SuccessLeadsBackToLoginWithTheNameFilledAndThePasswordEmpty)
{
    const QString email = freshEmail();
    fill(email, uniqueChinese(4), kPassword);
    home->imgRegClick();
    ASSERT_TRUE(waitForAnswer());
    ASSERT_EQ(errorText(), u"注册成功"_qs);
    home->imgEBackClick();
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
    EXPECT_FALSE(home->KwoEditUser->text().isEmpty());
    EXPECT_EQ(home->KwoEditPwd->text(), home->KwoEditPwd->HintStr());
    EXPECT_EQ(home->edtEmail->text(), home->edtEmail->HintStr());
}

TEST_F(Registration, DuplicateEmailKeepsTheFields)
{
    fill(kUser, uniqueChinese(4), kPassword);
    home->imgRegClick();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(errorText(), u"邮箱已存在。"_qs);
    home->imgEBackClick();
    EXPECT_EQ(home->CurrentPanel(), home->pnlRegiste);
    EXPECT_EQ(home->edtEmail->text(), kUser);
}

TEST_F(Registration, AnEmailWithoutAnAddressIsRefused)
{
    fill(u"not an address"_qs, uniqueChinese(4), kPassword);
    home->imgRegClick();
    EXPECT_EQ(errorText(), u"邮箱名不符合规则"_qs);
}

} // namespace
