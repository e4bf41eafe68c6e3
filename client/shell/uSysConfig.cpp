/*
 * Keeps the last-login record as a fixed 102-byte image with two short strings of at most 50 GBK
 * bytes. They sit at offsets 0 and 51, each with 51 bytes (capacity plus one). TSysConfigOpt
 * writes and reads this image in the file "ccf" under its folder. ReadConfig creates a default
 * file when the file is missing or empty, and returns an empty record with false when reading
 * still fails.
 */
#include "uSysConfig.h"

#include "uConfigFile.h"

#include <QDir>
#include <QFile>

namespace velmor {
namespace {

constexpr qsizetype kLoginTextAt = 0;
constexpr qsizetype kLoginNameAt = 51;

} // namespace

QByteArray TSysConfigRec::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    bytes.replace(kLoginTextAt, kTextCapacity + 1, config::shortString(LoginText, kTextCapacity));
    bytes.replace(kLoginNameAt, kTextCapacity + 1, config::shortString(LoginName, kTextCapacity));
    return bytes;
}

TSysConfigRec TSysConfigRec::fromBytes(const QByteArray &input)
{
    // Shorter input is padded with zeros and longer input is cut, so any length gives a record.
    QByteArray bytes = input.left(kSize);
    bytes.resize(kSize, '\0');
    return {config::readShortString(bytes, kLoginTextAt, kTextCapacity),
            config::readShortString(bytes, kLoginNameAt, kTextCapacity)};
}

TSysConfigOpt::TSysConfigOpt(const QString &folder)
    : m_folder(config::recordFolder(folder))
{
}

QString TSysConfigOpt::FilePath() const
{
    return m_folder + QStringLiteral("ccf");
}

bool TSysConfigOpt::CreateDefault(bool force)
{
    if (!QDir().mkpath(m_folder))
        return false;
    // Without force, an existing file is left as it is and counts as success.
    if (QFile::exists(FilePath()) && !force)
        return true;
    return config::writeRecordFile(FilePath(), TSysConfigRec().toBytes());
}

bool TSysConfigOpt::WriteConfig(const TSysConfigRec &Rec)
{
    return config::writeRecordFile(FilePath(), Rec.toBytes());
}

bool TSysConfigOpt::ReadConfig(TSysConfigRec &Rec)
{
    QByteArray bytes;
    config::ReadOutcome outcome = config::readLastRecord(FilePath(), TSysConfigRec::kSize, bytes);
    if (outcome == config::ReadOutcome::Missing || outcome == config::ReadOutcome::Empty) {
        // An empty file is overwritten with the default (force), and a missing one is created. Any
        // other outcome is not retried.
        CreateDefault(outcome == config::ReadOutcome::Empty);
        outcome = config::readLastRecord(FilePath(), TSysConfigRec::kSize, bytes);
    }
    if (outcome != config::ReadOutcome::Ok) {
        Rec = TSysConfigRec();
        return false;
    }
    Rec = TSysConfigRec::fromBytes(bytes);
    return true;
}

TSysConfigOpt &GetSysConfigOpt()
{
    static TSysConfigOpt instance;
    return instance;
}

} // namespace velmor
