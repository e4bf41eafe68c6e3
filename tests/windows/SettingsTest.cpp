// The settings window against a loopback service and real records in a temporary folder:
// OK without a change sends and writes nothing; only changed profile fields are sent and
// come back on the next showing; wrong password input keeps the window with its text; a
// refused old password is reported; a changed password renews the remembered cipher; a
// cancelled edit is not sent later; the autostart entry is written and removed.

#include "AppSettings.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"
#include "UserLoginVo.h"
#include "uClientConfig.h"
#include "uErrorHintFrm.h"
#include "uKwoPublicPicture.h"
#include "uKwoRichEdit.h"
#include "uMainFrmLinks.h"
#include "uPasswordCipher.h"
#include "uPublicData.h"
#include "uSysConfig.h"
#include "DesktopOptions.h"
#include "uSysSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include "HintRecorder.h"

using namespace Qt::StringLiterals;
using namespace velmor;
using velmor::test::HintRecorder;
using velmor::test::CannedReply;
using velmor::test::LoopbackHttpServer;

namespace {

// Upper bound for answered(): if the loopback service's reply never arrives, the waiting test
// fails its ASSERT after this many milliseconds instead of hanging.
constexpr int kAnswerMs = 10000;
const QString kLoginName = u"xm@velmor.local"_s;


// Each test gets fresh temporary home and config folders, a loopback server, and an already opened
// settings window built on a record that remembers "old-secret" with auto login on.
class Settings : public ::testing::Test
{
protected:
    // The data module is created once per suite and deleted after the last test, so anything it
    // holds outlives single tests; SetUp replaces its login response through DataModule1() before
    // every test.
    static void SetUpTestSuite() { s_dataModule = new TDataModule1; }
    static void TearDownTestSuite() { delete s_dataModule; }

    void SetUp() override
    {
        // Pointing the config home at the temporary folder makes the autostart entry land in
        // home/autostart, where the autostart and no-change tests look for it. It is set before
        // the window is built and unset in TearDown.
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        auto login = std::make_unique<TUserLoginResponse>();
        TUserLoginData &user = login->data;
        user.ui_id = u"7"_s;
        user.ui_loginname = kLoginName;
        user.ui_nickname = u"小明"_s;
        user.ui_sex = u"0"_s;
        user.ui_birthday = u"1990-5-20"_s;
        user.ui_description = u"爱音乐"_s;
        user.ui_sign.province = u"北京市"_s;
        user.ui_sign.city = u"北京"_s;
        // These login fields are what an opened window shows, such as the nickname, province, city
        // and birthday month 5 checked in the no-change test.
        DataModule1().LoginResponse = std::move(login);
        AppSettings settings = AppSettings::get();
        // Both service hosts point at the loopback server, so every profile and password request
        // is recorded in server.requests() and answered with canned replies.
        settings.UserWriteHost = server.baseUrl();
        settings.PasswordHost = server.baseUrl();
        AppSettings::set(settings);
        // The default record is overwritten with one whose password is enciphered with key(), so
        // the password tests can decipher the stored value and compare it.
        ASSERT_TRUE(clientConfig.CreateDefault(kLoginName, true));
        TClientConfigRec record = TClientConfigRec::defaults(kLoginName);
        record.SavePassword = 1;
        record.AutoLogin = 1;
        record.Password = EncipherPassword(u"old-secret"_s, key());
        ASSERT_TRUE(clientConfig.WriteConfig(record));
        // The last-login text starts as the old nickname; the nickname test expects it to follow
        // the new one.
        ASSERT_TRUE(sysConfig.WriteConfig(TSysConfigRec{u"小明"_s, kLoginName}));
        // The window is built only after all records exist, so Open() fills it from them and every
        // test starts with it shown.
        window = new TfrmSettings(GlobalClientContext(&clientConfig, &sysConfig));
        window->Open();
    }

    void TearDown() override
    {
        // Error hint windows stay as top-level widgets after the window goes, so they are deleted
        // here and none carries over into the next test.
        delete window;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmErrorHint *>(widget))
                delete widget;
        }
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Cipher key from the configured constant and the login name; it enciphers the seeded password
    // and deciphers what the window later stores.
    static QByteArray key() { return PasswordKey(AppSettings::get().PasswordKeyConstant, kLoginName); }

