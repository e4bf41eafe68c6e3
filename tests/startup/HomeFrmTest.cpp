// The home window against the reference service of the local stack.

#include "AppSettings.h"
#include "HttpClient.h"
#include "KwoEdit.h"
#include "uClientConfig.h"
#include "uHomeFrm.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uPasswordCipher.h"
#include "uPublicData.h"
#include "uResPicturePreload.h"
#include "uSysConfig.h"

#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "HandBacks.h"
#include "TestEnv.h"
#include "uIMProc.h"
#include "uKwoMsgBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>

using namespace velmor;

namespace {

// Every test that expects the stack to accept a login uses these two together. The
// duplicate-registration test reuses kUser as an e-mail that is already taken.
const QString kUser = u"xiaoming@velmor.local"_qs;
const QString kPassword = u"velmor123"_qs;

// Each test gets its own temporary directory, so both config stores start empty, and a freshly
// shown home window. TearDown deletes the window only if it still exists. After a successful login
// home is null, and deleting a null pointer does nothing.
class HomeWindow : public ::testing::Test
{
protected:
    // Runs once per suite, before any window is built. ErrorCodes overrides the hosts per test on
    // top of this load.
    static void SetUpTestSuite() { AppSettings::load(test::stackDir() + u"/velmorfm.ini"_qs); }

    void SetUp() override
    {
        // HttpClient::clearCookies is static, so cookies from an earlier test's login would
        // otherwise carry over into this test.
        HttpClient::clearCookies();
        openHome();
    }
    void TearDown() override { delete home.data(); }

    // Can be called again once the previous window is gone, to act as the next program start
    // reading the same config stores. OnOrder records only the order type, which tests compare
    // against otOpenMainWindows.
    void openHome()
    {
        home = new TfrmHome(&clientConfig, &sysConfig);
        home->OnOrder = [this](const TOrderInfo &order) { orders << order.OrderType; };
        home->show();
    }

    // Sends no key events. typeKeys in the byte-limit test does that when per-key handling
    // matters, and it uses this helper with an empty string to clear a field first.
    static void type(TKwoEdit *edit, const QString &text)
    {
        edit->setText(text);
        edit->SetInputLook(true);
    }

    // Validation failures switch to pnlError inside this call. A request that passes validation
    // shows pnlLoading until the answer comes (see waitForAnswer).
    void login(const QString &user, const QString &password)
    {
        type(home->KwoEditUser, user);
        type(home->KwoEditPwd, password);
        home->imgLoginClick();
    }

    // Done when the window has left pnlLoading or has deleted itself. Testing !home first keeps
    // the check from touching a deleted window. Gives up after 10 s.
    bool waitForAnswer() { return test::waitUntil([&] { return !home || home->CurrentPanel() != home->pnlLoading; }, 10000); }
    QString errorText() const { return home->lblErrorText->text(); }

