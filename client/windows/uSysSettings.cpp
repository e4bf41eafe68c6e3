/*
 * Runs the settings window, whose four tabs cover the profile, a password change, the avatar and
 * local options. Open fills every field from the shared login data and the stored configuration
 * while m_filling is set, so the fills do not enable Apply. Later edits, ticks and list changes
 * enable Apply. Apply checks and sends a password change first, then a profile request holding
 * only the changed fields, then writes the local options. OK either closes at once or, after a
 * password request, waits for its answer. Answers update the shared login data and report their
 * status through signals.
 */
#include "uSysSettings.h"

#include "DesktopOptions.h"
#include "HotKeyCode.h"
#include "ModifyUserInfoVo.h"
#include "ModifyUserPasswordVo.h"
#include "RunCall.h"
#include "UserProtocol.h"
#include "VelmorFonts.h"
#include "uClientConfig.h"
#include "uErrorHintFrm.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoMsgBox.h"
#include "uKwoNetImage.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicNet.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicProcesses.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uKwoRichEdit.h"
#include "uMainFrmLinks.h"
#include "uMainFrmParts.h"
#include "uPasswordCipher.h"
#include "uProvinceCityTb.h"
#include "uPublicData.h"
#include "uSysConfig.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kHintSuccess = 0;
constexpr int kHintFailure = 1;
constexpr int kMaxFieldBytes = 20;
const QString kWrongOldPasswordCode = u"4"_s;

// QLineEdit counts setMaxLength in characters, so kMaxFieldBytes limits characters here, not GBK
// bytes.
QLineEdit *newEdit(QWidget *parent, const QRect &geometry, const QString &hint, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(kMaxFieldBytes);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QComboBox *newList(QWidget *parent, const QRect &geometry)
{
    auto *list = new QComboBox(parent);
    list->setGeometry(geometry);
    return list;
}

// A password field holds a usable value: not empty and at least 6 bytes.
bool validPassword(const QLineEdit *edit)
{
    return GbkByteLength(edit->text()) >= TfrmSettings::kMinPasswordBytes;
}

// An empty code picks the entry under the empty key. A code missing from the table gives an empty
// QString, because QHash::value returns a default value.
QString profileFailureText(const QString &code)
{
    static const QHash<QString, QString> texts{{u"0"_s, u"用户ID不能为空"_s}, {u"1"_s, u"ui_id不存在"_s},
                                               {u"2"_s, u"昵称已经存在"_s},   {u"3"_s, u"昵称不能为空"_s},
                                               {u"-1"_s, u"服务器内部错误"_s}, {QString(), u"未知错误"_s}};
    return texts.value(code);
}

} // namespace

// The tabs and panels are built before the setup calls, because those calls parent their fields to
// pnlP1..pnlP4. If the background picture has no size, the window falls back to 344x362.
TfrmSettings::TfrmSettings(const TClientContext &context)
    : m_context(context)
{
    setWindowTitle(u"设置"_s);
    TImage *back = NewPicture(this, QRect(0, 0, 344, 362), u"bg_settings"_s);
    setFixedSize(back->pictureSize().isEmpty() ? QSize(344, 362) : back->pictureSize());
    back->resize(size());
    SetFormShape(back->picture());
    AttachImgMouseEvent(back, 1, 0, {});
    back->installEventFilter(this);
    // Each tab's hint stores its resource prefix, which imgP1Click later uses to pick its normal
    // or chosen picture. The left edge also picks the panel picture through left / 85 + 1: 1, 86,
    // 171 and 256 give 1, 2, 3 and 4.
    const std::tuple<TImage **, QWidget **, QString, int> tabs[] = {{&imgP1, &pnlP1, u"bq_grsz"_s, 1},
                                                                    {&imgP2, &pnlP2, u"bq_mmxg"_s, 86},
                                                                    {&imgP3, &pnlP3, u"bq_xgtx"_s, 171},
                                                                    {&imgP4, &pnlP4, u"bq_xtsz"_s, 256}};
    for (const auto &[tab, panel, prefix, left] : tabs) {
        *tab = NewPicture(this, QRect(left, 39, 85, 34), prefix + u"1"_s);
        (*tab)->setHint(prefix);
        (*tab)->OnClick = [this](TImage *sender) { imgP1Click(sender); };
        *panel = new QWidget(this);
        (*panel)->setGeometry(1, 73, 342, 255);
        (*panel)->hide();
        // The captions of the fields are drawn on the panel's background.
        NewPicture(*panel, QRect(0, 0, 342, 255), u"bg_set_p%1"_s.arg(left / 85 + 1));
    }
    setupProfile();
    setupPassword();
    setupAvatar();
    setupOptions();
    setupButtons();
    // Shows the first tab and hides the other panels.
    imgP1Click(imgP1);
}

