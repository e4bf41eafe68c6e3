#pragma once
// Per-user settings: one fixed 82-byte record in ccfs/<login name with "." as "_">.

#include <QByteArray>
#include <QString>

namespace velmor {

// What the close image of the main and mini windows does.
enum TCloseAction : quint8 { caAsk = 0, caHideToTray = 1, caClose = 2 };

struct TClientConfigRec
{
    static constexpr qsizetype kSize = 82;
    static constexpr qsizetype kLoginNameCapacity = 50; // GBK bytes
    static constexpr qsizetype kPasswordCapacity = 25;  // raw cipher bytes

    quint8 AutoLogin = 0;    // 1 = log in automatically at start
    quint8 SavePassword = 0; // 1 = remember the password
    QString LoginName;       // the server's login name (ui_loginname)
    QByteArray Password;     // the enciphered password, raw bytes
    quint16 BossKey = 0;     // VK in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt
    quint8 CloseAction = caHideToTray;

    // The default record of a login name.
    static TClientConfigRec defaults(const QString &loginName);

    // The 82 bytes on disk: text in GBK cut to its capacity (never inside a double-byte
    // character), unused bytes zero, numbers little-endian.
    QByteArray toBytes() const;
    // Reads 82 bytes (shorter input reads as zeros); a length byte above the capacity
    // counts as the capacity.
    static TClientConfigRec fromBytes(const QByteArray &bytes);

    bool operator==(const TClientConfigRec &) const = default;
};

class TClientConfigOpt
{
public:
    // `folder` holds the files; empty means GetAppPath() + "ccfs/".
    explicit TClientConfigOpt(const QString &folder = {});

    QString Folder() const { return m_folder; }
    // The file of a login name: "." and "/" become "_".
    QString FileOf(const QString &loginName) const;

    // Writes the default record when the file is missing or `force`; true when written or
    // nothing had to be done, false when the folder or file could not be written.
    bool CreateDefault(const QString &loginName, bool force);
    // Replaces the file of Rec.LoginName by this one record; false when it could not be
    // written completely.
    bool WriteConfig(const TClientConfigRec &Rec);
    // The last record of the file; a missing or empty file is first (re)written with the
    // default record, an unreadable record reads as all zeros. False (and the default
    // record in `Rec`) when the file could neither be created nor read.
    bool ReadConfig(const QString &loginName, TClientConfigRec &Rec);

private:
    QString m_folder;
};

// The program's one instance, created on first use.
TClientConfigOpt &GetClientConfigOpt();

} // namespace velmor
