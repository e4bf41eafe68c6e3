/*
 * Builds a client context from the program's global objects, using the given configuration objects
 * when they are non-null and the global ones otherwise.
 */
#include "ClientContext.h"

#include "AppSettings.h"
#include "uClientConfig.h"
#include "uIMProc.h"
#include "uMusicPlayFrm.h"
#include "uPublicData.h"
#include "uSysConfig.h"

namespace velmor {

TClientContext GlobalClientContext(TClientConfigOpt *clientConfig, TSysConfigOpt *sysConfig)
{
    return {DataModule1(),
            clientConfig ? *clientConfig : GetClientConfigOpt(),
            sysConfig ? *sysConfig : GetSysConfigOpt(),
            AppSettings::get(),
            frmPlayMusic,
            DMIMProc,
            PushQueue()};
}

} // namespace velmor