void TfrmSettings::setupProfile()
{
    lblUsername = new QLabel(pnlP1);
    lblUsername->setGeometry(64, 15, 250, 18);
    edtNick = newEdit(pnlP1, QRect(69, 48, 207, 18), u"2~8个字"_s, false);
    imgMan = NewPicture(pnlP1, QRect(100, 79, 14, 14), u"dd_1"_s);
    imgWoman = NewPicture(pnlP1, QRect(148, 79, 14, 14), u"dd_1"_s);
    imgUnknow = NewPicture(pnlP1, QRect(211, 79, 14, 14), u"dd_1"_s);
    // The three sex marks carry the codes "0", "1" and "2" in that order. These are compared as
    // text with ui_sex and sent back unchanged.
    for (int code = 0; TImage *sex : {imgMan, imgWoman, imgUnknow}) {
        sex->setProperty("SexCode", QString::number(code++));
        sex->OnClick = [this](TImage *sender) { tickOneOf({imgMan, imgWoman, imgUnknow}, sender); };
    }
    cbbYear = newList(pnlP1, QRect(67, 112, 70, 20));
    cbbMonth = newList(pnlP1, QRect(147, 112, 70, 20));
    cbbDay = newList(pnlP1, QRect(231, 112, 70, 20));
    // Years run from the current one down to 1900, so index 0 is the current year.
    for (int year = QDate::currentDate().year(); year >= 1900; --year)
        cbbYear->addItem(QString::number(year));
    for (int month = 1; month <= 12; ++month)
        cbbMonth->addItem(QString::number(month));
    cbbProvence = newList(pnlP1, QRect(65, 150, 116, 20));
    cbbCity = newList(pnlP1, QRect(191, 150, 116, 20));
    for (int i = 0; i < ProvinceCityTable().Count(); ++i)
        cbbProvence->addItem(ProvinceCityTable().Province(i).Name);
    edtDescription = new TKwoRichEdit(pnlP1);
    edtDescription->setGeometry(73, 190, 248, 45);
    edtDescription->setMaxLength(kDescriptionCharacters);
    lblWordCount = new QLabel(u"（200）"_s, pnlP1);
    lblWordCount->setGeometry(9, 204, 60, 18);
    QFont bold(HeiTi());
    bold.setBold(true);
    lblWordCount->setFont(bold);

    // Each change enables Apply, but enableApply ignores it while fillFields runs with m_filling
    // set. cbbProvence is handled separately because it must refill the city list first.
    connect(edtNick, &QLineEdit::textEdited, this, [this] { enableApply(); });
    for (QComboBox *list : {cbbYear, cbbMonth, cbbDay, cbbCity})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { enableApply(); });
    // A new year or month rebuilds the day list, which also drops the chosen day.
    connect(cbbYear, &QComboBox::currentIndexChanged, this, [this] { fillDays(); });
    connect(cbbMonth, &QComboBox::currentIndexChanged, this, [this] { fillDays(); });
    connect(cbbProvence, &QComboBox::currentIndexChanged, this, [this] {
        fillCities();
        enableApply();
    });
    connect(edtDescription, &QTextEdit::textChanged, this, [this] {
        updateWordCount();
        enableApply();
    });
}

void TfrmSettings::setupPassword()
{
    edtPwdOld = newEdit(pnlP2, QRect(69, 25, 207, 18), u"请输入原密码"_s, true);
    edtPwdNew = newEdit(pnlP2, QRect(69, 74, 207, 18), u"6~20位有效字符"_s, true);
    edtPwdNewAgain = newEdit(pnlP2, QRect(69, 122, 207, 18), u"再次输入密码"_s, true);
    lblPwdModifyHint = new QLabel(pnlP2);
    lblPwdModifyHint->setGeometry(68, 161, 250, 18);
    SetLabelColour(lblPwdModifyHint, Qt::red);
    lblPwdModifyHint->hide();
    // Typing in any of the three fields enables Apply. changePassword decides on Apply whether a
    // change is wanted at all.
    for (QLineEdit *edit : {edtPwdOld, edtPwdNew, edtPwdNewAgain})
        connect(edit, &QLineEdit::textEdited, this, [this] { enableApply(); });
}

