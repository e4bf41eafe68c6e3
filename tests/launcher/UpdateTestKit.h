#pragma once
// What the update tests make for themselves: signing keys, signed manifests, zip archives
// (also hostile ones), and the built stand-ins for the client and the real launcher.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmor::test {

struct TestSigningKey
{
    QByteArray seed;      // private half
    QByteArray publicKey;

    static TestSigningKey make();
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    // A base64 detached signature, as the manifest's ".sig" file holds it.
    QByteArray sign(const QByteArray &message) const;
};

struct ManifestEntry
{
    QString name;
    QString version;
    QString url;          // also names the download
    QByteArray download;  // its bytes give size and SHA-256
};

QByteArray ManifestXml(qint64 serial, const QList<ManifestEntry> &entries);

struct ZipEntry
{
    QString name;
    QByteArray content;       // for a link: its target
    quint32 mode = 0100755;   // unix type and permission bits
};
QByteArray ZipBytes(const QList<ZipEntry> &entries);
inline constexpr quint32 kSymlinkMode = 0120777;

QByteArray ReadBytes(const QString &path);
bool WriteBytes(const QString &path, const QByteArray &bytes);

// Built programs: the stand-in clients and the launcher.
inline QString FakeClientGood1() { return QStringLiteral(FAKE_CLIENT_GOOD1); }
inline QString FakeClientGood2() { return QStringLiteral(FAKE_CLIENT_GOOD2); }
inline QString FakeClientCrash2() { return QStringLiteral(FAKE_CLIENT_CRASH2); }
inline QString FakeClientHang2() { return QStringLiteral(FAKE_CLIENT_HANG2); }
inline QString LauncherProgram() { return QStringLiteral(VELMOR_LAUNCHER); }

} // namespace velmor::test
