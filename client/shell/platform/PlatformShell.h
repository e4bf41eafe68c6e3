#pragma once
// Platform layer: shell folders and shortcuts (links to a program).

#include <QString>

namespace velmor::platform {

// The folder of a shortcut folder kind (0 desktop, 1 start menu, 2 programs, 3 start-up,
// 4 quick launch); empty when the platform has no such place.
QString shortcutFolder(int kind);
// The path of a shell special folder id (CSIDL); empty for ids without a counterpart.
QString specialFolder(int csidl);
// The file name of a shortcut called `name`.
QString shortcutFileName(const QString &name);
// Writes the link file; true on success.
bool writeShortcut(const QString &linkPath, const QString &target, const QString &name);
// The target of a link file; empty when it is not a readable link.
QString shortcutTarget(const QString &linkPath);

} // namespace velmor::platform
