/*
 * Implements the field and file helpers that the configuration records share. Length-prefixed
 * fields are built and read back within a fixed capacity. Record files are replaced whole through
 * QSaveFile and read from their last complete record.
 */
#include "uConfigFile.h"

#include "VelmorLog.h"
#include "uKwoPublicInstall.h"
#include "uKwoPublicText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace velmor::config {

QByteArray shortBytes(const QByteArray &bytes, qsizetype capacity)
{
    const QByteArray kept = bytes.left(capacity);
    // For example, "abc" with capacity 5 gives 03 'a' 'b' 'c' 00 00.
    QByteArray field(capacity + 1, '\0');
    field[0] = static_cast<char>(kept.size());
    field.replace(1, kept.size(), kept);
    return field;
}

QByteArray shortString(const QString &text, qsizetype capacity)
{
    return shortBytes(GbkEncode(GbkLeft(text, capacity)), capacity);
}

QByteArray readShortBytes(const QByteArray &record, qsizetype offset, qsizetype capacity)
{
    // Clamping to the capacity keeps a damaged length byte from reading into the next field.
    const qsizetype length = std::min<qsizetype>(static_cast<uchar>(record.at(offset)), capacity);
    return record.mid(offset + 1, length);
}

QString readShortString(const QByteArray &record, qsizetype offset, qsizetype capacity)
{
    return GbkDecode(readShortBytes(record, offset, capacity));
}

bool writeRecordFile(const QString &path, const QByteArray &record)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written && file.write(record) != record.size()) {
        // Cancelling makes the commit fail, so the old file stays in place and written stays
        // false.
        file.cancelWriting();
        written = false;
    }
    written = written && file.commit();
    if (!written)
        qCWarning(lcShell) << "configuration not written:" << path << file.errorString();
    return written;
}

ReadOutcome readLastRecord(const QString &path, qsizetype recordSize, QByteArray &record)
{
    QFile file(path);
    if (!file.exists())
        return ReadOutcome::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::Failed;
    // Only whole records count: a 170-byte file of 82-byte records holds 2, the last is read from
    // offset 82, and the trailing 6 bytes are skipped.
    const qint64 records = file.size() / recordSize;
    if (records == 0)
        return ReadOutcome::Empty;
    record = QByteArray(recordSize, '\0');
    if (!file.seek((records - 1) * recordSize) || file.read(record.data(), recordSize) != recordSize)
        record.fill('\0');
    return ReadOutcome::Ok;
}

QString recordFolder(const QString &folder)
{
    if (folder.isEmpty())
        return GetUserDataPath() + QStringLiteral("ccfs/");
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace velmor::config
