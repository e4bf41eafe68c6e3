#pragma once
// How this build is installed. A self-contained install is one user-writable folder that
// holds the program and every per-user file beside it, and updates itself. A distribution
// package installs the program read-only for every user: per-user files live in the user's
// XDG data folder and updates come from the distribution, so the self-updater stays off.

#include <QString>

namespace velmor {

// True in a build configured with -DVELMOR_PACKAGED=ON.
bool IsPackagedBuild();

// Whether the program may download and install its own updates.
bool SelfUpdateAllowed();

// The folder that holds ccfs/, cache/, res/, temp/ and update/, always ending in "/":
// GetAppPath() in a self-contained install, $XDG_DATA_HOME/velmorfm/ (by default
// ~/.local/share/velmorfm/) in the packaged build.
QString GetUserDataPath();

} // namespace velmor
