#pragma once
// The update manifest (UpdateInfo2.xml): which files a release holds, their versions, sizes,
// SHA-256 and download addresses, under a serial number that rises with every release. It is
// trusted only with a detached Ed25519 signature over its exact bytes, checked against the
// public key of the install. Shared by the client and the launcher.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

struct TUpdateFile
{
    QString name;        // plain file name inside the installation folder
    QString version;     // dotted version of the new file
    QString modifytime;  // read, not used
    QString url;         // download address; its last part names the stored download
    qint64 size = 0;     // bytes of the download
    QByteArray sha256;   // 32 bytes, the digest of the download

    // The name the download is stored under in update/: the part of `url` after its last "/".
    QString DownloadName() const;
};

struct TUpdateManifest
{
    qint64 serial = 0;
    QList<TUpdateFile> files;  // well-formed entries in document order
    int skippedEntries = 0;    // "file" elements left out because one of their values was unusable
};

// Null when the text is not XML or carries no serial. A "file" element with a missing child,
// an unusable version, size, digest, name or download name is skipped on its own.
std::optional<TUpdateManifest> ParseUpdateManifest(const QByteArray &xml);

// The 32 key bytes of a base64 public key; empty when the text is empty or not such a key,
// which turns updates off.
QByteArray DecodeUpdatePublicKey(const QString &base64);

// True when `signatureBase64` is a base64 Ed25519 signature of `manifest` by `publicKey`.
bool VerifyManifestSignature(const QByteArray &publicKey, const QByteArray &manifest,
                             const QByteArray &signatureBase64);

enum class TManifestVerdict {
    Accepted,
    UpdatesOff,      // no usable public key
    BadSignature,    // missing, malformed or not by the key
    Unreadable,      // signed but not a manifest
    Replayed,        // serial below the last one accepted
};

struct TCheckedManifest
{
    TManifestVerdict verdict = TManifestVerdict::UpdatesOff;
    TUpdateManifest manifest;
};

// The whole acceptance rule: key usable, signature valid, readable, serial not below
// `lastSerial` (the same serial is the same signed release fetched again).
TCheckedManifest CheckUpdateManifest(const QString &publicKeyBase64, const QByteArray &manifest,
                                     const QByteArray &signatureBase64, qint64 lastSerial);

} // namespace velmor
