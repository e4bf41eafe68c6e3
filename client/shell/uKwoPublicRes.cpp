/*
 * Finds compiled-in resources under ":/res/" by a plain name. It tries the name as given and in
 * lower case, then scans the folder ignoring case. Loaders built on that lookup return the raw
 * bytes, fill a memory buffer or extract a file to disk. ScreenResName and ResNamePixelRatio both
 * use the "@2x" suffix, so callers can pick a picture for dense screens and scale it.
 */
#include "uKwoPublicRes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace velmor {

namespace {

const QString kResRoot = QStringLiteral(":/res/");
const QString kDoubleSuffix = QStringLiteral("@2x");

// Without separators or dot names, a name can only address an entry directly under ":/res/", and
// an extracted file stays inside its folder.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."
        && name != u"..";
}

} // namespace

QString ResourcePath(const QString &name)
{
    if (!isPlainName(name))
        return {};
    for (const QString &candidate : {name, name.toLower()}) {
        const QString path = kResRoot + candidate;
        if (QFileInfo(path).isFile())
            return path;
    }
    // Names are generated in lower case; this scan only serves resources added by others.
    const QStringList entries = QDir(kResRoot).entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return kResRoot + entry;
    }
    return {};
}

QString ScreenResName(const QString &name)
{
    // Without a QGuiApplication, the 1x name is used.
    const bool denseScreen = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
    if (denseScreen && !ResourcePath(name + kDoubleSuffix).isEmpty())
        return name + kDoubleSuffix;
    return name;
}

qreal ResNamePixelRatio(const QString &name)
{
    return name.endsWith(kDoubleSuffix, Qt::CaseInsensitive) ? 2.0 : 1.0;
}

bool LoadResStream(const QString &name, QByteArray &stream)
{
    // A name of one character or less returns true with nothing loaded, and the output is left as
    // it was.
    if (name.size() <= 1)
        return true;
    const QString path = ResourcePath(name);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    stream = file.readAll();
    return true;
}

bool LoadResStream(const QString &name, QBuffer &stream)
{
    if (name.size() <= 1)
        return true;
    QByteArray data;
    if (!LoadResStream(name, data))
        return false;
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    // The content is replaced, not appended, and the stream is rewound for the reader.
    stream.buffer() = data;
    stream.seek(0);
    return true;
}

QString ExtractResToFile(const QString &name, const QString &ext, const QString &folder)
{
    // The check covers the combined file name, since ext becomes part of the path.
    if (!isPlainName(name + ext))
        return {};
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString path = dir + name + ext;
    // An existing file is returned without comparing its content to the resource.
    if (QFileInfo::exists(path))
        return path;
    QByteArray data;
    // The length test is needed here because LoadResStream reports success for such names without
    // loading any data.
    if (name.size() <= 1 || !LoadResStream(name, data) || data.isEmpty())
        return {};
    // An empty folder means a path relative to the current directory, and nothing is created.
    if (!dir.isEmpty() && !QDir().mkpath(dir))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        file.remove();
        return {};
    }
    return path;
}

} // namespace velmor
