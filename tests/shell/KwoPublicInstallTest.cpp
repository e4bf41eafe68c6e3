// The self-contained install (this build): per-user files stay beside the executable and the
// program may update itself. The packaged build is checked by tests/package.

#include "uConfigFile.h"
#include "uKwoPublicFiles.h"
#include "uKwoPublicInstall.h"

#include <gtest/gtest.h>

using namespace velmor;

TEST(SelfContainedInstall, KeepsUserFilesBesideTheProgramAndUpdatesItself)
{
    ASSERT_FALSE(IsPackagedBuild());
    EXPECT_TRUE(SelfUpdateAllowed());
    EXPECT_EQ(GetUserDataPath(), GetAppPath());
    EXPECT_EQ(config::recordFolder({}), GetAppPath() + QStringLiteral("ccfs/"));
}