    // Returns an empty array when the file cannot be opened; the no-change test compares these
    // bytes before and after OK.
    QByteArray recordBytes() const
    {
        QFile file(clientConfig.FileOf(kLoginName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Counts recorded requests with exactly this path; for example, two profile posts and one
    // password post give 2 for "/userinfo_upd.do".
    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const test::RecordedRequest &request : server.requests())
            count += request.path() == path ? 1 : 0;
        return count;
    }

    // Sets a flag from the given window signal and runs events through waitUntil until it is set
    // or kAnswerMs pass. It returns false on timeout. The connection is removed before returning
    // because the lambda captures the local flag by reference.
    template <class Signal>
    bool answered(Signal signal)
    {
        bool done = false;
        auto connection = QObject::connect(window, signal, [&] { done = true; });
        const bool ok = test::waitUntil([&] { return done; }, kAnswerMs);
        QObject::disconnect(connection);
        return ok;
    }

    // setText does not emit textEdited, and only typed edits mark a change, as the cancelled-edit
    // test shows; emitting it on the repeat field makes the three fields count as typed.
    void typePasswords(const QString &old, const QString &fresh, const QString &again)
    {
        window->edtPwdOld->setText(old);
        window->edtPwdNew->setText(fresh);
        window->edtPwdNewAgain->setText(again);
        Q_EMIT window->edtPwdNewAgain->textEdited(again);
    }

    // Suite-wide pointer, set in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline TDataModule1 *s_dataModule = nullptr;
    QTemporaryDir home;
    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/ccfs/"_s};
    TSysConfigOpt sysConfig{configDir.path() + u"/"_s};
    LoopbackHttpServer server;
    HintRecorder hints;
    // Owned by the fixture: created in SetUp, deleted in TearDown.
    TfrmSettings *window = nullptr;
};

// The main window opens the program's one settings window through its link, filled from
// the login.
TEST_F(Settings, TheWindowLinkOpensTheOneWindowFilledFromTheLogin)
{
    // InstallSettingsLinks binds the main window's settings link to this context; the guard clears
    // it so later tests cannot call a link bound to this test's records.
    const TClientContext context = GlobalClientContext(&clientConfig, &sysConfig);
    InstallSettingsLinks(context);
    const auto forgetLink = qScopeGuard([] { MainWindowLinks().OpenSettings = nullptr; });
    MainWindowLinks().OpenSettings(nullptr);
    TfrmSettings &opened = GetSettingsWindow(context);
    // GetSettingsWindow keeps its own window, separate from the fixture's, as the next check
    // shows, so the test deletes it itself.
    const auto closeIt = qScopeGuard([&opened] { delete &opened; });
    EXPECT_NE(&opened, window);
    EXPECT_TRUE(opened.isVisible());
    EXPECT_EQ(opened.edtNick->text(), u"小明"_s);
    EXPECT_EQ(opened.cbbProvence->currentText(), u"北京市"_s);
    // A second use of the link returns the same object, so the program holds only one settings
    // window.
    MainWindowLinks().OpenSettings(nullptr);
    EXPECT_EQ(&GetSettingsWindow(context), &opened);
}

TEST_F(Settings, OkWithoutAChangeSendsNothingAndWritesNothing)
{
    const QByteArray before = recordBytes();
    // The modification time is checked as well as the bytes, because a rewrite with identical
    // content would still change it.
    const QDateTime written = QFileInfo(clientConfig.FileOf(kLoginName)).lastModified();
    EXPECT_FALSE(window->ApplyEnabled());
    EXPECT_EQ(window->cbbProvence->currentText(), u"北京市"_s);
    EXPECT_EQ(window->cbbCity->currentText(), u"北京"_s);
    EXPECT_EQ(window->cbbMonth->currentText(), u"5"_s);
    window->imgOKClick();
    EXPECT_FALSE(window->isVisible());
    // Lets any queued request go out before the server is checked for being empty.
    QApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(recordBytes(), before);
    EXPECT_EQ(QFileInfo(clientConfig.FileOf(kLoginName)).lastModified(), written);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u"autostart"_s)));
}

