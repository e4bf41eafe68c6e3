// The settings window against the local stack, as a user registered for the test: a
// changed nickname and region reach the service, and after a password change the
// remembered login still logs in with what the client record holds.

#include "AppSettings.h"
#include "HttpClient.h"
#include "UserProtocol.h"
#include "VelmorFonts.h"
#include "uClientConfig.h"
#include "uPasswordCipher.h"
#include "uPublicData.h"
#include "uSysConfig.h"
#include "uSysSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MainWinTestSupport.h"
#include "TestEnv.h"

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// How long answered() waits for the window's reply signal before the test fails, in milliseconds.
constexpr int kAnswerMs = 15000;
const QString kPassword = u"secret1"_s;

// Each test gets a newly registered account that is already logged in, a client record that
// remembers its enciphered password with auto login on, and an open settings window wired to this
// fixture's config objects in a temporary folder.
class SettingsRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::UseStackSettings();
        RegisterVelmorFonts();
    }

    void SetUp() override
    {
        // A random number from 0 to 99999999 gives each test its own login name and nickname, so
        // repeated runs against the same stack do not reuse an account.
        const QString tag = QString::number(QRandomGenerator::global()->bounded(100000000));
        loginName = u"set"_s + tag + u"@velmor.local"_s;
        TUserRegisterRequest registration;
        registration.email = loginName;
        registration.nickname = u"设置"_s + tag;
        registration.password = kPassword;
        registration.flag = u"3"_s;
        TUserRegisterResponse registered;
        QString text;
        UserRegister(registration, registered, text);
        ASSERT_EQ(registered.status, kStatusSuccess) << qPrintable(text);
        // A successful logIn stores the login response in DataModule1(), which is where the tests
        // read the user's id and nickname.
        ASSERT_TRUE(logIn(loginName, kPassword));
        ASSERT_TRUE(clientConfig.CreateDefault(loginName, true));
        TClientConfigRec record = TClientConfigRec::defaults(loginName);
        record.SavePassword = 1;
        record.AutoLogin = 1;
        // The password is stored the way the client stores it, enciphered with key(), so the
        // second test can decipher what the window writes back.
        record.Password = EncipherPassword(kPassword, key());
        ASSERT_TRUE(clientConfig.WriteConfig(record));
        // The window gets this fixture's config objects, so what it saves lands in the temporary
        // folder and can be read back through clientConfig.
        window = std::make_unique<TfrmSettings>(GlobalClientContext(&clientConfig, &sysConfig));
        window->Open();
    }

    // The key comes from the app's constant and the login name, so the same key enciphers in SetUp
    // and deciphers after the password change.
    QByteArray key() const { return PasswordKey(AppSettings::get().PasswordKeyConstant, loginName); }

    static bool logIn(const QString &name, const QString &password)
    {
        // Cookies are cleared first, so each call stands on its own and not on a session left by
        // an earlier login.
        HttpClient::clearCookies();
        TUserLoginRequest request;
        request.loginname = name;
        request.password = password;
        auto response = std::make_unique<TUserLoginResponse>();
        QString text;
        UserLogin(request, *response, text);
        // On failure DataModule1() keeps the previous response, so the failing login at the end of
        // the password test leaves the stored login as it was.
        if (response->status != kStatusSuccess)
            return false;
        DataModule1().LoginResponse = std::move(response);
        return true;
    }

    template <class Signal>
    bool answered(Signal signal)
    {
        bool done = false;
        // `done` lives on this stack frame, so the connection is dropped before returning; a later
        // emission would otherwise write to a dead variable.
        auto connection = QObject::connect(window.get(), signal, [&] { done = true; });
        const bool ok = test::waitUntil([&] { return done; }, kAnswerMs);
        QObject::disconnect(connection);
        return ok;
    }

    TDataModule1 dataModule;
    // Members are built in declaration order, so folder exists before the two config objects take
    // paths inside it. window is declared last, so it is destroyed first, before the configs it
    // points at.
    QTemporaryDir folder;
    TClientConfigOpt clientConfig{folder.path() + u"/ccfs/"_s};
    TSysConfigOpt sysConfig{folder.path() + u"/"_s};
    QString loginName;
    std::unique_ptr<TfrmSettings> window;
};

TEST_F(SettingsRoad, ANewNicknameAndRegionReachTheService)
{
    const QString nickname = DataModule1().LoginResponse->data.ui_nickname + u"改"_s;
    window->edtNick->setText(nickname);
    // setText does not emit textEdited, so the signal is sent by hand as if the user had typed.
    Q_EMIT window->edtNick->textEdited(nickname);
    window->cbbProvence->setCurrentText(u"浙江省"_s);
    window->cbbCity->setCurrentText(u"杭州"_s);
    window->imgOKClick();
    ASSERT_TRUE(answered(&TfrmSettings::ProfileAnswered));
    TUserInfoRequest request;
    request.ui_id = DataModule1().LoginResponse->data.ui_id;
    request.ri_id = request.ui_id;
    TUserInfoResponse profile;
    QString text;
    // The profile is read from the service and not from the window, so these checks see what was
    // actually saved.
    GetUserInfo(request, profile, text);
    ASSERT_EQ(profile.status, kStatusSuccess) << qPrintable(text);
    EXPECT_EQ(profile.data.ui_nickname, nickname);
    EXPECT_EQ(profile.data.ui_sign.province, u"浙江省"_s);
    EXPECT_EQ(profile.data.ui_sign.city, u"杭州"_s);
    // Opening the window again refills the fields, which must now show the saved nickname and
    // city.
    window->Open();
    EXPECT_EQ(window->edtNick->text(), nickname);
    EXPECT_EQ(window->cbbCity->currentText(), u"杭州"_s);
}

TEST_F(SettingsRoad, AfterAPasswordChangeTheRememberedLoginStillLogsIn)
{
    window->edtPwdOld->setText(kPassword);
    window->edtPwdNew->setText(u"secret2"_s);
    window->edtPwdNewAgain->setText(u"secret2"_s);
    // As with the nickname, emitting textEdited on the confirmation field lets the window react as
    // it would to typing.
    Q_EMIT window->edtPwdNewAgain->textEdited(u"secret2"_s);
    window->imgOKClick();
    ASSERT_TRUE(answered(&TfrmSettings::PasswordAnswered));
    EXPECT_FALSE(window->isVisible());
    TClientConfigRec record;
    ASSERT_TRUE(clientConfig.ReadConfig(loginName, record));
    ASSERT_EQ(record.AutoLogin, 1);
    // A login with the deciphered stored password shows that the window wrote the new password
    // into the record under the same key. The old password must then be rejected.
    EXPECT_TRUE(logIn(record.LoginName, DecipherPassword(record.Password, key())));
    EXPECT_FALSE(logIn(loginName, kPassword));
}

} // namespace
