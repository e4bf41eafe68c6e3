/*
 * Implements the small state files kept in update/ and the file helpers shared by the client and
 * the launcher. Each state file is written through WriteFileAtomically, so it holds either its old
 * or its new contents. A missing file reads as empty bytes, which give serial 0, no rejected
 * versions and no confirmation. The start hand-shake runs in order: ExpectStartConfirmation clears
 * the old confirmation and creates the pending marker, ConfirmStart writes the client's pid,
 * StartConfirmedBy compares it, and ClearStartConfirmation removes both. Archives are opened
 * read-only with libzip and every entry's name and Unix file type is checked without extracting.
 */
#include "uUpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <nettle/sha2.h>
#include <zip.h>

#include <memory>

namespace velmor {
namespace {

// Hashing reads in chunks of this size, so memory use does not grow with the file.
constexpr qint64 kReadChunk = 64 * 1024;
// Unix mode bits as zip archives carry them in the high half of the external attributes.
constexpr quint32 kModeTypeMask = 0170000;
constexpr quint32 kModeRegular = 0100000;

// These are the names of the state files inside update/, resolved through Path.
const QString kSerialFile = QStringLiteral("serial");
const QString kRejectedFile = QStringLiteral("rejected");
const QString kPendingFile = QStringLiteral("start.pending");
const QString kConfirmedFile = QStringLiteral("start.ok");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each rejected version is one line, for example "a" + tab + "1.2". Matching compares whole lines,
// so "1.2" does not match "1.2.0".
QString rejectedLine(const QString &name, const QString &version)
{
    return name + u'\t' + version;
}

// zip_discard closes the read-only archive without writing anything back.
struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// ZIP_FL_ENC_RAW gives the stored name bytes unconverted. They are read as UTF-8 and looked up
// exactly in allowed, so "dir/x" or "../x" passes only if the set holds that exact text.
bool isSafeEntry(zip_t *archive, zip_uint64_t index, const QSet<QString> &allowed)
{
    zip_stat_t stat;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
        || zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // Only entries made on Unix carry a mode, in the high 16 bits. Entries from other systems are
    // judged by name alone.
    if (system == ZIP_OPSYS_UNIX) {
        // A type of 0 means no type was recorded and is accepted. A symbolic link, type 0120000,
        // is refused.
        const quint32 type = (attributes >> 16) & kModeTypeMask;
        if (type != 0 && type != kModeRegular)
            return false;
    }
    return allowed.contains(QString::fromUtf8(stat.name));
}

} // namespace

// The trailing slash makes Dir and Path plain concatenations: "app" and "app/" both give
// "app/update/".
TUpdateFolder::TUpdateFolder(const QString &appDir)
    : m_appDir(appDir.endsWith(u'/') ? appDir : appDir + u'/')
{
}

QString TUpdateFolder::ManifestPath() const { return Path(QStringLiteral("UpdateInfo2.xml")); }
QString TUpdateFolder::SignaturePath() const { return Path(QStringLiteral("UpdateInfo2.xml.sig")); }
QString TUpdateFolder::JournalPath() const { return Path(QStringLiteral("install.journal")); }
QString TUpdateFolder::StagingDir() const { return Path(QStringLiteral("staging/")); }
QString TUpdateFolder::BackupDir() const { return Path(QStringLiteral("backup/")); }

// A missing or non-numeric file makes toLongLong return 0, the same as no accepted manifest.
qint64 TUpdateFolder::LastSerial() const
{
    return readAll(Path(kSerialFile)).trimmed().toLongLong();
}

bool TUpdateFolder::SetLastSerial(qint64 serial) const
{
    return WriteFileAtomically(Path(kSerialFile), QByteArray::number(serial) + '\n');
}

// The steps are manifest, then signature, then serial, and the chain stops at the first failure.
// The serial file is rewritten only when the serial changes. Each file is written atomically on
// its own, but not the pair.
bool TUpdateFolder::KeepManifest(const QByteArray &manifest, const QByteArray &signature, qint64 serial) const
{
    return WriteFileAtomically(ManifestPath(), manifest) && WriteFileAtomically(SignaturePath(), signature)
        && (serial == LastSerial() || SetLastSerial(serial));
}

// A missing file gives one empty line, which never equals a name, a tab and a version.
bool TUpdateFolder::IsRejected(const QString &name, const QString &version) const
{
    const QString lines = QString::fromUtf8(readAll(Path(kRejectedFile)));
    return lines.split(u'\n').contains(rejectedLine(name, version));
}

// Duplicates are skipped. Otherwise the whole file is rewritten with the new line appended, and
// the write's result is not reported.
void TUpdateFolder::Reject(const QString &name, const QString &version) const
{
    if (IsRejected(name, version))
        return;
    WriteFileAtomically(Path(kRejectedFile),
                        readAll(Path(kRejectedFile)) + rejectedLine(name, version).toUtf8() + '\n');
}

// The old confirmation is removed before the marker is written, so a pid left from an earlier
// start cannot count for this one.
void TUpdateFolder::ExpectStartConfirmation() const
{
    QFile::remove(Path(kConfirmedFile));
    WriteFileAtomically(Path(kPendingFile), {});
}

bool TUpdateFolder::StartConfirmationExpected() const
{
    return QFile::exists(Path(kPendingFile));
}

bool TUpdateFolder::ConfirmStart(qint64 pid) const
{
    return WriteFileAtomically(Path(kConfirmedFile), QByteArray::number(pid) + '\n');
}

// ok matters because an empty or unreadable file makes toLongLong return 0, which would otherwise
// match a pid of 0.
bool TUpdateFolder::StartConfirmedBy(qint64 pid) const
{
    bool ok = false;
    return readAll(Path(kConfirmedFile)).trimmed().toLongLong(&ok) == pid && ok;
}

void TUpdateFolder::ClearStartConfirmation() const
{
    QFile::remove(Path(kPendingFile));
    QFile::remove(Path(kConfirmedFile));
}

// Reserved names are compared in lower case, so "Cache" or "UPDATE" are refused as well.
bool IsInstallableName(const QString &name)
{
    static const QSet<QString> reserved = {
        QStringLiteral("ccfs"), QStringLiteral("cache"), QStringLiteral("velmorfm.ini"),
        QStringLiteral("update"), QStringLiteral("temp"),
    };
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0))
        && !reserved.contains(name.toLower());
}