TEST_F(Settings, AChangedNicknameAndRegionAreSentAloneAndShowAfterReopening)
{
    // The canned answer already carries the new nickname and region.
    server.setReply("/userinfo_upd.do", CannedReply::json(
        uR"({"status":"0","error":"","data":{"ui_id":"7","ui_nickname":"小明同学","ui_loginname":"xm@velmor.local",)"
        uR"("ui_avatar":"","ui_mood":"","ui_sex":"0","ui_description":"爱音乐","ui_birthday":"1990-5-20",)"
        uR"("ui_constellation":"","ui_createtime":"1","ui_updatetime":"1","ui_sign":{"city":"杭州","province":"浙江省"},)"
        uR"("ui_online_time":"1","ui_leval":"1","ui_type":"0"}})"_s.toUtf8()));
    QString renamed;
    window->NicknameChanged = [&](const QString &nickname) { renamed = nickname; };
    window->edtNick->setText(u"小明同学"_s);
    // Only textEdited marks the nickname as changed; setText alone would leave the apply button
    // off.
    Q_EMIT window->edtNick->textEdited(u"小明同学"_s);
    window->cbbProvence->setCurrentText(u"浙江省"_s);
    window->cbbCity->setCurrentText(u"杭州"_s);
    ASSERT_TRUE(window->ApplyEnabled());
    window->imgOKClick();
    ASSERT_TRUE(answered(&TfrmSettings::ProfileAnswered));
    // Exactly one profile request is sent. Its multipart body names only the changed fields; sex,
    // birthday and avatar were never touched and must be absent.
    ASSERT_EQ(requestsTo("/userinfo_upd.do"), 1);
    const QByteArray body = server.lastRequest().body;
    EXPECT_TRUE(body.contains("name=\"nickname\""));
    EXPECT_TRUE(body.contains(u"小明同学"_s.toUtf8()));
    EXPECT_TRUE(body.contains("name=\"sign\""));
    EXPECT_TRUE(body.contains(u"浙江省"_s.toUtf8()));
    for (const char *absent : {"name=\"sex\"", "name=\"birthday\"", "name=\"avatar\""})
        EXPECT_FALSE(body.contains(absent)) << absent;
    // Exactly one hint, the save-success text, is shown.
    EXPECT_EQ(hints.texts, QStringList{u"保存成功"_s});
    EXPECT_EQ(renamed, u"小明同学"_s);
    TSysConfigRec last;
    ASSERT_TRUE(sysConfig.ReadConfig(last));
    EXPECT_EQ(last.LoginText, u"小明同学"_s);
    window->Open();
    EXPECT_EQ(window->edtNick->text(), u"小明同学"_s);
    EXPECT_EQ(window->cbbProvence->currentText(), u"浙江省"_s);
    EXPECT_EQ(window->cbbCity->currentText(), u"杭州"_s);
}

