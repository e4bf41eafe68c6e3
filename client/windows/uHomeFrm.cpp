/*
 * Builds and runs the login and registration window. Four panels share one place (login,
 * registration, error, loading); showPanel shows one at a time, and m_returnPanel records where
 * the error and loading panels go back to. Login and registration validate the typed fields, stamp
 * a fresh request id, show the loading panel and run the call through a timer owned by the window.
 * An answer is used only while its id equals the pending one, so cancelling clears the id and a
 * late answer changes nothing. A successful login starts the session, asks for the main windows
 * and closes this window without quitting; any other close quits after the hide animation.
 */
#include "uHomeFrm.h"

#include "KwoEdit.h"
#include "KwoTimer.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "uClientConfig.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoLabel.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uMainFrmParts.h"
#include "uPasswordCipher.h"
#include "uPublicData.h"
#include "uSessionStart.h"
#include "uSysConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>

namespace velmor {
namespace {

// All four panels have this size and sit 46 px from the top of the window.
const QSize kPanelSize(302, 152);
const QColor kTextColour(0x33, 0x33, 0x33);

const QString kEmailPattern = QStringLiteral(R"(\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)");

// Its picture comes with the others at the end of the construction (showFirstPictures).
TImage *newImage(QWidget *parent, const QRect &geometry)
{
    auto *image = new TImage(parent);
    image->setGeometry(geometry);
    return image;
}

// maxBytes is kept as a property, which limitInput reads on every edit.
TKwoEdit *newEdit(QWidget *parent, const QRect &geometry, const QString &hint, int maxBytes,
                  const QString &tooltip, bool password = false)
{
    auto *edit = new TKwoEdit(parent);
    edit->setGeometry(geometry);
    edit->setIsPwd(password);
    edit->setHintStr(hint);
    edit->setToolTip(tooltip);
    edit->setProperty("maxBytes", maxBytes);
    return edit;
}

TKwoLabel *newLabel(QWidget *parent, const QRect &geometry, const QString &text)
{
    auto *label = new TKwoLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// The typed value of an edit: empty while it shows its hint.
QString typed(const TKwoEdit *edit)
{
    return edit->text() == edit->HintStr() ? QString() : edit->text();
}

// Lengths count bytes of the system code page; ASCII-only fields also drop every other
// character as it is typed.
void limitInput(TKwoEdit *edit, bool asciiOnly)
{
    // textEdited fires only for user edits, not for setText, so the correction below does not
    // trigger itself. GbkLeft cuts the text to maxBytes, and the cursor moves back by the number
    // of characters dropped. For example, text of 7 characters cut to 6 with the cursor at 5 puts
    // the cursor at 4.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, asciiOnly](const QString &text) {
        QString accepted = text;
        if (asciiOnly)
            accepted.removeIf([](QChar c) { return c.unicode() >= 128; });
        accepted = GbkLeft(accepted, edit->property("maxBytes").toInt());
        if (accepted != text) {
            const int cursor = edit->cursorPosition() - int(text.size() - accepted.size());
            edit->setText(accepted);
            edit->setCursorPosition(qMax(0, cursor));
        }
    });
}

// This maps the server's error code to the message shown, and any unlisted code gets the generic
// text. The codes differ from those of registration.
QString loginFailureText(const QString &error)
{
    if (error == u"0") return QStringLiteral("用户名或密码错误");
    if (error == u"1") return QStringLiteral("邮箱名不能为空。");
    if (error == u"2") return QStringLiteral("密码不能为空。");
    if (error == u"3") return QStringLiteral("账户已被锁定");
    if (error == u"-1") return QStringLiteral("服务器内部错误。");
    return QStringLiteral("未知错误。");
}

QString registerFailureText(const QString &error)
{
    if (error == u"0") return QStringLiteral("邮箱已存在。");
    if (error == u"1") return QStringLiteral("昵称已存在。");
    if (error == u"2") return QStringLiteral("密码不能为空。");
    if (error == u"3") return QStringLiteral("邮箱名不能为空。");
    if (error == u"4") return QStringLiteral("昵称不能为空。");
    if (error == u"-1") return QStringLiteral("服务器内部错误。");
    return QStringLiteral("未知错误。");
}

} // namespace

