#pragma once
// The update folder beside the executable and what the client and the launcher keep in it:
// the downloads, the last accepted manifest with its signature and serial, the versions that
// were rolled back, and the hand-shake with which a freshly installed client confirms that
// it started well. Shared by the client and the launcher.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velmor {

class TUpdateFolder
{
public:
    // appDir: the installation folder, ending in "/".
    explicit TUpdateFolder(const QString &appDir);

    QString AppDir() const { return m_appDir; }
    QString Dir() const { return m_appDir + QStringLiteral("update/"); }
    QString Path(const QString &name) const { return Dir() + name; }
    QString ManifestPath() const;
    QString SignaturePath() const;
    QString JournalPath() const;
    QString StagingDir() const;
    QString BackupDir() const;

    // The serial of the last accepted manifest; 0 when none was accepted yet.
    qint64 LastSerial() const;
    bool SetLastSerial(qint64 serial) const;
    // Keeps the accepted manifest and its signature for the launcher, which checks them again.
    bool KeepManifest(const QByteArray &manifest, const QByteArray &signature, qint64 serial) const;

    // Versions that a launcher rolled back: never fetched or installed again.
    bool IsRejected(const QString &name, const QString &version) const;
    void Reject(const QString &name, const QString &version) const;

    // The launcher waits for a start confirmation; the client gives it once it runs well.
    void ExpectStartConfirmation() const;
    bool StartConfirmationExpected() const;
    // Written by the started client: its own process id.
    bool ConfirmStart(qint64 pid) const;
    // True when the client with that process id confirmed.
    bool StartConfirmedBy(qint64 pid) const;
    void ClearStartConfirmation() const;

private:
    QString m_appDir;
};

// A plain file name that may be installed: no folder part, not "." or "..", and none of
// the per-user data (ccfs, cache, velmorfm.ini) nor the folders the updater works in.
bool IsInstallableName(const QString &name);

// The SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray FileSha256(const QString &path);
// True when the file has exactly `size` bytes whose SHA-256 is `sha256`.
bool FileMatches(const QString &path, qint64 size, const QByteArray &sha256);

// Writes bytes to a file through a temporary file and a rename, so a reader sees the old or
// the new content, never a mix.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);

// True when every entry of the zip archive is a regular file whose name is one of `allowed`
// (no folder part, no absolute path, no "..", no link); nothing is extracted.
bool IsSafeUpdateArchive(const QString &zipPath, const QSet<QString> &allowed);

// The program names inside the installation folder.
inline const QString kClientProgram = QStringLiteral("VelmorFm");
inline const QString kLauncherProgram = QStringLiteral("VelmorFmBoot");

} // namespace velmor