// The text is cut at 200 characters, but the label counts bytes: 150 'a' leaves 50. Adding 100 '音'
// keeps 50 of them (200 characters). Counted at two bytes each, that is 150 + 100 = 250 bytes,
// shown as −50 in red.
TEST_F(Settings, DescriptionTakesTwoHundredCharactersAndCountsBytesDownInRed)
{
    window->edtDescription->clear();
    window->edtDescription->insertPlainText(QString(150, u'a'));
    EXPECT_EQ(window->lblWordCount->text(), u"（50）"_s);
    EXPECT_EQ(window->lblWordCount->palette().color(QPalette::WindowText), QColor(Qt::black));
    window->edtDescription->insertPlainText(QString(100, u'音')); // typed or pasted past the limit
    EXPECT_EQ(window->edtDescription->toPlainText(), QString(150, u'a') + QString(50, u'音'));
    EXPECT_EQ(window->lblWordCount->text(), u"（-50）"_s);
    EXPECT_EQ(window->lblWordCount->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// focused indexes the field array built in the test: 0 old, 1 new, 2 repeat.
struct BadPasswordCase
{
    const char *name;
    QString old, fresh, again;
    QString hint;
    int focused;  // 0 old, 1 new, 2 repeat
};

// Makes gtest print a case by its name rather than the struct's raw bytes.
void PrintTo(const BadPasswordCase &c, std::ostream *out) { *out << c.name; }

// Inherits the whole fixture, so each case gets a fresh window, server and records.
class BadPasswords : public Settings, public ::testing::WithParamInterface<BadPasswordCase>
{
};

TEST_P(BadPasswords, KeepTheWindowWithTheirTextAndSendNothing)
{
    window->edtNick->setText(u"别的名字"_s);  // a profile change waits for valid input as well
    typePasswords(GetParam().old, GetParam().fresh, GetParam().again);
    window->imgOKClick();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->lblPwdModifyHint->isVisibleTo(window));
    EXPECT_EQ(window->lblPwdModifyHint->text(), GetParam().hint);
    // The password page stays shown, together with its hint label.
    EXPECT_TRUE(window->pnlP2->isVisibleTo(window));
    QLineEdit *fields[] = {window->edtPwdOld, window->edtPwdNew, window->edtPwdNewAgain};
    EXPECT_EQ(window->focusWidget(), fields[GetParam().focused]);
    QApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

// An empty old password gets the same too-short hint as a five-character new one, but focus goes
// to the old field. The name generator turns each case name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPasswords,
    ::testing::Values(BadPasswordCase{"ShortNew", u"old-secret"_s, u"12345"_s, u"12345"_s, u"密码至少为6个字符。"_s, 1},
                      BadPasswordCase{"NoOld", {}, u"123456"_s, u"123456"_s, u"密码至少为6个字符。"_s, 0},
                      BadPasswordCase{"Differ", u"old-secret"_s, u"123456"_s, u"1234567"_s,
                                      u"两次输入的密码不一致。"_s, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Status "1" with error "4" must produce only the wrong-old-password hint. The typed new password
// stays in its field, and the stored cipher still deciphers to "old-secret".
TEST_F(Settings, ARefusedOldPasswordIsReportedAndTheWindowStays)
{
    server.setReply("/userinfo_password.do", CannedReply::json(R"({"status":"1","error":"4","data":""})"));
    typePasswords(u"wrong-old"_s, u"new-secret"_s, u"new-secret"_s);
    window->imgOKClick();
    ASSERT_TRUE(answered(&TfrmSettings::PasswordAnswered));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(hints.texts, QStringList{u"原密码错误"_s});
    EXPECT_EQ(window->edtPwdNew->text(), u"new-secret"_s);
    TClientConfigRec record;
    ASSERT_TRUE(clientConfig.ReadConfig(kLoginName, record));
    EXPECT_EQ(DecipherPassword(record.Password, key()), u"old-secret"_s);
}

// On success the window closes, and the record is re-enciphered with the new password with
// AutoLogin still 1. No profile request is made because only password fields were typed.
TEST_F(Settings, AChangedPasswordRenewsTheRememberedLogin)
{
    server.setReply("/userinfo_password.do", CannedReply::json(R"({"status":"0","error":"","data":""})"));
    typePasswords(u"old-secret"_s, u"new-secret"_s, u"new-secret"_s);
    window->imgOKClick();
    ASSERT_TRUE(answered(&TfrmSettings::PasswordAnswered));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(hints.texts, QStringList{u"密码修改成功"_s});
    TClientConfigRec record;
    ASSERT_TRUE(clientConfig.ReadConfig(kLoginName, record));
    EXPECT_EQ(DecipherPassword(record.Password, key()), u"new-secret"_s);
    EXPECT_EQ(record.AutoLogin, 1);
    EXPECT_EQ(requestsTo("/userinfo_upd.do"), 0);
}

// First a setText-only edit is confirmed; then a typed edit plus a province change is cancelled.
// Reopening must show the login values again, and a later OK must send nothing.
TEST_F(Settings, ACancelledEditIsForgottenAndNotSentByTheNextOk)
{
    window->edtNick->setText(u"取消的名字"_s);
    window->imgOKClick();  // nothing was marked changed through typing: the apply button is off
    window->Open();
    window->edtNick->setText(u"取消的名字"_s);
    Q_EMIT window->edtNick->textEdited(u"取消的名字"_s);
    window->cbbProvence->setCurrentText(u"海外"_s);
    window->imgCancelClick();
    EXPECT_FALSE(window->isVisible());
    window->Open();
    EXPECT_EQ(window->edtNick->text(), u"小明"_s);
    EXPECT_EQ(window->cbbProvence->currentText(), u"北京市"_s);
    EXPECT_FALSE(window->ApplyEnabled());
    window->imgOKClick();
    QApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

// OnClick is called directly with the image as sender, as a click would; after OK the entry file
// must contain the autostart target.
TEST_F(Settings, AutostartWritesAndRemovesTheDesktopEntryAndCloseActionIsStored)
{
    const QString entry = home.filePath(u"autostart/"_s + TfrmSettings::kAutostartName + u".desktop"_s);
    window->imgAutoBoot->OnClick(window->imgAutoBoot);
    window->imgExitTer->OnClick(window->imgExitTer);
    window->imgOKClick();
    ASSERT_TRUE(QFileInfo::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(TfrmSettings::AutostartTarget().toUtf8()));
    file.close();
    TClientConfigRec record;
    ASSERT_TRUE(clientConfig.ReadConfig(kLoginName, record));
    EXPECT_EQ(record.CloseAction, caClose);

    // Reopening shows the stored autostart state (Tag 1); a second click turns it off, and OK
    // deletes the entry.
    window->Open();
    EXPECT_EQ(window->imgAutoBoot->Tag(), 1);
    window->imgAutoBoot->OnClick(window->imgAutoBoot);
    window->imgOKClick();
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// Notifications are read back through TDesktopOptions on the same config folder. They start on
// (Tag 1); one toggle and OK store them off, the reopened window shows 0, and toggling again
// stores them on.
TEST_F(Settings, DesktopNotificationsAreOnUntilTurnedOffAndTheChoiceIsShownAgain)
{
    const TDesktopOptions options(clientConfig.Folder());
    EXPECT_EQ(window->imgNotify->Tag(), 1);
    window->imgNotify->OnClick(window->imgNotify);
    window->imgOKClick();
    EXPECT_FALSE(options.NotificationsOn(kLoginName));

    window->Open();
    EXPECT_EQ(window->imgNotify->Tag(), 0);
    window->imgNotify->OnClick(window->imgNotify);
    window->imgOKClick();
    EXPECT_TRUE(options.NotificationsOn(kLoginName));
}

} // namespace
