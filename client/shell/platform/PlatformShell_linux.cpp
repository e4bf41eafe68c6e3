/*
 * Linux shell support. Shortcuts are freedesktop desktop entries, and the shortcut and special
 * folders map to the standard user locations. writeShortcut quotes the target for Exec and escapes
 * each value. shortcutTarget undoes both steps, in the reverse order, to recover the program path.
 */
#include "PlatformShell.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace velmor::platform {
namespace {

const QString kEntryGroup = QStringLiteral("[Desktop Entry]");
const QString kExecKey = QStringLiteral("Exec=");

QString location(QStandardPaths::StandardLocation kind)
{
    return QStandardPaths::writableLocation(kind);
}

QString autostartFolder()
{
    // The per-user autostart folder under the config location.
    return location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

// Escapes of every value of a desktop entry.
QString escapeValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    // Readers trim leading spaces from values, so the first space is written as \s.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
             : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

// The program as the one quoted argument of Exec: inside double quotes, ", `, $ and \ are
// escaped with a backslash, and % is doubled so that it is never a field code.
QString execOf(const QString &target)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : target) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // Doubling runs after quoting: a target of 50% becomes "50%%".
    return quoted.replace(u'%', QStringLiteral("%%"));
}

QString programOfExec(const QString &exec)
{
    QString program;
    if (exec.startsWith(u'"')) {
        // Stops at the first unescaped quote; each escaped character is taken literally.
        for (qsizetype i = 1; i < exec.size() && exec[i] != u'"'; ++i) {
            if (exec[i] == u'\\' && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
    } else {
        // Unquoted, the program is the first space-separated word.
        program = exec.section(u' ', 0, 0);
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

QString shortcutFolder(int kind)
{
    switch (kind) {
    case 0:
        return location(QStandardPaths::DesktopLocation);
    case 1:
    // The start menu and programs share the applications folder; quick launch and any other kind
    // have no place and give empty.
    case 2:
        return location(QStandardPaths::ApplicationsLocation);
    case 3:
        return autostartFolder();
    default:
        return {};
    }
}

QString specialFolder(int csidl)
{
    // Several ids share a folder; any id not listed returns empty.
    switch (csidl) {
    case 0x0000:
    case 0x0010:
        return location(QStandardPaths::DesktopLocation);
    case 0x0002:
    case 0x000b:
        return location(QStandardPaths::ApplicationsLocation);
    case 0x0005:
        return location(QStandardPaths::DocumentsLocation);
    case 0x0007:
        return autostartFolder();
    case 0x000d:
        return location(QStandardPaths::MusicLocation);
    case 0x000e:
        return location(QStandardPaths::MoviesLocation);
    case 0x001a:
    case 0x001c:
        return location(QStandardPaths::GenericDataLocation);
    case 0x0027:
        return location(QStandardPaths::PicturesLocation);
    case 0x0028:
        return location(QStandardPaths::HomeLocation);
    default:
        return {};
    }
}

QString shortcutFileName(const QString &name)
{
    return name + QStringLiteral(".desktop");
}

bool writeShortcut(const QString &linkPath, const QString &target, const QString &name)
{
    // Written to a temporary file and moved into place on commit, so a failed write leaves an
    // existing link unchanged.
    QSaveFile file(linkPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Exec is quoted, then escaped: /opt/a$b becomes "/opt/a\$b" in the quoted form and
    // "/opt/a\\$b" in the file.
    const QString entry = kEntryGroup + u'\n' + QStringLiteral("Type=Application\n")
        + QStringLiteral("Name=") + escapeValue(name) + u'\n' + QStringLiteral("Comment=") + escapeValue(name)
        + u'\n' + kExecKey + escapeValue(execOf(target)) + u'\n' + QStringLiteral("Terminal=false\n");
    file.write(entry.toUtf8());
    if (!file.commit())
        return false;
    // Desktops launch only entries that their owner marked executable.
    return QFile::setPermissions(linkPath, QFile::permissions(linkPath) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString shortcutTarget(const QString &linkPath)
{
    QFile file(linkPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Tracks the current group, so an Exec in an action group is never taken.
        if (line.startsWith(u'['))
            inEntry = line == kEntryGroup;
        else if (inEntry && line.startsWith(kExecKey))
            return programOfExec(unescapeValue(line.mid(kExecKey.size())));
    }
    return {};
}

} // namespace velmor::platform
