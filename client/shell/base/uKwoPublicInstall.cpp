/*
 * Answers how this build is installed from the compile-time VELMOR_PACKAGED macro, and picks the
 * per-user data folder to match.
 */
#include "uKwoPublicInstall.h"

#include "uKwoPublicFiles.h"

#include <QStandardPaths>

namespace velmor {

bool IsPackagedBuild()
{
    return VELMOR_PACKAGED != 0;
}

bool SelfUpdateAllowed()
{
    return !IsPackagedBuild();
}

QString GetUserDataPath()
{
    if (!IsPackagedBuild())
        return GetAppPath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmorfm/");
}

} // namespace velmor
