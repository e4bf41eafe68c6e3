/*
 * Runs one update check. It fetches the manifest and its ".sig", has CheckUpdateManifest judge
 * them against the public key and the last serial, and keeps an accepted manifest. It then
 * downloads each listed file that is newer than the installed one and not rejected. A verified
 * launcher is put in place at once; other files are only downloaded.
 */
#include "uUpdate.h"

#include "AppSettings.h"
#include "HttpClient.h"
#include "uKwoPublicVersions.h"
#include "uUpdateDownload.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <filesystem>

Q_DECLARE_LOGGING_CATEGORY(lcManifest)

namespace velmor {
namespace {

constexpr int kManifestTimeoutMs = 10000;

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Failure gives an empty array. For the manifest this ends the check; for the signature it is
// passed on to CheckUpdateManifest.
QByteArray fetch(const QString &url)
{
    const HttpReply reply = HttpGet(url, kManifestTimeoutMs);
    return reply.succeeded() ? reply.body : QByteArray();
}

// Why a manifest was not taken, for the log.
const char *refusalReason(TManifestVerdict verdict)
{
    switch (verdict) {
    case TManifestVerdict::Accepted:
        return "accepted";
    case TManifestVerdict::UpdatesOff:
        return "no usable public key";
    case TManifestVerdict::BadSignature:
        return "signature missing, malformed or not by the key";
    case TManifestVerdict::Unreadable:
        return "not a manifest";
    case TManifestVerdict::Replayed:
        return "serial below the last one accepted";
    }
    return "unknown verdict";
}

// -1, 0 or 1 as CompareVersion; nullopt when a version is malformed.
std::optional<int> compareVersions(const QString &a, const QString &b)
{
    // A malformed version in the manifest or in an installed file skips that entry instead of
    // ending the whole check.
    try {
        return CompareVersion(a, b);
    } catch (const EVersionFormatError &e) {
        qCWarning(lcManifest) << "update entry skipped:" << e.what();
        return std::nullopt;
    }
}

bool renameOver(const QString &from, const QString &to)
{
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, and an existing target is
    // replaced by the rename.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

} // namespace

TUpdate::TUpdate(TUpdatePara para)
    : m_para(std::move(para))
{
    if (!m_para.DownloadDir.isEmpty())
        QDir().mkpath(m_para.DownloadDir);
}

void TUpdate::Prepare(const QString &appFolder, const QString &updateFolder, const QString &manifestUrl)
{
    m_para.AppDir = appFolder;
    m_para.DownloadDir = updateFolder;
    m_para.ManifestUrl = manifestUrl;
    m_para.PublicKey = AppSettings::get().UpdatePublicKey;
    QDir().mkpath(updateFolder);
}

int TUpdate::Execute()
{
    if (DecodeUpdatePublicKey(m_para.PublicKey).isEmpty()) {
        qCInfo(lcManifest) << "updates are off: no valid public key in the settings";
        return 0;
    }
    const QByteArray manifest = fetch(m_para.ManifestUrl);
    if (manifest.isEmpty())
        return 0;
    const QByteArray signature = fetch(m_para.ManifestUrl + QStringLiteral(".sig"));
    const TUpdateFolder folder(m_para.AppDir);
    const TCheckedManifest checked = CheckUpdateManifest(m_para.PublicKey, manifest, signature, folder.LastSerial());
    if (checked.verdict == TManifestVerdict::Unreadable)
        return -1;
    if (checked.verdict != TManifestVerdict::Accepted) {
        qCWarning(lcManifest) << "update manifest refused:" << refusalReason(checked.verdict);
        return 0;
    }
    // Kept as soon as it is accepted, before any download, whose outcome does not change this.
    folder.KeepManifest(manifest, signature, checked.manifest.serial);
    const QList<TUpdateFile> selected = selectNewer(checked.manifest);
    bool allVerified = true;
    for (const TUpdateFile &file : selected) {
        // Every file is tried even after one fails, and a single failure makes the result 0.
        const bool verified = download(file);
        if (verified && file.name == kLauncherProgram)
            installLauncher(file);
        allVerified = allVerified && verified;
    }
    // Example: three selected files that all verify return 3. If one fails, the result is 0,
    // although the other two stay downloaded.
    return allVerified ? static_cast<int>(selected.size()) : 0;
}

QList<TUpdateFile> TUpdate::selectNewer(const TUpdateManifest &manifest) const
{
    const TUpdateFolder folder(m_para.AppDir);
    QList<TUpdateFile> selected;
    for (const TUpdateFile &file : manifest.files) {
        if (folder.IsRejected(file.name, file.version))
            continue;
        const QString local = withSlash(m_para.AppDir) + file.name;
        if (!QFileInfo::exists(local)) {
            selected.append(file);
            continue;
        }
        // Only a strictly newer version is taken: 1 means the manifest's is greater. Equal, older
        // or malformed (nullopt) versions are skipped.
        if (compareVersions(file.version, GetFileVersionStr(local)) == 1)
            selected.append(file);
    }
    return selected;
}

bool TUpdate::download(const TUpdateFile &file) const
{
    // A relative file URL is resolved against the manifest's own URL, and an absolute one is used
    // as it is.
    const QString url = QUrl(m_para.ManifestUrl).resolved(QUrl(file.url)).toString();
    TResumableDownload download({url, withSlash(m_para.DownloadDir) + file.DownloadName(), file.size, file.sha256});
    return download.Run(m_para.Attempts, m_para.RetryPauseMs);
}

// The launcher does not run while the client does, so the client puts a newer one in place
// itself: only the one listed file is taken from the verified archive, and it replaces the
// installed launcher in one rename.
void TUpdate::installLauncher(const TUpdateFile &file) const
{
    const QString archive = withSlash(m_para.DownloadDir) + file.DownloadName();
    const QString unpacked = withSlash(m_para.AppDir) + QStringLiteral("temp/") + kLauncherProgram;
    const QString installed = withSlash(m_para.AppDir) + kLauncherProgram;
    // The archive is checked with the launcher as the only listed name before anything is unpacked
    // into the app's "temp" folder.
    if (!IsSafeUpdateArchive(archive, {kLauncherProgram}) || !UnZipFile(archive, QFileInfo(unpacked).path())) {
        qCWarning(lcManifest) << "launcher archive refused:" << archive;
        return;
    }
    // When a launcher is installed, the unpacked one replaces it only if strictly newer; otherwise
    // it stays in "temp". With none installed, any version is put in place.
    if (QFileInfo::exists(installed)
        && compareVersions(GetFileVersionStr(unpacked), GetFileVersionStr(installed)) != 1)
        return;
    // A failed rename is only logged and does not change Execute's result.
    if (!renameOver(unpacked, installed))
        qCWarning(lcManifest) << "the new launcher could not be put in place";
}

} // namespace velmor
