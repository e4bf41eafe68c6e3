// The boss key of the settings window on a private X server: a combination another X client
// holds is refused with the designed box and not stored, and the window stays; a free one is
// registered and stored. The key hides the window and brings it back as it was.

#include "HotKeyCode.h"
#include "UserLoginVo.h"
#include "uClientConfig.h"
#include "uPublicData.h"
#include "uSysConfig.h"
#include "uSysSettings.h"

#include <QApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, …) would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

const QString kLoginName = u"xm@velmor.local"_s;

QMessageBox *refusedBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text().contains(u"修改老板键失败"_s))
            return box;
    }
    return nullptr;
}

class SettingsBossKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataModule.LoginResponse = std::make_unique<TUserLoginResponse>();
        dataModule.LoginResponse->data.ui_loginname = kLoginName;
        dataModule.LoginResponse->data.ui_nickname = u"小明"_s;
        ASSERT_TRUE(clientConfig.CreateDefault(kLoginName, true));
    }

    TDataModule1 dataModule;
    QTemporaryDir folder;
    TClientConfigOpt clientConfig{folder.path() + u"/ccfs/"_s};
    TSysConfigOpt sysConfig{folder.path() + u"/"_s};
};

TEST_F(SettingsBossKey, AKeyAnotherClientHoldsIsRefusedAndAFreeOneStored)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_b), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    {
        TfrmSettings window(GlobalClientContext(&clientConfig, &sysConfig));
        window.Open();
        window.RzHotKeyEdit1->setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
        window.imgOKClick();
        EXPECT_TRUE(window.isVisible());
        QMessageBox *box = refusedBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), u"提示"_s);
        delete box;
        TClientConfigRec record;
        ASSERT_TRUE(clientConfig.ReadConfig(kLoginName, record));
        EXPECT_EQ(record.BossKey, 0);

        const QKeyCombination free = Qt::CTRL | Qt::ALT | Qt::Key_N;
        window.RzHotKeyEdit1->setKeySequence(QKeySequence(free));
        window.imgOKClick();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(refusedBox());
        ASSERT_TRUE(clientConfig.ReadConfig(kLoginName, record));
        EXPECT_EQ(record.BossKey, HotKeyCodeFromKey(free));
        EXPECT_EQ(dataModule.CurrentBossKey, HotKeyCodeFromKey(free));
    }
    XCloseDisplay(other);
}

// What is typed survives the key; an edit the user cancels does not survive reopening.
TEST_F(SettingsBossKey, TheKeyBringsTheWindowBackAsItWasAndClosingLeavesItsList)
{
    TfrmSettings window(GlobalClientContext(&clientConfig, &sysConfig));
    window.Open();
    window.edtNick->setText(u"还没保存"_s);

    dataModule.HotKeyManager1HotKeyPressed();
    EXPECT_FALSE(window.isVisible());
    dataModule.HotKeyManager1HotKeyPressed();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.edtNick->text(), u"还没保存"_s);

    window.imgCancelClick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(dataModule.HasBossKeyWindow(&window));
    window.Open();
    EXPECT_EQ(window.edtNick->text(), u"小明"_s);
}

} // namespace