void TfrmSettings::setupAvatar()
{
    netImgHead = new TKwoNetImage(pnlP3);
    netImgHead->setGeometry(86, 63, 99, 118);
    netImgHead->setStretch(true);
    netImgHead->HightQuality = true;
    imgClose_head = NewPicture(pnlP3, QRect(188, 63, 16, 16), u"bt_xx1"_s);
    imgClose_head->hide();
    // Removing the picture only forgets the chosen file. saveProfile then sends no avatar, and the
    // stored avatar stays on the service.
    imgClose_head->OnClick = [this](TImage *) {
        netImgHead->clearPicture();
        m_avatarFile.clear();
        imgClose_head->hide();
        lblPicSize->hide();
    };
    imgLoad = NewPicture(pnlP3, QRect(215, 150, 64, 22), u"bt_ll1"_s);
    imgLoad->OnClick = [this](TImage *) {
        const QString file = QFileDialog::getOpenFileName(this, {}, {}, u"图片文件(jpg;png) (*.jpg *.png)"_s);
        if (!file.isEmpty())
            ChooseAvatar(file);
    };
    lblPicSize = new QLabel(pnlP3);
    lblPicSize->setGeometry(215, 180, 80, 18);
    lblPicSize->hide();
}

void TfrmSettings::setupOptions()
{
    // These three marks act as one radio group for the close action. imgQuery stays hidden but
    // still takes part in the group.
    imgMinToTray = NewPicture(pnlP4, QRect(30, 40, 14, 14), u"dd_1"_s);
    imgExitTer = NewPicture(pnlP4, QRect(30, 66, 14, 14), u"dd_1"_s);
    imgQuery = NewPicture(pnlP4, QRect(30, 90, 14, 14), u"dd_1"_s);
    imgQuery->hide();
    // imgMinToTray holds caHideToTray and imgExitTer the next value. saveOptions writes the ticked
    // mark's value to record.CloseAction.
    for (int action = caHideToTray; TImage *image : {imgMinToTray, imgExitTer})
        image->setProperty("CloseAction", action++);
    imgQuery->setProperty("CloseAction", 0);
    for (TImage *image : {imgMinToTray, imgExitTer, imgQuery})
        image->OnClick = [this](TImage *sender) { tickOneOf({imgMinToTray, imgExitTer, imgQuery}, sender); };
    imgAutoBoot = NewPicture(pnlP4, QRect(30, 112, 14, 14), u"gxk_1"_s);
    imgAutoLogin = NewPicture(pnlP4, QRect(30, 138, 14, 14), u"gxk_1"_s);
    imgNotify = NewPicture(pnlP4, QRect(30, 160, 14, 14), u"gxk_1"_s);
    auto *lblNotify = new QLabel(u"窗口隐藏时以桌面通知提示新消息"_s, pnlP4);
    lblNotify->setGeometry(50, 158, 240, 18);
    for (TImage *mark : {imgAutoBoot, imgAutoLogin, imgNotify})
        mark->OnClick = [this](TImage *sender) {
            // A check box toggles on its Tag: 0 becomes ticked, 1 becomes unticked.
            tick(sender, sender->Tag() == 0);
            enableApply();
        };
    // saveOptions uses only the first key combination of this sequence, converted to a stored
    // hot-key code.
    RzHotKeyEdit1 = new QKeySequenceEdit(pnlP4);
    RzHotKeyEdit1->setGeometry(86, 183, 150, 22);
    connect(RzHotKeyEdit1, &QKeySequenceEdit::keySequenceChanged, this, [this] { enableApply(); });
}