// This delegates so that the context is built once, with the given configuration objects taking
// precedence over the global ones.
TfrmHome::TfrmHome(TClientConfigOpt *clientConfig, TSysConfigOpt *sysConfig)
    : TfrmHome(GlobalClientContext(clientConfig, sysConfig))
{
}

// setupUi must create every control before showPanel, attachButtons and connectKeys use them.
// Centring comes last because showFirstPictures sets the window's size.
TfrmHome::TfrmHome(const TClientContext &context)
    : m_context(context)
    , m_pendingRegistration(std::make_unique<TUserRegisterResponse>())
    , tmrLogin(NewKwoTimer(this))
    , tmrRegister(NewKwoTimer(this))
{
    setWindowTitle(QStringLiteral("Velmor社交电台"));
    setupUi();
    showPanel(pnlLogin);
    attachButtons();
    connectKeys();
    m_returnPanel = pnlLogin;
    centreOnScreen();
}

TfrmHome::~TfrmHome() = default;

namespace {

// A pointer to member lets one table both name each picture and reach its control on a given
// window.
struct FirstPicture
{
    TImage *TfrmHome::*image;
    const char16_t *name;
};

// Every picture the window shows from its construction, in the order it asks for them.
const FirstPicture kFirstPictures[] = {
    {&TfrmHome::imgBack, u"bg_home"},     {&TfrmHome::imgMin, u"min_1"},
    {&TfrmHome::imgClose, u"close_1"},    {&TfrmHome::imgSavePwd, u"gxk_1"},
    {&TfrmHome::imgAutoLogin, u"gxk_1"},  {&TfrmHome::imgLogin, u"login_1"},
    {&TfrmHome::imgReg, u"reg_1"},        {&TfrmHome::imgCancel, u"cancel_1"},
    {&TfrmHome::imgErrorPic, u"bg_cw1"},  {&TfrmHome::imgEBack, u"bt_fh1"},
    {&TfrmHome::imgE2Back, u"bt_dlzqx1"},
};

} // namespace

// These are the same names showFirstPictures loads, in table order.
QStringList TfrmHome::FirstPictures()
{
    QStringList names;
    for (const FirstPicture &picture : kFirstPictures)
        names.append(QString::fromUtf16(picture.name));
    return names;
}

void TfrmHome::setupUi()
{
    // The background and the two title buttons belong to the window, not to a panel, so they stay
    // whichever panel shows.
    imgBack = newImage(this, QRect(0, 0, 302, 205));
    imgMin = newImage(this, QRect(265, 13, 12, 12));
    imgClose = newImage(this, QRect(282, 13, 12, 12));
    setupLoginPanel();
    setupRegisterPanel();
    setupResultPanels();
    showFirstPictures();
}

// Last, after the controls: their first text layout loads the font, the longest step of the
// construction, while the pictures' thread finishes (TResPicturePreload).
void TfrmHome::showFirstPictures()
{
    for (const FirstPicture &picture : kFirstPictures)
        LoadResImage(*(this->*picture.image), QString::fromUtf16(picture.name));
    // The window takes the background picture's size, or 302 by 205 when it has none, and imgBack
    // is stretched to cover it.
    setFixedSize(imgBack->pictureSize().isEmpty() ? QSize(302, 205) : imgBack->pictureSize());
    imgBack->resize(size());
    SetFormShape(imgBack->picture());
}

