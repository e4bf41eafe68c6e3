#pragma once
// Processes, special folders and shell shortcuts of uKwoPublic (shared with the launcher).
// On Linux a shortcut is a .desktop file whose Exec is the target.

#include <QString>

namespace velmor {

// True when a running process's executable file name or full path equals `name` without
// regard to case ("VelmorFm" or "/opt/velmor/VelmorFm").
bool ProcessExists(const QString &name);

// Ends every process that matches as in ProcessExists (never the calling process itself);
// the result of the last termination, false when none matched.
bool KillProcess(const QString &name);

// Shortcut folder kinds.
enum TShortcutFolder : int {
    sfDesktop = 0,     // XDG desktop folder
    sfStartMenu = 1,   // ~/.local/share/applications
    sfPrograms = 2,    // ~/.local/share/applications
    sfStartup = 3,     // ~/.config/autostart
    sfQuickLaunch = 4, // no counterpart on Linux: every operation returns false
};

// The link is <folder of kind>[/<subFolder>]/<linkName>.desktop, where linkName defaults
// to the target's file name, or "我的电脑" when the target is empty too. Creates a missing
// sub-folder. True when the link was written.
bool CreateShortcut(const QString &target, const QString &linkName, int folderKind,
                    const QString &subFolder = {});
// True when the link file exists and its target equals `target` without regard to case.
bool ShortcutExists(const QString &target, const QString &linkName, int folderKind,
                    const QString &subFolder = {});
// As ShortcutExists; on a match deletes the link file and returns true.
bool DeleteShortcut(const QString &target, const QString &linkName, int folderKind,
                    const QString &subFolder = {});

// The path of a Windows shell special folder id (CSIDL) mapped to its XDG place: 0x0000
// desktop, 0x0002 programs, 0x0005 documents, 0x0007 startup, 0x000b start menu, 0x0010
// desktop folder, 0x001a and 0x001c application data, 0x0027 pictures, 0x000d music,
// 0x000e videos, 0x0028 home. Empty for other ids.
QString GetSpecialFolder(int csidl);

} // namespace velmor