void TfrmSettings::setupButtons()
{
    imgOK = NewPicture(this, QRect(130, 331, 64, 22), u"bt_qd1"_s);
    imgCancel = NewPicture(this, QRect(203, 331, 64, 22), u"bt_qx1"_s);
    imgYY = NewPicture(this, QRect(273, 331, 64, 22), u"bt_yy_0"_s);
    imgMin = NewPicture(this, QRect(width() - 34, 8, 12, 12), u"min_1"_s);
    imgClose = NewPicture(this, QRect(width() - 18, 8, 12, 12), u"close_1"_s);
    const std::pair<TImage *, QString> buttons[] = {
        {imgOK, u"bt_qd"_s}, {imgCancel, u"bt_qx"_s}, {imgMin, u"min_"_s}, {imgClose, u"close_"_s}};
    for (const auto &[button, prefix] : buttons)
        AttachImgMouseEvent(button, 7, kImgButtonTag, prefix);
    imgOK->OnClick = [this](TImage *) { imgOKClick(); };
    imgCancel->OnClick = [this](TImage *) { imgCancelClick(); };
    imgClose->OnClick = [this](TImage *) { imgCancelClick(); };
    imgMin->OnClick = [this](TImage *) { showMinimized(); };
    // While Apply is shown disabled, its clicks are ignored.
    imgYY->OnClick = [this](TImage *) {
        if (m_applyEnabled)
            imgYYClick();
    };
}

// Returns early when nothing would change, so the picture and the mouse handling are swapped only
// on a real change. Disabling clears the hint so the hover handling stops showing the enabled
// pictures.
void TfrmSettings::enableApply(bool enabled)
{
    if (m_filling || m_applyEnabled == enabled)
        return;
    m_applyEnabled = enabled;
    if (enabled) {
        AttachImgMouseEvent(imgYY, 7, kImgButtonTag, u"bt_yy_"_s);
        imgYY->showResPicture(u"bt_yy_1"_s);
    } else {
        imgYY->setHint(QString());
        imgYY->showResPicture(u"bt_yy_0"_s);
    }
}

// Tag holds the state, 1 for ticked and 0 for not. The picture family comes from the current
// resource name: "dd_" for radio marks and "gxk_" for check boxes, with suffix "2" when ticked and
// "1" when not.
void TfrmSettings::tick(TImage *image, bool ticked)
{
    image->setTag(ticked ? 1 : 0);
    const bool radio = image->ResName().startsWith(u"dd_"_s);
    image->showResPicture((radio ? u"dd_"_s : u"gxk_"_s) + (ticked ? u"2"_s : u"1"_s));
}

void TfrmSettings::tickOneOf(const QList<TImage *> &group, TImage *chosen)
{
    // Clicking the mark that is already ticked changes nothing and does not enable Apply.
    if (chosen->Tag() == 1)
        return;
    for (TImage *image : group)
        tick(image, image == chosen);
    enableApply();
}

// Each tab click comes here. Only the panel of the clicked tab stays visible, and each tab shows
// its hint prefix plus "2" if chosen or "1" if not.
void TfrmSettings::imgP1Click(TImage *tab)
{
    const std::pair<TImage *, QWidget *> pages[] = {{imgP1, pnlP1}, {imgP2, pnlP2}, {imgP3, pnlP3}, {imgP4, pnlP4}};
    for (const auto &[image, panel] : pages) {
        panel->setVisible(image == tab);
        image->showResPicture(image->Hint() + (image == tab ? u"2"_s : u"1"_s));
    }
}

// The stored values, each time the window shows: an edit that was cancelled must not be
// sent by the next OK.
void TfrmSettings::fillFields()
{
    const TUserLoginData *user = loginData();
    if (!user)
        return;
    // The order below matters: the birthday and region fills fire list signals, and m_filling
    // keeps those from enabling Apply.
    m_filling = true;
    lblUsername->setText(user->ui_loginname);
    edtNick->setText(user->ui_nickname);
    for (TImage *sex : {imgMan, imgWoman, imgUnknow})
        tick(sex, sex->property("SexCode").toString() == user->ui_sex);
    fillBirthday(user->ui_birthday);
    fillRegion(user->ui_sign.province, user->ui_sign.city);
    edtDescription->setPlainText(user->ui_description);
    updateWordCount();
    m_avatarFile.clear();
    lblPicSize->hide();
    imgClose_head->setVisible(!user->ui_avatar.isEmpty());
    if (!user->ui_avatar.isEmpty())
        netImgHead->LoadUrl(user->ui_avatar);
    for (QLineEdit *edit : {edtPwdOld, edtPwdNew, edtPwdNewAgain})
        edit->clear();
    lblPwdModifyHint->hide();
    TClientConfigRec record;
    m_context.ClientConfig.ReadConfig(user->ui_loginname, record);
    tick(imgAutoLogin, record.AutoLogin != 0);
    // The autostart mark reflects whether the shortcut exists now, not a stored flag.
    tick(imgAutoBoot, ShortcutExists(AutostartTarget(), kAutostartName, sfStartup));
    tick(imgNotify, TDesktopOptions(m_context.ClientConfig.Folder()).NotificationsOn(user->ui_loginname));
    RzHotKeyEdit1->setKeySequence(record.BossKey ? QKeySequence(KeyFromHotKeyCode(record.BossKey)) : QKeySequence());
    for (TImage *image : {imgMinToTray, imgExitTer, imgQuery})
        tick(image, image->property("CloseAction").toInt() == record.CloseAction);
    m_filling = false;
    // Set to true first so the guard in enableApply does not skip the call, and Apply is redrawn
    // as disabled.
    m_applyEnabled = true;
    enableApply(false);
}