void TfrmHome::setupLoginPanel()
{
    pnlLogin = new QWidget(this);
    pnlLogin->setGeometry(QRect(QPoint(0, 46), kPanelSize));
    imgLoginBack = newImage(pnlLogin, QRect(QPoint(0, 0), kPanelSize));
    KwoEditUser = newEdit(pnlLogin, QRect(51, 8, 200, 24), QStringLiteral("您的邮箱/昵称"), 30,
                          QStringLiteral("填写昵称或注册时的电子邮件"));
    KwoEditPwd = newEdit(pnlLogin, QRect(51, 40, 200, 24), QStringLiteral("6~20位字符"), 20,
                         QStringLiteral("密码为6-20位"), true);
    imgSavePwd = newImage(pnlLogin, QRect(51, 75, 14, 14));
    lblSavePwd = newLabel(pnlLogin, QRect(69, 74, 60, 16), QStringLiteral("记住密码"));
    imgAutoLogin = newImage(pnlLogin, QRect(140, 75, 14, 14));
    lblAutoLogin = newLabel(pnlLogin, QRect(158, 74, 60, 16), QStringLiteral("自动登录"));
    lblRegister = newLabel(pnlLogin, QRect(226, 74, 26, 16), QStringLiteral("注册"));
    lblRegister->setCursor(Qt::PointingHandCursor);
    // A palette and an underlined font, not a style sheet: a sheet's style is built and
    // polished on the way to the window's first showing.
    SetLabelColour(lblRegister, QColor(0x2f, 0x6f, 0xd6));
    QFont underlined = lblRegister->font();
    underlined.setUnderline(true);
    lblRegister->setFont(underlined);
    imgLogin = newImage(pnlLogin, QRect(51, 104, 200, 30));
}

void TfrmHome::setupRegisterPanel()
{
    pnlRegiste = new QWidget(this);
    // This panel has the same place as the login panel, and showPanel keeps only one of them
    // visible.
    pnlRegiste->setGeometry(QRect(QPoint(0, 46), kPanelSize));
    edtEmail = newEdit(pnlRegiste, QRect(51, 6, 200, 24), QStringLiteral("输入常用邮箱"), 30,
                       QStringLiteral("请填写常用的电子邮箱，最多30个字符，例如：listener@example.com"));
    edtNick = newEdit(pnlRegiste, QRect(51, 38, 200, 24), QStringLiteral("输入昵称"), 20,
                      QStringLiteral("昵称只能包括中文、英文、数字或下划线,最多8字"));
    edtPwd2 = newEdit(pnlRegiste, QRect(51, 70, 200, 24), QStringLiteral("输入密码"), 20,
                      QStringLiteral("密码为6-20位"), true);
    imgReg = newImage(pnlRegiste, QRect(51, 106, 96, 30));
    imgCancel = newImage(pnlRegiste, QRect(155, 106, 96, 30));
}

void TfrmHome::setupResultPanels()
{
    pnlError = new QWidget(this);
    pnlError->setGeometry(QRect(QPoint(1, 46), kPanelSize));
    imgErrorPic = newImage(pnlError, QRect(36, 14, 40, 78));
    lblErrorText = new QLabel(pnlError);
    lblErrorText->setGeometry(86, 24, 190, 60);
    lblErrorText->setWordWrap(true);
    imgEBack = newImage(pnlError, QRect(121, 106, 60, 27));

    pnlLoading = new QWidget(this);
    pnlLoading->setGeometry(QRect(QPoint(1, 46), kPanelSize));
    img6 = newImage(pnlLoading, QRect(51, 36, 200, 12));  // its GIF comes with the panel
    lblLoadingText = new QLabel(pnlLoading);
    lblLoadingText->setGeometry(51, 56, 200, 20);
    lblLoadingText->setAlignment(Qt::AlignCenter);
    imgE2Back = newImage(pnlLoading, QRect(121, 106, 60, 27));
}

