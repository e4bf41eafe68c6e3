#pragma once
// The program's services a window works with. `main` builds it once and hands it to the
// windows it creates, so that a window uses what it was given instead of reaching for the
// global accessors.

#include <functional>

class TDMIMProc;
class TIMDataQueue;

namespace velmor {

struct AppSettings;
class TClientConfigOpt;
class TDataModule1;
class TSysConfigOpt;
class TfrmPlayMusic;

struct TClientContext
{
    TDataModule1 &DataModule;
    TClientConfigOpt &ClientConfig;  // the per-user records
    TSysConfigOpt &SysConfig;        // the record of the last login
    const AppSettings &Settings;
    // Made on first use, so that libVLC starts with the main window, not with the program.
    std::function<TfrmPlayMusic &()> Player;
    // The push session of the login, nullptr before it.
    std::function<TDMIMProc *()> PushSession;
    // Where the session keeps what arrives while no window receives it.
    TIMDataQueue &PushBacklog;
};

// The context of the program's global services, with `clientConfig` and `sysConfig` when
// given (windows built outside `main`, such as in tests).
TClientContext GlobalClientContext(TClientConfigOpt *clientConfig = nullptr, TSysConfigOpt *sysConfig = nullptr);

} // namespace velmor