// Expects year-month-day separated by '-'. Each part must match an item's text exactly, so "03"
// does not find the month item "3" and leaves that list unset.
void TfrmSettings::fillBirthday(const QString &birthday)
{
    const QStringList parts = birthday.split(u'-');
    const bool whole = parts.size() == 3;
    cbbYear->setCurrentIndex(whole ? cbbYear->findText(parts.at(0)) : -1);
    cbbMonth->setCurrentIndex(whole ? cbbMonth->findText(parts.at(1)) : -1);
    // Rebuilding the days resets the day index, so the day is chosen only after this call.
    fillDays();
    cbbDay->setCurrentIndex(whole ? cbbDay->findText(parts.at(2)) : -1);
}

void TfrmSettings::fillDays()
{
    const int year = cbbYear->currentText().toInt();
    const int month = cbbMonth->currentText().toInt();
    // An unset list gives toInt() == 0, which falls back to 31 days; for example, year 2001 with
    // no month gives 1..31.
    const int days = year > 0 && month > 0 ? DaysInMonth(year, month) : 31;
    // The blocker keeps clearing and refilling from firing currentIndexChanged, which would enable
    // Apply.
    const QSignalBlocker quiet(cbbDay);
    cbbDay->clear();
    for (int day = 1; day <= days; ++day)
        cbbDay->addItem(QString::number(day));
    cbbDay->setCurrentIndex(-1);
}

void TfrmSettings::fillRegion(const QString &province, const QString &city)
{
    cbbProvence->setCurrentIndex(ProvinceCityTable().IndexOf(province));
    fillCities();
    // A city is chosen only when it is listed under the found province. Otherwise the first city
    // chosen by fillCities stays.
    if (cbbProvence->currentIndex() >= 0 && cbbCity->findText(city) >= 0)
        cbbCity->setCurrentIndex(cbbCity->findText(city));
}

void TfrmSettings::fillCities()
{
    cbbCity->clear();
    const int index = cbbProvence->currentIndex();
    if (index < 0)
        return;
    // The table row follows the list index, because the constructor added the provinces in table
    // order.
    cbbCity->addItems(ProvinceCityTable().Province(index).Cities);
    cbbCity->setCurrentIndex(0);
}

void TfrmSettings::updateWordCount()
{
    // The editor limits characters, but the counter counts GBK bytes, so the remaining count can
    // go negative and turns red.
    const qsizetype left = kDescriptionBytes - GbkByteLength(edtDescription->toPlainText());
    lblWordCount->setText(u"（%1）"_s.arg(left));
    SetLabelColour(lblWordCount, left < 0 ? QColor(Qt::red) : QColor(Qt::black));
}

void TfrmSettings::ChooseAvatar(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return;
    // Whole kilobytes, rounded down: 150000 bytes shows "146K", which is over 100 and so red.
    const qint64 kilobytes = info.size() / 1024;
    lblPicSize->setText(QString::number(kilobytes) + u"K"_s);
    SetLabelColour(lblPicSize, kilobytes > 100 ? QColor(Qt::red) : QColor(Qt::black));
    lblPicSize->show();
    if (LoadNetImage(*netImgHead, file, true) != 0)
        netImgHead->clearPicture();
    // The file is kept for saving whether or not the preview loaded.
    m_avatarFile = file;
    imgClose_head->show();
    enableApply();
}

