/*
 * A thin layer over the platform helpers for processes, shortcuts and special folders.
 * ProcessExists and KillProcess share matches, which compares a name with each running process's
 * executable path or file name. The shortcut functions share linkPathOf, which builds the link's
 * path, and linkPointsTo, which confirms the link belongs to the target before it is reported or
 * deleted.
 */
#include "uKwoPublicProcesses.h"

#include "PlatformProcesses.h"
#include "PlatformShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace velmor {
namespace {

bool matches(const platform::ProcessInfo &process, const QString &name)
{
    // A process whose executable path is unknown never matches, even for an empty name.
    if (process.executablePath.isEmpty())
        return false;
    return process.executablePath.compare(name, Qt::CaseInsensitive) == 0
        || QFileInfo(process.executablePath).fileName().compare(name, Qt::CaseInsensitive) == 0;
}

QString displayNameOf(const QString &target, const QString &linkName)
{
    if (!linkName.isEmpty())
        return linkName;
    return target.isEmpty() ? QStringLiteral("我的电脑") : QFileInfo(target).fileName();
}

// The link file of a shortcut; empty when the folder kind has no place here. The
// sub-folder is created only when asked (CreateShortcut).
QString linkPathOf(const QString &target, const QString &linkName, int folderKind, const QString &subFolder,
                   bool createSubFolder)
{
    const QString folder = platform::shortcutFolder(folderKind);
    if (folder.isEmpty())
        return {};
    QString dir = folder;
    if (!subFolder.isEmpty())
        dir += u'/' + subFolder;
    // A sub-folder that cannot be created makes the whole operation fail with an empty path.
    if (createSubFolder && !QDir().mkpath(dir))
        return {};
    return dir + u'/' + platform::shortcutFileName(displayNameOf(target, linkName));
}

bool linkPointsTo(const QString &linkPath, const QString &target)
{
    // Targets are compared after lowercasing both sides.
    return !linkPath.isEmpty() && QFileInfo::exists(linkPath)
        && platform::shortcutTarget(linkPath).toLower() == target.toLower();
}

} // namespace

bool ProcessExists(const QString &name)
{
    const auto processes = platform::runningProcesses();
    return std::any_of(processes.begin(), processes.end(),
                       [&name](const platform::ProcessInfo &p) { return matches(p, name); });
}

bool KillProcess(const QString &name)
{
    bool result = false;
    // The caller's own pid is skipped, so killing by its own name ends only the other instances.
    const qint64 self = platform::currentProcessId();
    for (const platform::ProcessInfo &process : platform::runningProcesses()) {
        if (process.pid != self && matches(process, name))
            result = platform::terminateProcess(process.pid);
    }
    return result;
}

bool CreateShortcut(const QString &target, const QString &linkName, int folderKind, const QString &subFolder)
{
    const QString linkPath = linkPathOf(target, linkName, folderKind, subFolder, true);
    if (linkPath.isEmpty())
        return false;
    return platform::writeShortcut(linkPath, target, displayNameOf(target, linkName));
}

bool ShortcutExists(const QString &target, const QString &linkName, int folderKind, const QString &subFolder)
{
    return linkPointsTo(linkPathOf(target, linkName, folderKind, subFolder, false), target);
}

bool DeleteShortcut(const QString &target, const QString &linkName, int folderKind, const QString &subFolder)
{
    const QString linkPath = linkPathOf(target, linkName, folderKind, subFolder, false);
    // Removal is tried only for a link that points to the target, so a link of the same name for
    // another program is left alone.
    return linkPointsTo(linkPath, target) && QFile::remove(linkPath);
}

QString GetSpecialFolder(int csidl)
{
    return platform::specialFolder(csidl);
}

} // namespace velmor
