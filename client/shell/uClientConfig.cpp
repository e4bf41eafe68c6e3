/*
 * Lays a TClientConfigRec out as its 82 on-disk bytes and reads it back, and keeps one record file
 * per login name in the record folder. TClientConfigOpt derives the file name from the login name.
 * It writes whole records through the shared record-file helpers and reads the last record back.
 * When the file is missing or empty, it writes the default record first.
 */
#include "uClientConfig.h"

#include "uConfigFile.h"

#include <QDir>
#include <QFile>

namespace velmor {
namespace {

// The flags sit at 0 and 1. The name's length byte and 50 bytes fill 2 to 52, and the password's
// length byte and 25 bytes fill 53 to 78. The boss key takes 79 and 80 and the close action 81,
// giving 82 bytes in all.
constexpr qsizetype kAutoLoginAt = 0;
constexpr qsizetype kSavePasswordAt = 1;
constexpr qsizetype kLoginNameAt = 2;
constexpr qsizetype kPasswordAt = 53;
constexpr qsizetype kBossKeyAt = 79;
constexpr qsizetype kCloseActionAt = 81;

} // namespace

TClientConfigRec TClientConfigRec::defaults(const QString &loginName)
{
    TClientConfigRec rec;
    rec.LoginName = loginName;
    return fromBytes(rec.toBytes()); // the name as the record holds it: cut to its capacity
}

QByteArray TClientConfigRec::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    bytes[kAutoLoginAt] = static_cast<char>(AutoLogin);
    bytes[kSavePasswordAt] = static_cast<char>(SavePassword);
    // Each field is capacity + 1 bytes and replaces exactly that many, so the record stays kSize
    // long.
    bytes.replace(kLoginNameAt, kLoginNameCapacity + 1, config::shortString(LoginName, kLoginNameCapacity));
    bytes.replace(kPasswordAt, kPasswordCapacity + 1, config::shortBytes(Password, kPasswordCapacity));
    bytes[kBossKeyAt] = static_cast<char>(BossKey & 0xFF);
    // The value is stored little-endian, so 0x6074 puts 0x74 at 79 and 0x60 at 80.
    bytes[kBossKeyAt + 1] = static_cast<char>(BossKey >> 8);
    bytes[kCloseActionAt] = static_cast<char>(CloseAction);
    return bytes;
}

TClientConfigRec TClientConfigRec::fromBytes(const QByteArray &input)
{
    QByteArray bytes = input.left(kSize);
    bytes.resize(kSize, '\0');
    TClientConfigRec rec;
    rec.AutoLogin = static_cast<quint8>(bytes[kAutoLoginAt]);
    rec.SavePassword = static_cast<quint8>(bytes[kSavePasswordAt]);
    rec.LoginName = config::readShortString(bytes, kLoginNameAt, kLoginNameCapacity);
    rec.Password = config::readShortBytes(bytes, kPasswordAt, kPasswordCapacity);
    // Each byte is cast to uchar before the shift, so a byte of 0x80 or more does not sign-extend
    // into the upper bits.
    rec.BossKey = static_cast<quint16>(static_cast<uchar>(bytes[kBossKeyAt])
                                       | static_cast<uchar>(bytes[kBossKeyAt + 1]) << 8);
    rec.CloseAction = static_cast<quint8>(bytes[kCloseActionAt]);
    return rec;
}

TClientConfigOpt::TClientConfigOpt(const QString &folder)
    : m_folder(config::recordFolder(folder))
{
}

QString TClientConfigOpt::FileOf(const QString &loginName) const
{
    // The name comes from the server: a "/" must not reach another folder.
    QString file = loginName;
    // For example, "a.b/c" becomes the file "a_b_c".
    file.replace(u'.', u'_').replace(u'/', u'_');
    return m_folder + file;
}

bool TClientConfigOpt::CreateDefault(const QString &loginName, bool force)
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = FileOf(loginName);
    if (QFile::exists(path) && !force)
        return true;
    return config::writeRecordFile(path, TClientConfigRec::defaults(loginName).toBytes());
}

bool TClientConfigOpt::WriteConfig(const TClientConfigRec &Rec)
{
    return config::writeRecordFile(FileOf(Rec.LoginName), Rec.toBytes());
}

bool TClientConfigOpt::ReadConfig(const QString &loginName, TClientConfigRec &Rec)
{
    const QString path = FileOf(loginName);
    QByteArray bytes;
    config::ReadOutcome outcome = config::readLastRecord(path, TClientConfigRec::kSize, bytes);
    if (outcome == config::ReadOutcome::Missing || outcome == config::ReadOutcome::Empty) {
        // An empty file already exists, so it needs force to be rewritten. CreateDefault's result
        // goes unchecked because the second read decides the outcome.
        CreateDefault(loginName, outcome == config::ReadOutcome::Empty);
        outcome = config::readLastRecord(path, TClientConfigRec::kSize, bytes);
    }
    if (outcome != config::ReadOutcome::Ok) {
        Rec = TClientConfigRec::defaults(loginName);
        return false;
    }
    Rec = TClientConfigRec::fromBytes(bytes);
    return true;
}

TClientConfigOpt &GetClientConfigOpt()
{
    static TClientConfigOpt instance;
    return instance;
}

} // namespace velmor