void TfrmHome::attachButtons()
{
    // Each prefix is its first picture's name without the trailing digit, for example "login_" for
    // "login_1" and "bt_fh" for "bt_fh1".
    const std::pair<TImage *, QString> buttons[] = {
        {imgLogin, QStringLiteral("login_")},  {imgMin, QStringLiteral("min_")},
        {imgClose, QStringLiteral("close_")},  {imgReg, QStringLiteral("reg_")},
        {imgCancel, QStringLiteral("cancel_")}, {imgEBack, QStringLiteral("bt_fh")},
        {imgE2Back, QStringLiteral("bt_dlzqx")},
    };
    for (const auto &[button, prefix] : buttons)
        AttachImgMouseEvent(button, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, prefix);
    for (TImage *plain : {imgBack, imgLoginBack, imgSavePwd, imgAutoLogin})
        AttachImgMouseEvent(plain, imfMouseMove, 0, {});

    imgLogin->OnClick = [this](TImage *) { imgLoginClick(); };
    imgReg->OnClick = [this](TImage *) { imgRegClick(); };
    imgCancel->OnClick = [this](TImage *) { imgCancelClick(); };
    imgEBack->OnClick = [this](TImage *) { imgEBackClick(); };
    imgE2Back->OnClick = [this](TImage *) { imgE2BackClick(); };
    imgMin->OnClick = [this](TImage *) { showMinimized(); };
    imgClose->OnClick = [this](TImage *) { close(); };
    imgSavePwd->OnClick = [this](TImage *mark) { imgChangeCommonClick(mark); };
    imgAutoLogin->OnClick = [this](TImage *mark) { imgChangeCommonClick(mark); };
    // The labels toggle the same marks as their pictures do.
    lblSavePwd->OnClick = [this] { imgChangeCommonClick(imgSavePwd); };
    lblAutoLogin->OnClick = [this] { imgChangeCommonClick(imgAutoLogin); };
    lblRegister->OnClick = [this] { lblRegisterClick(); };
    // A left press on the background drags the whole window.
    imgBack->OnMouseDown = [this](TImage *, QMouseEvent *event) {
        if (event->button() == Qt::LeftButton)
            DragWindow(this);
    };
}

void TfrmHome::connectKeys()
{
    // User name and nickname take any characters within their byte limit, while password and
    // e-mail fields take ASCII only. Return moves down each form and submits from its last field.
    limitInput(KwoEditUser, false);
    limitInput(edtNick, false);
    for (TKwoEdit *ascii : {KwoEditPwd, edtEmail, edtPwd2})
        limitInput(ascii, true);
    connect(KwoEditUser, &QLineEdit::returnPressed, KwoEditPwd, qOverload<>(&QWidget::setFocus));
    connect(KwoEditPwd, &QLineEdit::returnPressed, this, &TfrmHome::imgLoginClick);
    connect(edtEmail, &QLineEdit::returnPressed, edtNick, qOverload<>(&QWidget::setFocus));
    connect(edtNick, &QLineEdit::returnPressed, edtPwd2, qOverload<>(&QWidget::setFocus));
    connect(edtPwd2, &QLineEdit::returnPressed, this, &TfrmHome::imgRegClick);
}

