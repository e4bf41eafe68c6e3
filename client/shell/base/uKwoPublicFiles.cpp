/*
 * File-system helpers: the application folder, the last path component, a recursive search by
 * extension, file times and file size. FindFiles normalizes the root and hands it to collectFiles,
 * which walks folders depth first in name order. Each subfolder's files appear where that folder
 * sorts.
 */
#include "uKwoPublicFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmor {
namespace {

// The extension as the search compares it: from the last dot of the file name on.
QString extensionOf(const QString &fileName)
{
    // Example: "a.tar.GZ" gives ".GZ", which matches the filter ".gz". A name with no dot gives an
    // empty extension, which matches only an empty filter.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

void collectFiles(const QString &folder, const QString &filter, QStringList &found)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const bool everyFile = filter == QStringLiteral(".*");
    for (const QFileInfo &entry : entries) {
        QCoreApplication::processEvents();
        if (entry.isDir()) {
            // A link back up the tree would make the search endless.
            if (!entry.isSymLink())
                collectFiles(entry.filePath() + u'/', filter, found);
        } else if (everyFile || extensionOf(entry.fileName()).compare(filter, Qt::CaseInsensitive) == 0) {
            found.append(entry.filePath());
        }
    }
}

} // namespace

QString GetAppPath()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString GetLastPathPart(const QString &text, bool slash)
{
    const QChar separator = slash ? u'/' : u'\\';
    // With no separator, lastIndexOf gives -1, so mid(0) returns the whole text.
    return text.mid(text.lastIndexOf(separator) + 1);
}

QStringList FindFiles(const QString &folder, const QString &filter)
{
    QString root = folder.trimmed();
    if (!root.endsWith(u'/'))
        root += u'/';
    QStringList found;
    if (QFileInfo(root).isDir())
        collectFiles(root, filter, found);
    return found;
}

QDateTime GetFileTimeOf(const QString &path, int kind)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    switch (kind) {
    case 1: {
        const QDateTime birth = info.birthTime();
        // birthTime is invalid where the file system keeps none, hence the fallback.
        return (birth.isValid() ? birth : info.metadataChangeTime()).toLocalTime();
    }
    case 2:
        return info.lastModified().toLocalTime();
    default:
        return {};
    }
}

qint64 GetFileSizeOf(const QString &path)
{
    QFile file(path);
    // A file that exists but cannot be opened for reading also gives -1.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

} // namespace velmor
