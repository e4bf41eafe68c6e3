#include "uKwoPublicVersions.h"

#include "uKwoPublicExeVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace velmor {
namespace {

const QString kNoVersion = QStringLiteral("0.0.0.0");

// Unix mode bits as zip archives carry them in the high half of the external attributes.
constexpr quint32 kModeTypeMask = 0170000;
constexpr quint32 kModeSymlink = 0120000;
constexpr quint32 kModeDirectory = 0040000;
// The size of the buffer that each read from an entry fills.
constexpr qint64 kCopyChunk = 64 * 1024;

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back to it.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Example: asking "1.2" for part 2 throws "too few parts", and a part such as "1a" throws "not a
// whole number".
int partAsNumber(const QStringList &parts, qsizetype i, const QString &version)
{
    if (i >= parts.size())
        throw EVersionFormatError("version \"" + version.toStdString() + "\" has too few parts");
    bool ok = false;
    const int n = parts[i].toInt(&ok);
    if (!ok)
        throw EVersionFormatError("\"" + parts[i].toStdString() + "\" in version \"" + version.toStdString()
                                  + "\" is not a whole number");
    return n;
}

// Names in archives made on Chinese Windows are GBK unless flagged as UTF-8.
QString entryName(const QByteArray &raw)
{
    // The raw bytes are tried as UTF-8 first; only a decoding error switches to GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8.decode(raw);
    if (!utf8.hasError())
        return name;
    QStringDecoder gbk("GBK");
    return gbk.decode(raw);
}

QString flattenedName(const QString &entry)
{
    // Either separator counts, so "a/b\c.txt" gives "c.txt", and "dir/" gives an empty name that
    // the caller skips.
    const qsizetype cut = std::max(entry.lastIndexOf(u'/'), entry.lastIndexOf(u'\\'));
    const QString name = entry.mid(cut + 1);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    return name;
}

QFileDevice::Permissions permissionsOf(quint32 mode)
{
    static const QFileDevice::Permission bits[9] = {
        QFileDevice::ExeOther, QFileDevice::WriteOther, QFileDevice::ReadOther,
        QFileDevice::ExeGroup, QFileDevice::WriteGroup, QFileDevice::ReadGroup,
        QFileDevice::ExeOwner, QFileDevice::WriteOwner, QFileDevice::ReadOwner,
    };
    QFileDevice::Permissions permissions;
    // Bit i of the mode maps to bits[i]. For example, 0755 gives the owner read, write and
    // execute, and gives the group and others read and execute.
    for (int i = 0; i < 9; ++i) {
        if (mode & (1u << i))
            permissions |= bits[i];
    }
    // QFile reads "owner" as the calling user.
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ReadUser;
    if (permissions & QFileDevice::WriteOwner)
        permissions |= QFileDevice::WriteUser;
    if (permissions & QFileDevice::ExeOwner)
        permissions |= QFileDevice::ExeUser;
    return permissions;
}

bool copyEntry(zip_t *archive, zip_uint64_t index, QFile &out)
{
    ZipFilePtr in(zip_fopen_index(archive, index, 0));
    if (!in)
        return false;
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        // n is negative on a read error and 0 at the end of the entry.
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(buffer.constData(), n) != n)
            return false;
    }
}

// Writes one entry as a new file: an existing file of that name is removed first, so a
// link planted under the name is replaced rather than written through.
bool extractEntry(zip_t *archive, zip_uint64_t index, const zip_stat_t &stat, quint32 mode,
                  const QString &path)
{
    // A real folder of that name is never replaced, while a link to a folder is removed like a
    // file.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        return false;
    QFile::remove(path);
    QFile out(path);
    // NewOnly makes the open fail if something recreated the path after the removal.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Flushed first: buffered bytes written after setting the time would move it again.
    bool ok = copyEntry(archive, index, out) && out.flush();
    if (ok && (stat.valid & ZIP_STAT_MTIME))
        out.setFileTime(QDateTime::fromSecsSinceEpoch(stat.mtime), QFileDevice::FileModificationTime);
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok) {
        // A partly written file is deleted, so no truncated file stays behind.
        out.remove();
        return false;
    }
    // Archives without Unix modes give 0 here, so the new file keeps its default permissions.
    if (mode & 0777)
        out.setPermissions(permissionsOf(mode & 0777));
    return true;
}

} // namespace

QString GetFileVersionStr(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return kNoVersion;
    // The mapping belongs to file and stays valid until file closes when this function returns,
    // which is after the parse.
    const uchar *data = file.map(0, file.size());
    if (!data)
        return kNoVersion;
    const QString version =
        ExecutableVersion(QByteArrayView(reinterpret_cast<const char *>(data), file.size()));
    return version.isEmpty() ? kNoVersion : version;
}

int CompareVersion(const QString &a, const QString &b)
{
    const QStringList partsA = a.split(u'.');
    const QStringList partsB = b.split(u'.');
    // Example: "1.2.10" against "1.2.9" returns 1 at the third part, and "1.2" against "1.3.x"
    // returns -1 before "x" is reached.
    for (qsizetype i = 0; i < partsA.size(); ++i) {
        const int x = partAsNumber(partsA, i, a);
        // When B has fewer parts, this throws as soon as A reaches a part that B lacks.
        const int y = partAsNumber(partsB, i, b);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

bool UnZipFile(const QString &zipPath, const QString &destFolder)
{
    int error = 0;
    // encodeName turns the path into local 8-bit file-name bytes for the C API.
    ZipPtr archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    // The destination folder is created only once the archive has opened.
    if (!archive || !QDir().mkpath(destFolder))
        return false;
    const QString dest = destFolder.endsWith(u'/') ? destFolder : destFolder + u'/';
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // ZIP_FL_ENC_RAW returns the name's stored bytes undecoded, which leaves the encoding to
        // entryName. A failed lookup makes the result false, but the remaining entries are still
        // extracted.
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &stat) != 0
            || zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) != 0) {
            ok = false;
            continue;
        }
        // The Unix mode sits in the high 16 bits of the external attributes, and only archives
        // made on Unix carry one.
        const quint32 mode = system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
        const QString name = entryName(QByteArray(stat.name));
        const quint32 type = mode & kModeTypeMask;
        if (name.endsWith(u'/') || type == kModeDirectory || type == kModeSymlink)
            continue;
        const QString flat = flattenedName(name);
        if (flat.isEmpty())
            continue;
        // Entries with the same last component land on the same path, so the later one replaces
        // the earlier. ok stays on the right so that each entry is still tried after a failure.
        ok = extractEntry(archive.get(), index, stat, mode, dest + flat) && ok;
    }
    return ok;
}

} // namespace velmor
