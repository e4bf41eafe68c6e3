#pragma once
// What the two configuration records share: length-prefixed GBK strings of fixed
// capacity, and files of whole fixed-size records that are written whole and read last.

#include <QByteArray>
#include <QString>

namespace velmor::config {

// One length byte and `capacity` bytes: the GBK text cut to the capacity (never inside a
// double-byte character), the unused bytes zero.
QByteArray shortString(const QString &text, qsizetype capacity);
QByteArray shortBytes(const QByteArray &bytes, qsizetype capacity);
// The bytes of a length-prefixed field at `offset`; a length above the capacity counts as
// the capacity.
QByteArray readShortBytes(const QByteArray &record, qsizetype offset, qsizetype capacity);
QString readShortString(const QByteArray &record, qsizetype offset, qsizetype capacity);

// Replaces the file by this one record (atomically: a failed write leaves the old file).
bool writeRecordFile(const QString &path, const QByteArray &record);

enum class ReadOutcome { Ok, Missing, Empty, Failed };
// The last whole record of the file (trailing bytes of a partial record are ignored, as
// a reader of whole records never sees them). A read error gives an all-zero record.
ReadOutcome readLastRecord(const QString &path, qsizetype recordSize, QByteArray &record);

// The folder of the records: GetAppPath() + "ccfs/", or `folder` when given, ending in "/".
QString recordFolder(const QString &folder);

} // namespace velmor::config
