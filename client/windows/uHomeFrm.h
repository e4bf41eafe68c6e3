#pragma once
// The first window: log in or register. On a successful login it starts the user's session
// (uSessionStart: credentials stored, boss key, push session, tray menu), orders the main
// windows and closes; closing it before that ends the program.

#include "ClientContext.h"
#include "uKwoBaseFrm.h"

#include <QPointer>

#include <memory>

class QLabel;

namespace velmor {

class TImage;
class TKwoEdit;
class TKwoLabel;
class TKwoTimer;
class TUserLoginRequest;
class TUserLoginResponse;
class TUserRegisterRequest;
class TUserRegisterResponse;
class TClientConfigOpt;
class TSysConfigOpt;
struct TLoginChoices;

class TfrmHome : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kFadeInMs = 600;
    static constexpr int kHideMs = 400;
    static constexpr int kMinPasswordBytes = 6;
    static constexpr int kMinNickChars = 2;
    static constexpr int kMaxNickChars = 8;

    // The pictures the window shows from its construction, in the order it asks for them:
    // the program has them decoded on another core while it starts (TResPicturePreload).
    static QStringList FirstPictures();

    // The record stores default to the program's own folder.
    // The window works with the services of `context`.
    explicit TfrmHome(const TClientContext &context);
    // As above with the program's global services; the records default to the program's.
    explicit TfrmHome(TClientConfigOpt *clientConfig = nullptr, TSysConfigOpt *sysConfig = nullptr);
    ~TfrmHome() override;

    TImage *imgBack = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;

    QWidget *pnlLogin = nullptr;
    TImage *imgLoginBack = nullptr;
    TKwoEdit *KwoEditUser = nullptr;
    TKwoEdit *KwoEditPwd = nullptr;
    TImage *imgSavePwd = nullptr;
    TKwoLabel *lblSavePwd = nullptr;
    TImage *imgAutoLogin = nullptr;
    TKwoLabel *lblAutoLogin = nullptr;
    TImage *imgLogin = nullptr;
    TKwoLabel *lblRegister = nullptr;

    QWidget *pnlRegiste = nullptr;
    TKwoEdit *edtEmail = nullptr;
    TKwoEdit *edtNick = nullptr;
    TKwoEdit *edtPwd2 = nullptr;
    TImage *imgReg = nullptr;
    TImage *imgCancel = nullptr;

    QWidget *pnlError = nullptr;
    TImage *imgErrorPic = nullptr;
    QLabel *lblErrorText = nullptr;
    TImage *imgEBack = nullptr;

    QWidget *pnlLoading = nullptr;
    TImage *img6 = nullptr;
    QLabel *lblLoadingText = nullptr;
    TImage *imgE2Back = nullptr;

    void imgLoginClick();
    void imgRegClick();
    void imgChangeCommonClick(TImage *mark);
    void lblRegisterClick();
    void imgCancelClick();
    void imgEBackClick();
    void imgE2BackClick();

    // The content panel on show.
    QWidget *CurrentPanel() const;
    QWidget *ReturnPanel() const { return m_returnPanel; }
    bool CloseEndsProgram() const { return m_closeEndsProgram; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void setupLoginPanel();
    void setupRegisterPanel();
    void setupResultPanels();
    void showFirstPictures();
    void attachButtons();
    void connectKeys();
    void centreOnScreen();

    void fillFromStoredCredentials();
    void showPanel(QWidget *panel);
    void showError(const QString &text, QWidget *returnPanel);
    void showLoading(const QString &text, QWidget *returnPanel);
    void setMark(TImage *mark, bool ticked);
    static bool isMarked(const TImage *mark);

    QString loginValidationError() const;
    QString registerValidationError() const;
    void tmrLoginTimer(const TUserLoginRequest &request, std::unique_ptr<TUserLoginResponse> fresh);
    void tmrRegisterTimer(const TUserRegisterRequest &request, std::unique_ptr<TUserRegisterResponse> fresh);
    void showLoginFailure();
    TLoginChoices loginChoices() const;
    void loginSucceeded();
    void showRegisterAnswer();

    const TClientContext m_context;
    std::unique_ptr<TUserRegisterResponse> m_pendingRegistration;
    QPointer<QWidget> m_returnPanel;
    bool m_closeEndsProgram = true;
    bool m_filled = false;
    TKwoTimer *tmrLogin = nullptr;
    TKwoTimer *tmrRegister = nullptr;
};

} // namespace velmor
