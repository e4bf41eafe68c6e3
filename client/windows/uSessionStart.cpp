#include "uSessionStart.h"

#include "ClientContext.h"
#include "UserLoginVo.h"
#include "VelmorLog.h"
#include "uClientConfig.h"
#include "uIMProc.h"
#include "uKwoMsgBox.h"
#include "uPasswordCipher.h"
#include "uPublicData.h"
#include "uSysConfig.h"

namespace velmor {
namespace {

// The configuration records keep at most this many characters of a login.
constexpr int kStoredLoginChars = 50;

// The user's own record; returns what was stored (the boss key comes from it).
TClientConfigRec storeLogin(const TUserLoginData &user, const TLoginChoices &choices, TClientConfigOpt &clientConfig)
{
    TClientConfigRec record;
    clientConfig.ReadConfig(user.ui_loginname, record);
    record.AutoLogin = choices.AutoLogin ? 1 : 0;
    record.SavePassword = choices.SavePassword ? 1 : 0;
    record.LoginName = user.ui_loginname.left(kStoredLoginChars);
    // Stored whatever the marks say: they only decide what the next start fills in.
    record.Password = EncipherPassword(choices.Password, StoredPasswordKey(user.ui_loginname))
                          .left(TClientConfigRec::kPasswordCapacity);
    clientConfig.WriteConfig(record);
    return record;
}

// The program's record of the last login: what was typed and whose login it was.
void storeLastLogin(const TUserLoginData &user, const TLoginChoices &choices, TSysConfigOpt &sysConfig)
{
    sysConfig.WriteConfig(
        TSysConfigRec{choices.TypedLogin.left(kStoredLoginChars), user.ui_loginname.left(kStoredLoginChars)});
}

void registerBossKey(TDataModule1 &dataModule, quint16 bossKey)
{
    if (bossKey != 0 && !dataModule.RegisterBossKey(bossKey))
        ShowBossKeyRefusedBox(nullptr);
}

void startPush(const TUserLoginData &user)
{
    if (!StartPush(UserBrokerConnectionString(user.ui_id, user.push_token), user.ui_id))
        qCWarning(lcPush) << "push session not started for user" << user.ui_id;
}

} // namespace

void StartUserSession(const TUserLoginData &user, const TLoginChoices &choices, const TClientContext &context)
{
    const TClientConfigRec stored = storeLogin(user, choices, context.ClientConfig);
    storeLastLogin(user, choices, context.SysConfig);
    registerBossKey(context.DataModule, stored.BossKey);
    startPush(user);
    context.DataModule.EnableLoggedInItems();
}

} // namespace velmor