// A read error part-way returns empty rather than a digest of the bytes read so far. Empty never
// equals a 32-byte announced digest.
QByteArray FileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    sha256_ctx ctx;
    sha256_init(&ctx);
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    for (qint64 n; (n = file.read(chunk.data(), chunk.size())) > 0;)
        sha256_update(&ctx, static_cast<size_t>(n), reinterpret_cast<const uint8_t *>(chunk.constData()));
    if (file.error() != QFileDevice::NoError)
        return {};
    QByteArray digest(SHA256_DIGEST_SIZE, Qt::Uninitialized);
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t *>(digest.data()));
    return digest;
}

bool FileMatches(const QString &path, qint64 size, const QByteArray &sha256)
{
    // The size is checked first, so a file of the wrong length is never hashed.
    return QFileInfo(path).isFile() && QFileInfo(path).size() == size && FileSha256(path) == sha256;
}

// Missing parent folders are created first. QSaveFile writes to a temporary file and renames it on
// commit, and it drops the temporary file when a step fails. Empty bytes give an empty file and
// true.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// An archive that cannot be opened or has no entries is refused, and the first unsafe entry ends
// the check.
bool IsSafeUpdateArchive(const QString &zipPath, const QSet<QString> &allowed)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (!isSafeEntry(archive.get(), static_cast<zip_uint64_t>(i), allowed))
            return false;
    }
    return true;
}

} // namespace velmor