bool TfrmSettings::imgYYClick()
{
    // changePassword returns -1 when a field is invalid, 0 when all three are empty and 1 when a
    // request went out. On -1 nothing is saved and Apply stays enabled.
    m_passwordSent = false;
    const int password = changePassword();
    if (password < 0)
        return false;
    m_passwordSent = password > 0;
    enableApply(false);
    // The profile request runs on its own; its answer arrives through profileAnswered.
    saveProfile();
    // False only when the boss key was refused, which keeps OK from closing the window.
    return saveOptions();
}

// A password change keeps the window until its answer is known, so that a refused one can
// be corrected where it was typed.
void TfrmSettings::imgOKClick()
{
    // When Apply is disabled there is nothing unsaved, so OK goes straight to closing.
    m_closeWhenPasswordDone = false;
    if (m_applyEnabled && !imgYYClick())
        return;
    if (m_passwordSent)
        m_closeWhenPasswordDone = true;
    else
        close();
}

void TfrmSettings::imgCancelClick()
{
    close();
}

bool TfrmSettings::saveProfile()
{
    const TUserLoginData *user = loginData();
    if (!user)
        return false;
    TModifyUserInfoRequest request;
    request.ui_id = user->ui_id;
    bool changed = false;
    for (TImage *sex : {imgMan, imgWoman, imgUnknow}) {
        // Only a ticked mark whose code differs from the stored one is sent.
        if (sex->Tag() == 1 && sex->property("SexCode").toString() != user->ui_sex) {
            request.sex = sex->property("SexCode").toString();
            changed = true;
        }
    }
    const QString nickname = edtNick->text().trimmed();
    // A non-empty nickname is always put in the request, but it counts as a change only when it
    // differs from the stored one.
    if (!nickname.isEmpty()) {
        request.nickname = nickname;
        changed = changed || nickname != user->ui_nickname;
    }
    // The birthday is sent only when all three lists are set, in the list texts' form, for example
    // "1990-3-5".
    if (cbbYear->currentIndex() >= 0 && cbbMonth->currentIndex() >= 0 && cbbDay->currentIndex() >= 0) {
        const QString birthday = cbbYear->currentText() + u"-"_s + cbbMonth->currentText() + u"-"_s + cbbDay->currentText();
        if (birthday != user->ui_birthday) {
            request.birthday = birthday;
            changed = true;
        }
    }
    const QString description = edtDescription->toPlainText().trimmed();
    if (description != user->ui_description) {
        request.description = description;
        changed = true;
    }
    if (cbbProvence->currentIndex() >= 0 && cbbCity->currentIndex() >= 0
        && (cbbProvence->currentText() != user->ui_sign.province || cbbCity->currentText() != user->ui_sign.city)) {
        const QJsonObject sign{{u"province"_s, cbbProvence->currentText()}, {u"city"_s, cbbCity->currentText()}};
        // The region is sent as compact JSON text, for example {"city":"B","province":"A"}.
        request.sign = QString::fromUtf8(QJsonDocument(sign).toJson(QJsonDocument::Compact));
        changed = true;
    }
    if (!m_avatarFile.isEmpty() && QFileInfo::exists(m_avatarFile)) {
        request.avatar = m_avatarFile;
        // Cleared once it is in the request, so a later Apply does not send the same file again.
        m_avatarFile.clear();
        changed = true;
    }
    // With no change, no request is sent and false is returned.
    if (!changed)
        return false;
    RunCall<TModifyUserInfoRequest, TModifyUserInfoResponse>(
        this, std::move(request), &ModifyUserInfo,
        [this](const TModifyUserInfoRequest &, TModifyUserInfoResponse &answer) { profileAnswered(answer); });
    return true;
}

