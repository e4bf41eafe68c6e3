#pragma once
// The settings window: the profile (nickname, sex, birthday, region, introduction), the
// password, the avatar, and the client's own options (close action, start with the
// desktop, automatic login, boss key). Profile and password go to the service, options to
// the user's client record and the autostart entry. One window, kept while the program runs.

#include "ClientContext.h"
#include "uKwoBaseFrm.h"

#include <functional>

class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;

namespace velmor {

class TImage;
class TKwoNetImage;
class TKwoRichEdit;
class TModifyUserInfoRequest;
class TModifyUserInfoResponse;
class TUserLoginData;

class TfrmSettings : public TfrmKwoBase
{
    Q_OBJECT
public:
    // The description takes 200 characters; its counter counts the service's bytes (a
    // Chinese character is two), so it can go below zero and shows that in red.
    static constexpr int kDescriptionBytes = 200;
    static constexpr int kDescriptionCharacters = 200;
    static constexpr int kMinPasswordBytes = 6;
    inline static const QString kAutostartName = QStringLiteral(u"Velmor社交电台");

    explicit TfrmSettings(const TClientContext &context);

    // Shows the window in front with the fields filled from the login and the stored
    // records: an edit that was cancelled is forgotten. The boss key shows the window
    // again without this, so what is being typed stays.
    void Open();

    // Called with the new nickname after the service accepted a rename.
    std::function<void(const QString &nickname)> NicknameChanged;

    // Tabs and their panels.
    TImage *imgP1 = nullptr, *imgP2 = nullptr, *imgP3 = nullptr, *imgP4 = nullptr;
    QWidget *pnlP1 = nullptr, *pnlP2 = nullptr, *pnlP3 = nullptr, *pnlP4 = nullptr;
    TImage *imgOK = nullptr, *imgCancel = nullptr, *imgYY = nullptr, *imgMin = nullptr, *imgClose = nullptr;
    // Profile.
    QLabel *lblUsername = nullptr;
    QLineEdit *edtNick = nullptr;
    TImage *imgMan = nullptr, *imgWoman = nullptr, *imgUnknow = nullptr;
    QComboBox *cbbYear = nullptr, *cbbMonth = nullptr, *cbbDay = nullptr;
    QComboBox *cbbProvence = nullptr, *cbbCity = nullptr;
    TKwoRichEdit *edtDescription = nullptr;
    QLabel *lblWordCount = nullptr;
    // Password.
    QLineEdit *edtPwdOld = nullptr, *edtPwdNew = nullptr, *edtPwdNewAgain = nullptr;
    QLabel *lblPwdModifyHint = nullptr;
    // Avatar.
    TKwoNetImage *netImgHead = nullptr;
    TImage *imgClose_head = nullptr, *imgLoad = nullptr;
    QLabel *lblPicSize = nullptr;
    // Options.
    TImage *imgMinToTray = nullptr, *imgExitTer = nullptr, *imgQuery = nullptr;
    TImage *imgAutoBoot = nullptr, *imgAutoLogin = nullptr;
    TImage *imgNotify = nullptr; // desktop notifications while the windows are hidden
    QKeySequenceEdit *RzHotKeyEdit1 = nullptr;

    void imgP1Click(TImage *tab);
    // Saves the profile, the password and the options; false when the password fields
    // are not valid (nothing sent, nothing written) or the boss key was refused.
    bool imgYYClick();
    // Applies; the window closes only when that succeeded (with a password change, when
    // the service accepted it).
    void imgOKClick();
    void imgCancelClick();
    // The avatar of a local picture file (the avatar tab's file choice).
    void ChooseAvatar(const QString &file);
    bool ApplyEnabled() const { return m_applyEnabled; }

    // The file the autostart entry is found by: the launcher beside the program.
    static QString AutostartTarget();

Q_SIGNALS:
    void ProfileAnswered(const QString &status);
    void PasswordAnswered(const QString &status);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupProfile();
    void setupPassword();
    void setupAvatar();
    void setupOptions();
    void setupButtons();
    void fillFields();
    void fillBirthday(const QString &birthday);
    void fillRegion(const QString &province, const QString &city);
    void fillCities();
    void fillDays();
    void enableApply(bool enabled = true);
    void tick(TImage *image, bool ticked);
    void tickOneOf(const QList<TImage *> &group, TImage *chosen);
    void updateWordCount();
    bool saveProfile();
    void profileAnswered(TModifyUserInfoResponse &answer);
    // 0: the password is not being changed; 1: a change was sent; -1: the fields are wrong.
    int changePassword();
    void rememberPassword(const QString &password);
    // False when the boss key was refused (another program holds it): the window stays.
    bool saveOptions();

    // The login's user record, nullptr before a login.
    TUserLoginData *loginData() const;

    const TClientContext m_context;
    bool m_applyEnabled = false;
    bool m_filling = false;
    QString m_avatarFile;
    bool m_passwordSent = false;
    bool m_closeWhenPasswordDone = false;
};

// The program's one settings window, created on first use.
TfrmSettings &GetSettingsWindow(const TClientContext &context);
// Fills the settings link of the main window.
void InstallSettingsLinks(const TClientContext &context);

} // namespace velmor