    // Must be declared before clientConfig and sysConfig, because members are initialised in
    // declaration order and both take its path.
    QTemporaryDir configDir;
    TClientConfigOpt clientConfig{configDir.path() + u"/"_qs};
    TSysConfigOpt sysConfig{configDir.path() + u"/"_qs};
    TDataModule1 dataModule;
    // A QPointer, so a window that deletes itself leaves home null instead of dangling; tests wait
    // for home.isNull().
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

// The window from SetUp is deleted so that a new one is built while the preload is alive.
// Afterwards Take must find none of the pictures left, which shows the constructor took each one.
// The 302 x 205 size shows imgBack got a real picture.
TEST_F(HomeWindow, TakesEveryFirstPictureDecodedAheadWhenBuilt)
{
    delete home.data();
    const TResPicturePreload preload(TfrmHome::FirstPictures());
    openHome();
    for (const QString &name : TfrmHome::FirstPictures())
        EXPECT_FALSE(TResPicturePreload::Take(ScreenResName(name))) << qPrintable(name) << " was not asked for";
    EXPECT_EQ(home->imgBack->picture().size(), QSize(302, 205));
}

// Turning auto-login on also sets remember-password (Tag 1). Clearing remember-password afterwards
// clears auto-login too, so auto-login is not left on alone.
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

// PrintTo below gives gtest a readable description of each case, made from its expected error.
struct LoginInput
{
    const char16_t *user;
    const char16_t *password;
    const char16_t *error;
};

void PrintTo(const LoginInput &c, std::ostream *out)
{
    *out << "refused with " << QString::fromUtf16(c.error).toStdString();
}

class LoginValidation : public HomeWindow, public ::testing::WithParamInterface<LoginInput>
{
};

TEST_P(LoginValidation, IsRefusedBeforeAnyRequest)
{
    login(QString::fromUtf16(GetParam().user), QString::fromUtf16(GetParam().password));
    EXPECT_EQ(home->CurrentPanel(), home->pnlError); // at once: no loading panel, no request
    EXPECT_EQ(errorText(), QString::fromUtf16(GetParam().error));
}

// A name of spaces only shows the name is trimmed before the empty check. 12345 is five
// characters, one under the six-character minimum.
INSTANTIATE_TEST_SUITE_P(Inputs, LoginValidation,
                         ::testing::Values(LoginInput{u"   ", u"velmor123", u"用户名不能为空。"},
                                           LoginInput{u"小明", u"", u"密码不能为空。"},
                                           LoginInput{u"小明", u"12345", u"密码最小长度为6位"}));

// Auto-login is switched on first, which also sets remember-password. The name is padded with
// spaces, and the stored LoginText must equal kUser without them.
TEST_F(HomeWindow, SuccessStoresTheCredentialsOrdersTheMainWindowsAndCloses)
{
    home->imgChangeCommonClick(home->imgAutoLogin);
    login(u"  "_qs + kUser + u" "_qs, kPassword);
    ASSERT_TRUE(test::waitUntil([&] { return !orders.isEmpty(); }, 10000)) << errorText().toStdString();
    EXPECT_EQ(orders, QList<int>{otOpenMainWindows});
    EXPECT_EQ(DataModule1().LoginResponse->data.ui_nickname, u"小明"_qs);
    EXPECT_TRUE(DataModule1().N4->isEnabled());
    // After ordering the main windows, the login window deletes itself.
    ASSERT_TRUE(test::waitUntil([&] { return home.isNull(); }));

    // sysConfig keeps the last login; its LoginName is the key for the per-user client record. The
    // stored password must not contain the plain Latin-1 bytes.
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
    // Same config directory, so the new window reads the records just written. With AutoLogin 1 it
    // logs in without any click.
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

    // The window from SetUp already read the empty stores, so it is replaced by one that reads
    // these records.
    delete home.data();
    openHome();
    EXPECT_EQ(home->KwoEditUser->text(), u"listener"_qs);
    EXPECT_EQ(home->KwoEditPwd->text(), u"secret-9"_qs);
    EXPECT_EQ(home->imgSavePwd->Tag(), 1);
    EXPECT_EQ(home->imgAutoLogin->Tag(), 0);
    EXPECT_EQ(home->focusWidget(), home->KwoEditPwd);
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
}

// Cancelling returns to pnlLogin at once. The aborted request's answer still comes back through
// the window's hand-back timers. handBacksSettled waits for that instead of sleeping, and then no
// order and no user id may exist.
TEST_F(HomeWindow, CancellingALoginReturnsAtOnceAndTheLateAnswerChangesNothing)
{
    login(kUser, kPassword);
    ASSERT_EQ(home->CurrentPanel(), home->pnlLoading);
    EXPECT_TRUE(home->img6->graphic().animated);  // the progress picture is loaded with its panel
    home->imgE2BackClick();
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
    // The aborted call's answer is handed back all the same: once it has been, nothing changed.
    ASSERT_TRUE(test::waitUntil([&] { return test::handBacksSettled(*home); }, 20000));
    EXPECT_EQ(home->CurrentPanel(), home->pnlLogin);
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_TRUE(DataModule1().LoginResponse->data.ui_id.isEmpty());
}

// Chat-room lines pushed by the operator command until one arrives through the session.
bool pushReaches(TIMDataQueue &queue)
{
    // Each attempt runs the dev service's chat-as command once, then waits 3 s for the queue. A
    // command that fails or runs past 15 s ends the search with false at once. A line that does
    // not arrive leads to another attempt, up to ten.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess chat;
        chat.start(test::binaryDir() + u"/devservice/velmor-devservice"_qs,
                   {u"--data"_qs, test::stackDir() + u"/devservice"_qs, u"chat-as"_qs, u"小红"_qs, u"有人吗"_qs});
        if (!chat.waitForFinished(15000) || chat.exitCode() != 0)
            return false;
        if (test::waitUntil([&] { return queue.count() > 0; }, 3000))
            return true;
    }
    return false;
}

TEST_F(HomeWindow, LoginStartsThePushSessionForTheUserAndHandsTheStoredBossKeyToRegistration)
{
    constexpr quint16 kBossKey = 0x0451; // Ctrl+Q
    TClientConfigRec record = TClientConfigRec::defaults(u"xiaoming@velmor.local"_qs);
    record.BossKey = kBossKey;
    ASSERT_TRUE(clientConfig.WriteConfig(record));

    login(kUser, kPassword);
    ASSERT_TRUE(test::waitUntil([&] { return !orders.isEmpty(); }, 10000)) << errorText().toStdString();
    ASSERT_NE(DMIMProc(), nullptr);
    EXPECT_EQ(DMIMProc()->UserId(), DataModule1().LoginResponse->data.ui_id);
    ASSERT_TRUE(test::waitUntil([] { return !DMIMProc()->SessionId().isEmpty(); }, 15000));
    // Emptied first, so only a line pushed by pushReaches can pass the check.
    PushQueue().takeAll();
    EXPECT_TRUE(pushReaches(PushQueue()));

    // Registered, or (where no X server grants hot keys) refused with the designed box.
    const auto boxes = QApplication::topLevelWidgets();
    const bool refused = std::any_of(boxes.begin(), boxes.end(), [](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        return box && box->text().startsWith(u"抱歉，修改老板键失败。"_qs) && box->windowTitle() == u"提示"_qs;
    });
    // EXPECT_NE on two booleans is an exclusive or: exactly one of these holds. Either the stored
    // key became current, or the refusal box appeared.
    EXPECT_NE(DataModule1().CurrentBossKey == kBossKey, refused);
    // Deleted later, so no box stays on for the next test.
    for (QWidget *w : boxes)
        if (qobject_cast<QMessageBox *>(w))
            w->deleteLater();
}

TEST_F(HomeWindow, PasswordAndEmailTakeAsciiOnlyAndEveryFieldIsCutByBytes)
{
    // Clears the field, then sends one KeyPress per character. The key is Key_unknown and the
    // character is the event text, so the check depends only on the text.
    const auto typeKeys = [](TKwoEdit *edit, const QString &text) {
        type(edit, QString());
        for (QChar c : text) { // one key press per character, as a keyboard or input method sends it
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        return edit->text();
    };
    // Non-ASCII characters are dropped from the password, e-mail and second password fields, and
    // the ASCII ones keep their order.
    EXPECT_EQ(typeKeys(home->KwoEditPwd, u"ab中c文1"_qs), u"abc1"_qs);
    EXPECT_EQ(typeKeys(home->edtEmail, u"名a@b.cn"_qs), u"a@b.cn"_qs);
    EXPECT_EQ(typeKeys(home->edtPwd2, u"密码pass"_qs), u"pass"_qs);
    // 30 bytes: fifteen Chinese characters, the sixteenth does not fit; a half is never kept.
    EXPECT_EQ(typeKeys(home->KwoEditUser, QString(16, QChar(0x97F3))), QString(15, QChar(0x97F3)));
    // a counts as 1 byte: 1 + 14 x 2 = 29, and a fifteenth character would need 31, more than 30.
    EXPECT_EQ(typeKeys(home->KwoEditUser, u"a"_qs + QString(15, QChar(0x97F3))), u"a"_qs + QString(14, QChar(0x97F3)));
    // The password is cut at 20 ASCII characters; the nickname on the next line is cut at ten
    // double-byte characters.
    EXPECT_EQ(typeKeys(home->KwoEditPwd, QString(25, u'x')), QString(20, u'x'));
    EXPECT_EQ(typeKeys(home->edtNick, QString(11, QChar(0x5C0F))), QString(10, QChar(0x5C0F)));
}

TEST_F(HomeWindow, EnterMovesThroughTheFieldsAndSubmits)
{
    // The focus checks below use the window's focus widget, so the window is made active first.
    QApplication::setActiveWindow(home);
    type(home->KwoEditUser, kUser);
    home->KwoEditUser->setFocus();
    QTest::keyClick(home->KwoEditUser, Qt::Key_Return);
    EXPECT_EQ(home->focusWidget(), home->KwoEditPwd);
    type(home->KwoEditPwd, kPassword);
    QTest::keyClick(home->KwoEditPwd, Qt::Key_Return);
    EXPECT_EQ(home->CurrentPanel(), home->pnlLoading);
    // Cancels the login just submitted, so the registration part starts from pnlLogin.
    home->imgE2BackClick();

    home->lblRegisterClick();
    home->edtEmail->setFocus();
    QTest::keyClick(home->edtEmail, Qt::Key_Return);
    EXPECT_EQ(home->focusWidget(), home->edtNick);
    QTest::keyClick(home->edtNick, Qt::Key_Return);
    EXPECT_EQ(home->focusWidget(), home->edtPwd2);
    // The e-mail field was never filled, so registration is refused locally before any request.
    QTest::keyClick(home->edtPwd2, Qt::Key_Return); // registration starts: the empty e-mail is refused
    EXPECT_EQ(home->CurrentPanel(), home->pnlError);
    EXPECT_EQ(errorText(), u"邮箱名不能为空。"_qs);
}

TEST_F(HomeWindow, ClosingBeforeLoginEndsTheProgram)
{
    // guard is the context of both timers, so neither fires after the test returns. The close is
    // queued at 0 ms and runs inside the event loop. The 15 s timer ends the loop if closing the
    // window does not.
    QObject guard;
    bool timedOut = false;
    QTimer::singleShot(0, &guard, [this] { home->close(); });
    QTimer::singleShot(15000, &guard, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(orders.isEmpty());
}

// Every error code of both answers against a canned service.
struct ErrorCase
{
    // registration chooses which form submits. A null error means the answer is not JSON at all.
    bool registration;
    const char *error;
    const char16_t *text;
};

// A refusal carrying the code, or (no code) an answer that is not JSON at all.
test::CannedReply CannedReplyFor(const char *error)
{
    if (!error)
        return test::CannedReply::json(QByteArrayLiteral("<html>busy</html>"));
    // For error 3 the body is {"status":"1","error":"3","data":{}}.
    return test::CannedReply::json(QByteArrayLiteral(R"({"status":"1","error":")") + error + QByteArrayLiteral(R"(","data":{}})"));
}

void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << (c.registration ? "register error " : "login error ") << c.error;
}

class ErrorCodes : public HomeWindow, public ::testing::WithParamInterface<ErrorCase>
{
protected:
    // Both user hosts point at the loopback server before the window is built. TearDown puts the
    // saved settings back only after the window is deleted.
    void SetUp() override
    {
        AppSettings settings = saved;
        settings.UserReadHost = settings.UserWriteHost = server.baseUrl();
        AppSettings::set(settings);
        HomeWindow::SetUp();
    }
    void TearDown() override
    {
        HomeWindow::TearDown();
        AppSettings::set(saved);
    }

    // Taken when the fixture is built, before SetUp changes anything.
    const AppSettings saved = AppSettings::get();
    test::LoopbackHttpServer server;
};

TEST_P(ErrorCodes, ShowTheirText)
{
    // The path-less setReply makes every request get this answer.
    server.setReply(CannedReplyFor(GetParam().error));
    if (GetParam().registration) {
        home->lblRegisterClick();
        type(home->edtEmail, u"new@velmor.local"_qs);
        type(home->edtNick, u"新听众"_qs);
        type(home->edtPwd2, kPassword);
        home->imgRegClick();
    } else {
        login(kUser, kPassword);
    }
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(errorText(), QString::fromUtf16(GetParam().text));
    home->imgEBackClick();
    // Leaving the error panel goes back to the form that submitted.
    EXPECT_EQ(home->CurrentPanel(), GetParam().registration ? home->pnlRegiste : home->pnlLogin);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorCodes,
    ::testing::Values(ErrorCase{false, "0", u"用户名或密码错误"}, ErrorCase{false, "1", u"邮箱名不能为空。"},
                      ErrorCase{false, "2", u"密码不能为空。"}, ErrorCase{false, "3", u"账户已被锁定"},
                      ErrorCase{false, "-1", u"服务器内部错误。"}, ErrorCase{false, "7", u"未知错误。"},
                      ErrorCase{false, nullptr, u"处理超时。"},
                      ErrorCase{true, "0", u"邮箱已存在。"}, ErrorCase{true, "1", u"昵称已存在。"},
                      ErrorCase{true, "2", u"密码不能为空。"}, ErrorCase{true, "3", u"邮箱名不能为空。"},
                      ErrorCase{true, "4", u"昵称不能为空。"}, ErrorCase{true, "-1", u"服务器内部错误。"},
                      ErrorCase{true, "7", u"未知错误。"}, ErrorCase{true, nullptr, u"处理超时。"}),
    [](const auto &info) {
        const ErrorCase &c = info.param;
        std::string code = c.error ? std::string(c.error) : std::string("none");
        // gtest test names allow only letters, digits and underscores, so -1 becomes minus1 and a
        // null code becomes none, e.g. Login_minus1 or Register_none.
        if (code.front() == '-')
            code = "minus" + code.substr(1);
        return std::string(c.registration ? "Register" : "Login") + "_" + code;
    });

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
    // A plain address: the client's check only searches the text for one, the service takes
    // nothing else.
    QString freshEmail() const { return u"new.listener."_qs + QString::number(QRandomGenerator::global()->generate()) + u"@velmor.local"_qs; }
};

// chineseChars is the nickname's length; accepted says whether the service should be reached.
struct NickCase
{
    int chineseChars;
    bool accepted;
};

void PrintTo(const NickCase &c, std::ostream *out)
{
    *out << c.chineseChars << " Chinese characters " << (c.accepted ? "accepted" : "refused");
}

class NickLength : public Registration, public ::testing::WithParamInterface<NickCase>
{
};

TEST_P(NickLength, CountsChineseCharactersOneEach)
{
    // 1 refused, 8 accepted, 9 refused: the length rule counts one per character, not per byte.
    fill(freshEmail(), uniqueChinese(GetParam().chineseChars), kPassword);
    home->imgRegClick();
    // A refused nickname is caught locally, so the error panel is already showing without waiting.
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
                         ::testing::Values(NickCase{1, false}, NickCase{8, true}, NickCase{9, false}),
                         [](const auto &info) { return std::to_string(info.param.chineseChars) + "Chars"; });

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
    // A field that shows its hint text is empty, so the password and e-mail were cleared while the
    // name was filled in.
    EXPECT_EQ(home->KwoEditPwd->text(), home->KwoEditPwd->HintStr());
    EXPECT_EQ(home->edtEmail->text(), home->edtEmail->HintStr());
}

TEST_F(Registration, DuplicateEmailKeepsTheFields)
{
    // kUser is already registered with the stack, so the service refuses it and the typed e-mail
    // stays in its field.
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
    // Refused locally, with no waitForAnswer: the text contains no address at all.
    EXPECT_EQ(errorText(), u"邮箱名不符合规则"_qs);
}

} // namespace