void TfrmSettings::profileAnswered(TModifyUserInfoResponse &answer)
{
    TUserLoginData *user = loginData();
    if (answer.status == kStatusNoAnswer) {
        ShowErrorHint(this, kHintFailure, kNoAnswerText);
    } else if (answer.status == kStatusFailure) {
        ShowErrorHint(this, kHintFailure, profileFailureText(answer.error));
    } else if (user) {
        const TUserInfoData &saved = answer.data;
        TSysConfigRec last;
        // The last typed login is replaced by the new nickname, so the next start fills it in. A
        // login that looks like an e-mail (it holds both '@' and '.') stays as it is.
        if (m_context.SysConfig.ReadConfig(last) && !(last.LoginText.contains(u'@') && last.LoginText.contains(u'.'))
            && last.LoginText != saved.ui_nickname && !saved.ui_nickname.isEmpty()) {
            last.LoginText = saved.ui_nickname;
            m_context.SysConfig.WriteConfig(last);
        }
        // The service's answer, not the typed values, becomes the shared login data.
        user->ui_nickname = saved.ui_nickname;
        user->ui_avatar = saved.ui_avatar;
        user->ui_sex = saved.ui_sex;
        user->ui_description = saved.ui_description;
        user->ui_birthday = saved.ui_birthday;
        user->ui_sign.province = saved.ui_sign.province;
        user->ui_sign.city = saved.ui_sign.city;
        if (NicknameChanged)
            NicknameChanged(saved.ui_nickname);
        ShowErrorHint(this, kHintSuccess, u"保存成功"_s);
    }
    // Emitted for every answer, whether it succeeded or failed.
    Q_EMIT ProfileAnswered(answer.status);
}

int TfrmSettings::changePassword()
{
    lblPwdModifyHint->hide();
    if (edtPwdOld->text().isEmpty() && edtPwdNew->text().isEmpty() && edtPwdNewAgain->text().isEmpty())
        return 0;
    // Fields are checked in order: old, new, repeated, then whether the new and repeated entries
    // match. Only a mismatch leaves a valid field as the wrong one, so validPassword(wrong)
    // chooses the mismatch hint.
    QLineEdit *wrong = !validPassword(edtPwdOld) ? edtPwdOld
                     : !validPassword(edtPwdNew) ? edtPwdNew
                     : !validPassword(edtPwdNewAgain) ? edtPwdNewAgain
                     : edtPwdNew->text() != edtPwdNewAgain->text() ? edtPwdNewAgain
                                                                   : nullptr;
    if (wrong) {
        lblPwdModifyHint->setText(validPassword(wrong) ? u"两次输入的密码不一致。"_s : u"密码至少为6个字符。"_s);
        lblPwdModifyHint->show();
        // Switches to the password tab so the hint and the focused field can be seen.
        imgP1Click(imgP2);
        wrong->setFocus();
        return -1;
    }
    TModifyUserPasswordRequest request;
    request.ui_id = loginData() ? loginData()->ui_id : QString();
    request.password = edtPwdNew->text();
    request.oldpassword = edtPwdOld->text();
    RunCall<TModifyUserPasswordRequest, TModifyUserPasswordResponse>(
        this, std::move(request), &ModifyUserPassword,
        [this](const TModifyUserPasswordRequest &sent, TModifyUserPasswordResponse &answer) {
            // An empty status or either failure status counts as failure. Any other status is
            // success.
            const bool succeeded = !answer.status.isEmpty() && answer.status != kStatusNoAnswer
                                && answer.status != kStatusFailure;
            QString text = u"密码修改成功"_s;
            if (answer.status == kStatusNoAnswer)
                text = kNoAnswerText;
            else if (answer.status == kStatusFailure)
                text = answer.error == kWrongOldPasswordCode ? u"原密码错误"_s : u"密码修改失败"_s;
            else if (!succeeded)
                text = answer.BodyText.isEmpty() ? kNoAnswerText : answer.BodyText;
            ShowErrorHint(this, succeeded ? kHintSuccess : kHintFailure, text);
            m_passwordSent = false;
            if (succeeded) {
                for (QLineEdit *edit : {edtPwdOld, edtPwdNew, edtPwdNewAgain})
                    edit->clear();
                // Uses the password held in the sent request, because the fields were just
                // cleared.
                rememberPassword(sent.password);
                // Closes only when OK started this request and it succeeded, so a refusal keeps
                // the window open for correction.
                if (m_closeWhenPasswordDone)
                    close();
            }
            m_closeWhenPasswordDone = false;
            Q_EMIT PasswordAnswered(answer.status);
        });
    return 1;
}

// A remembered login keeps working after a change: the stored cipher is of the new password.
void TfrmSettings::rememberPassword(const QString &password)
{
    const TUserLoginData *user = loginData();
    TClientConfigRec record;
    // Nothing is stored unless the user's record exists and has SavePassword set.
    if (!user || !m_context.ClientConfig.ReadConfig(user->ui_loginname, record) || !record.SavePassword)
        return;
    record.Password = EncipherPassword(password, StoredPasswordKey(user->ui_loginname));
    m_context.ClientConfig.WriteConfig(record);
}

