#pragma once
// The computer's record of the last login: one fixed 102-byte record in ccfs/ccf.

#include <QByteArray>
#include <QString>

namespace velmor {

struct TSysConfigRec
{
    static constexpr qsizetype kSize = 102;
    static constexpr qsizetype kTextCapacity = 50; // GBK bytes

    QString LoginText; // what the user typed as login name at the last successful login
    QString LoginName; // that user's server login name (ui_loginname)

    QByteArray toBytes() const;
    static TSysConfigRec fromBytes(const QByteArray &bytes);

    bool operator==(const TSysConfigRec &) const = default;
};

class TSysConfigOpt
{
public:
    // `folder` holds the file "ccf"; empty means GetAppPath() + "ccfs/".
    explicit TSysConfigOpt(const QString &folder = {});

    QString FilePath() const;

    bool CreateDefault(bool force);
    bool WriteConfig(const TSysConfigRec &Rec);
    bool ReadConfig(TSysConfigRec &Rec);

private:
    QString m_folder;
};

// The program's one instance, created on first use.
TSysConfigOpt &GetSysConfigOpt();

} // namespace velmor
