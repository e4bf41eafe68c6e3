/*
 * Builds the context from the data module, the given or global client config, and settings.
 */
#include "ClientContext.h"

#include "AppSettings.h"
#include "uClientConfig.h"
#include "uPublicData.h"

namespace velmor {

TClientContext GlobalClientContext(TClientConfigOpt *clientConfig)
{
    return {DataModule1(), clientConfig ? *clientConfig : GetClientConfigOpt(), AppSettings::get()};
}

} // namespace velmor