bool TfrmSettings::saveOptions()
{
    const TUserLoginData *user = loginData();
    // Without login data there is nothing to save, and this counts as success.
    if (!user)
        return true;
    TClientConfigRec record;
    m_context.ClientConfig.ReadConfig(user->ui_loginname, record);
    const TClientConfigRec before = record;
    record.AutoLogin = imgAutoLogin->Tag() == 1 ? 1 : 0;
    const bool autostart = imgAutoBoot->Tag() == 1;
    // The shortcut is created or deleted only when its presence differs from the mark.
    if (autostart != ShortcutExists(AutostartTarget(), kAutostartName, sfStartup)) {
        if (autostart)
            CreateShortcut(AutostartTarget(), kAutostartName, sfStartup);
        else
            DeleteShortcut(AutostartTarget(), kAutostartName, sfStartup);
    }
    TDesktopOptions desktop(m_context.ClientConfig.Folder());
    if (desktop.NotificationsOn(user->ui_loginname) != (imgNotify->Tag() == 1))
        desktop.SetNotificationsOn(user->ui_loginname, imgNotify->Tag() == 1);
    const QKeySequence keys = RzHotKeyEdit1->keySequence();
    const quint16 bossKey = keys.isEmpty() ? 0 : HotKeyCodeFromKey(keys[0]);
    bool bossKeyTaken = true;
    // An empty key field gives 0, which leaves the stored key as it is. A new key is stored only
    // after DataModule accepts it.
    if (bossKey != record.BossKey && bossKey != 0) {
        bossKeyTaken = m_context.DataModule.RegisterBossKey(bossKey);
        if (bossKeyTaken)
            record.BossKey = bossKey;
        else
            ShowBossKeyRefusedBox(this);
    }
    for (TImage *image : {imgMinToTray, imgExitTer, imgQuery}) {
        if (image->Tag() == 1)
            record.CloseAction = quint8(image->property("CloseAction").toInt());
    }
    // The record is written only when some field changed.
    if (!(record == before))
        m_context.ClientConfig.WriteConfig(record);
    return bossKeyTaken;
}

QString TfrmSettings::AutostartTarget()
{
    return GetAppPath() + u"VelmorFmBoot"_s;
}

void TfrmSettings::Open()
{
    fillFields();
    showNormal();
    raise();
    activateWindow();
}

void TfrmSettings::showEvent(QShowEvent *event)
{
    TfrmKwoBase::showEvent(event);
    // The window is registered with DataModule's boss-key windows while it is shown and removed
    // again on close.
    m_context.DataModule.AddBossKeyWindow(this);
}

void TfrmSettings::closeEvent(QCloseEvent *event)
{
    m_context.DataModule.RemoveBossKeyWindow(this);
    TfrmKwoBase::closeEvent(event);
}

bool TfrmSettings::eventFilter(QObject *watched, QEvent *event)
{
    // A press on an image placed directly on the window drags it, except on the OK, Cancel and
    // Apply buttons. In this file only the background installs this filter.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<TImage *>(watched)
        && watched->parent() == this && watched != imgOK && watched != imgCancel && watched != imgYY)
        DragWindow(this);
    return TfrmKwoBase::eventFilter(watched, event);
}

TUserLoginData *TfrmSettings::loginData() const
{
    // Null until a login response exists, and every caller checks for that.
    return m_context.DataModule.LoginResponse ? &m_context.DataModule.LoginResponse->data : nullptr;
}

TfrmSettings &GetSettingsWindow(const TClientContext &context)
{
    // One window per process. QPointer resets if the window is destroyed, and the context of the
    // call that built it is kept.
    static QPointer<TfrmSettings> window;
    if (!window)
        window = new TfrmSettings(context);
    return *window;
}

void InstallSettingsLinks(const TClientContext &context)
{
    // Each open replaces the nickname callback, so only the latest caller hears of a saved
    // nickname.
    MainWindowLinks().OpenSettings = [context](std::function<void(const QString &)> nicknameChanged) {
        TfrmSettings &window = GetSettingsWindow(context);
        window.NicknameChanged = std::move(nicknameChanged);
        window.Open();
    };
}

} // namespace velmor
