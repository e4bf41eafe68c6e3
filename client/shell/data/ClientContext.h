#pragma once
// The program's services a window works with. `main` builds it once and hands it to the
// windows it creates, so that a window uses what it was given instead of reaching for the
// global accessors.

namespace velmor {

struct AppSettings;
class TClientConfigOpt;
class TDataModule1;
class TSysConfigOpt;

struct TClientContext
{
    TDataModule1 &DataModule;
    TClientConfigOpt &ClientConfig;  // the per-user records
    TSysConfigOpt &SysConfig;        // the record of the last login
    const AppSettings &Settings;
};

// The context of the program's global services, with `clientConfig` and `sysConfig` when
// given (windows built outside `main`, such as in tests).
TClientContext GlobalClientContext(TClientConfigOpt *clientConfig = nullptr, TSysConfigOpt *sysConfig = nullptr);

} // namespace velmor
