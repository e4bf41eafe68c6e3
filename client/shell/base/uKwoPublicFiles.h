#pragma once
// Paths and files of uKwoPublic (shared with the launcher).

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmor {

// The folder of the running executable, always ending in "/".
QString GetAppPath();

// The part after the last "/" (slash true) or "\" (slash false); the whole text when
// there is none.
QString GetLastPathPart(const QString &text, bool slash);

// Every file below `folder` (recursively) whose extension (".txt"), compared without
// regard to case, is `filter`, or every file when the filter is ".*". Full paths; empty
// when the folder does not exist. Pending events are processed once per entry, so a long
// search on the UI thread does not freeze it. Symbolic links to folders are not followed.
QStringList FindFiles(const QString &folder, const QString &filter);

// Kind 1: creation time (the status-change time where the file system keeps no birth
// time), kind 2: last-write time, both local. A null date-time when the file does not
// exist or the kind is another value.
QDateTime GetFileTimeOf(const QString &path, int kind);

// Size in bytes; -1 when the file cannot be opened for reading.
qint64 GetFileSizeOf(const QString &path);

} // namespace velmor