void TfrmHome::centreOnScreen()
{
    // With no primary screen, the window stays where Qt places it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void TfrmHome::showEvent(QShowEvent *event)
{
    TfrmKwoBase::showEvent(event);
    // m_filled limits the fade-in and the filling from stored credentials to the first show event,
    // so later show events change nothing.
    if (m_filled)
        return;
    m_filled = true;
    animateShowBlend(kFadeInMs);
    fillFromStoredCredentials();
}

void TfrmHome::fillFromStoredCredentials()
{
    TSysConfigRec last;
    m_context.SysConfig.ReadConfig(last);
    // With no stored login text, the user field just gets focus.
    if (last.LoginText.isEmpty()) {
        KwoEditUser->setFocus();
        return;
    }
    TClientConfigRec record;
    // The record is looked up by LoginName, while the field shows LoginText.
    m_context.ClientConfig.ReadConfig(last.LoginName, record);
    KwoEditUser->setText(last.LoginText);
    KwoEditUser->SetInputLook(true);

    const auto fillPassword = [&] {
        KwoEditPwd->setText(DecipherPassword(record.Password, StoredPasswordKey(record.LoginName)));
        KwoEditPwd->SetInputLook(true);
    };
    // Ticking auto-login through imgChangeCommonClick also ticks save-password. The password is
    // then filled and the login starts at once. Save-password alone fills the password and leaves
    // focus there for the user.
    if (record.AutoLogin) {
        imgChangeCommonClick(imgAutoLogin);
        fillPassword();
        imgLoginClick();
    } else if (record.SavePassword) {
        imgChangeCommonClick(imgSavePwd);
        fillPassword();
        KwoEditPwd->setFocus();
    }
}

// isHidden checks only each panel's own flag, so this works before the window is shown. It returns
// null only when no panel is shown.
QWidget *TfrmHome::CurrentPanel() const
{
    for (QWidget *panel : {pnlLogin, pnlRegiste, pnlError, pnlLoading}) {
        if (!panel->isHidden())
            return panel;
    }
    return nullptr;
}

void TfrmHome::showPanel(QWidget *panel)
{
    // Exactly one panel is left visible, and a null argument hides all four.
    for (QWidget *each : {pnlLogin, pnlRegiste, pnlError, pnlLoading})
        each->setVisible(each == panel);
}

void TfrmHome::showError(const QString &text, QWidget *returnPanel)
{
    lblErrorText->setText(text);
    m_returnPanel = returnPanel;
    showPanel(pnlError);
}

void TfrmHome::showLoading(const QString &text, QWidget *returnPanel)
{
    lblLoadingText->setText(text);
    m_returnPanel = returnPanel;
    // The only GIF of the home window: Qt's GIF reader is a plugin loaded on first use, a
    // wait the window's first showing need not have.
    if (!img6->hasPicture())
        LoadResImage(*img6, QStringLiteral("login_progress"));
    showPanel(pnlLoading);
}

bool TfrmHome::isMarked(const TImage *mark)
{
    // The tag doubles as the tick state: 1 means ticked, any other value means not.
    return mark->Tag() == 1;
}

void TfrmHome::setMark(TImage *mark, bool ticked)
{
    mark->setTag(ticked ? 1 : 0);
    LoadResImage(*mark, ticked ? QStringLiteral("gxk_2") : QStringLiteral("gxk_1"));
}

void TfrmHome::imgChangeCommonClick(TImage *mark)
{
    if (mark != imgSavePwd && mark != imgAutoLogin)
        return;
    setMark(mark, !isMarked(mark));
    // Auto-login always implies remembering the password.
    if (mark == imgAutoLogin && !isMarked(imgSavePwd))
        setMark(imgSavePwd, true);
    // Turning save-password off also clears auto-login, so auto-login is never ticked without
    // save-password.
    if (mark == imgSavePwd && isMarked(imgAutoLogin))
        setMark(imgAutoLogin, false);
}

// Only the password's length is checked, in code-page bytes. The user name only has to be
// non-blank.
QString TfrmHome::loginValidationError() const
{
    if (typed(KwoEditUser).trimmed().isEmpty())
        return QStringLiteral("用户名不能为空。");
    const QString password = typed(KwoEditPwd);
    if (password.isEmpty())
        return QStringLiteral("密码不能为空。");
    if (GbkByteLength(password) < kMinPasswordBytes)
        return QStringLiteral("密码最小长度为%1位").arg(kMinPasswordBytes);
    return {};
}

void TfrmHome::imgLoginClick()
{
    // The picture is reset because a successful registration switches it to the success picture.
    LoadResImage(*imgErrorPic, QStringLiteral("bg_cw1"));
    if (const QString error = loginValidationError(); !error.isEmpty()) {
        showError(error, pnlLogin);
        return;
    }
    TUserLoginRequest request;
    request.loginname = typed(KwoEditUser).trimmed();
    request.password = typed(KwoEditPwd).trimmed();
    request.RequestID = NewGuidName();
    // The id is stored in the shared response before the call, so tmrLoginTimer can match it and
    // imgE2BackClick can clear it.
    m_context.DataModule.LoginResponse->RequestID = request.RequestID;
    showLoading(QStringLiteral("登录中..."), pnlLogin);
    // The timer belongs to this window: a window that is gone frees the records instead.
    RunCallThrough<TUserLoginRequest, TUserLoginResponse>(
        tmrLogin, std::move(request), &UserLogin,
        [this](const TUserLoginRequest &rq, std::unique_ptr<TUserLoginResponse> rs) { tmrLoginTimer(rq, std::move(rs)); });
}

void TfrmHome::tmrLoginTimer(const TUserLoginRequest &request, std::unique_ptr<TUserLoginResponse> fresh)
{
    TDataModule1 &dm = m_context.DataModule;
    // A cancelled or superseded login finds another id and changes nothing.
    if (request.RequestID.isEmpty() || request.RequestID != dm.LoginResponse->RequestID)
        return;
    // A no-answer result copies only its status and text, so the shared response keeps its
    // RequestID and other fields. Any other answer replaces the response whole.
    if (fresh->status == kStatusNoAnswer) {
        dm.LoginResponse->status = fresh->status;
        dm.LoginResponse->BodyText = fresh->BodyText;
    } else {
        dm.LoginResponse = std::move(fresh);
    }
    const QString status = dm.LoginResponse->status;
    if (status == kStatusNoAnswer)
        showError(dm.LoginResponse->BodyText, pnlLogin);
    else if (status == kStatusFailure)
        showLoginFailure();
    else
        loginSucceeded();
}

void TfrmHome::showLoginFailure()
{
    showError(loginFailureText(m_context.DataModule.LoginResponse->error), pnlLogin);
}

TLoginChoices TfrmHome::loginChoices() const
{
    // The fields follow TLoginChoices' order: name, password, auto-login, save-password.
    return {typed(KwoEditUser).trimmed(), KwoEditPwd->text(), isMarked(imgAutoLogin), isMarked(imgSavePwd)};
}

void TfrmHome::loginSucceeded()
{
    TDataModule1 &dm = m_context.DataModule;
    animateHideToCenter(kHideMs);
    StartUserSession(dm.LoginResponse->data, loginChoices(), m_context);
    // The main window gets a raw pointer into the response, which the data module keeps owning.
    sendOrder(otOpenMainWindows, QVariant::fromValue(static_cast<void *>(dm.LoginResponse.get())));
    // With this flag cleared, closeEvent deletes the window instead of quitting the program.
    m_closeEndsProgram = false;
    close();
}

// Checks run in field order and stop at the first failure. The nickname length counts characters,
// and the password length counts code-page bytes.
QString TfrmHome::registerValidationError() const
{
    const QString email = typed(edtEmail).trimmed();
    if (email.isEmpty())
        return QStringLiteral("邮箱名不能为空。");
    static const QRegularExpression emailPattern(kEmailPattern);
    if (!emailPattern.match(email).hasMatch())
        return QStringLiteral("邮箱名不符合规则");
    const QString nick = typed(edtNick).trimmed();
    if (nick.isEmpty())
        return QStringLiteral("昵称不能为空。");
    if (nick.size() < kMinNickChars || nick.size() > kMaxNickChars)
        return QStringLiteral("昵称长度为%1~%2位").arg(kMinNickChars).arg(kMaxNickChars);
    const QString password = typed(edtPwd2);
    if (password.isEmpty())
        return QStringLiteral("密码不能为空。");
    if (GbkByteLength(password) < kMinPasswordBytes)
        return QStringLiteral("密码最小长度为%1位").arg(kMinPasswordBytes);
    return {};
}

void TfrmHome::imgRegClick()
{
    LoadResImage(*imgErrorPic, QStringLiteral("bg_cw1"));
    if (const QString error = registerValidationError(); !error.isEmpty()) {
        showError(error, pnlRegiste);
        return;
    }
    TUserRegisterRequest request;
    request.email = typed(edtEmail).trimmed();
    request.nickname = typed(edtNick).trimmed();
    request.password = typed(edtPwd2);
    request.flag = QStringLiteral("3");
    request.RequestID = NewGuidName();
    // The id is stored before the call, so the answer and a cancel can both find it.
    m_pendingRegistration->RequestID = request.RequestID;
    showLoading(QStringLiteral("注册中..."), pnlRegiste);
    RunCallThrough<TUserRegisterRequest, TUserRegisterResponse>(
        tmrRegister, std::move(request), &UserRegister,
        [this](const TUserRegisterRequest &rq, std::unique_ptr<TUserRegisterResponse> rs) {
            tmrRegisterTimer(rq, std::move(rs));
        });
}

void TfrmHome::tmrRegisterTimer(const TUserRegisterRequest &request, std::unique_ptr<TUserRegisterResponse> fresh)
{
    if (request.RequestID.isEmpty() || request.RequestID != m_pendingRegistration->RequestID)
        return;
    // Unlike login, each matching answer replaces the whole pending record, a no-answer result
    // included.
    m_pendingRegistration = std::move(fresh);
    showRegisterAnswer();
}

void TfrmHome::showRegisterAnswer()
{
    const TUserRegisterResponse &answer = *m_pendingRegistration;
    if (answer.status == kStatusNoAnswer) {
        showError(answer.BodyText, pnlRegiste);
        return;
    }
    if (answer.status == kStatusFailure) {
        showError(registerFailureText(answer.error), pnlRegiste);
        return;
    }
    // On success, the new login name fills the login field and every other field returns to its
    // hint. The success message uses the error panel, which then leads back to login.
    KwoEditUser->setText(answer.data.ui_loginname);
    KwoEditUser->SetInputLook(true);
    for (TKwoEdit *edit : {KwoEditPwd, edtEmail, edtPwd2, edtNick})
        edit->ShowPrompt();
    LoadResImage(*imgErrorPic, QStringLiteral("bg_cw2"));
    showError(QStringLiteral("注册成功"), pnlLogin);
}

void TfrmHome::lblRegisterClick()
{
    m_returnPanel = pnlLogin;
    showPanel(pnlRegiste);
}

void TfrmHome::imgCancelClick()
{
    // Cancelling clears the registration fields, so a later visit starts empty.
    for (TKwoEdit *edit : {edtEmail, edtPwd2, edtNick})
        edit->ShowPrompt();
    showPanel(pnlLogin);
}

void TfrmHome::imgEBackClick()
{
    showPanel(m_returnPanel);
}

void TfrmHome::imgE2BackClick()
{
    // The return panel tells which request is in flight: a login from pnlLogin, a registration
    // otherwise. Clearing the id first makes any answer that still arrives fail the id check, and
    // the cleared id is then passed to AbortNetRequest.
    QString &pendingId = m_returnPanel == pnlLogin ? m_context.DataModule.LoginResponse->RequestID
                                                   : m_pendingRegistration->RequestID;
    const QString requestId = std::exchange(pendingId, QString());
    m_context.DataModule.AbortNetRequest(requestId);
    showPanel(m_returnPanel);
}

void TfrmHome::closeEvent(QCloseEvent *event)
{
    // After a successful login the window is only deleted, and the program keeps running.
    if (!m_closeEndsProgram) {
        setAttribute(Qt::WA_DeleteOnClose);
        event->accept();
        return;
    }
    // Any other close ignores the event and quits once the hide animation ends.
    event->ignore();
    animateHideToCenter(kHideMs, [] { QApplication::quit(); });
}

} // namespace velmor
