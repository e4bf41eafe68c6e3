/*
 * Installs a downloaded update so that an interrupted run can be completed or undone on the next
 * start. Install runs trustedManifest, verifiedDownloads, stage and plan, then writes the journal,
 * and only after that moves files with switchIn. Recover reads a journal left by an earlier run
 * and calls Finish or RollBack, and both of those end in removeWorkFiles. The journal is a text
 * file with a header line, an optional "confirmed" line, and tab-separated file and archive lines.
 * Recover has to run before Install, because stage wipes the staging folder and switchIn reuses
 * the backup folder.
 */
#include "uBootInstall.h"

#include "uKwoPublicVersions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdlib>
#include <filesystem>

Q_LOGGING_CATEGORY(lcBoot, "velmor.launcher")

namespace velmor {
namespace {

const QByteArray kJournalHeader = QByteArrayLiteral("velmor-install 1");
const QByteArray kConfirmedLine = QByteArrayLiteral("confirmed");
const QByteArray kFileTag = QByteArrayLiteral("file");
const QByteArray kArchiveTag = QByteArrayLiteral("archive");

// The error_code overload reports failure instead of throwing. An existing target file is
// replaced, and both switchIn and RollBack rely on that.
bool renameOver(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

// Only a comparison result of 1 counts as newer. A version string that cannot be parsed leaves the
// installed file in place.
bool isNewer(const QString &candidate, const QString &installed)
{
    try {
        return CompareVersion(GetFileVersionStr(candidate), GetFileVersionStr(installed)) == 1;
    } catch (const EVersionFormatError &) {
        return false;
    }
}

// A fault point for the recovery tests: the launcher ends itself as if killed after this
// many files were switched in.
void endHereWhenAsked(int switched)
{
    bool ok = false;
    // An unset or non-numeric value leaves ok false, so normal runs never end here. A value of 2
    // ends the process right after the second file has moved.
    const int after = qEnvironmentVariableIntValue("VELMOR_BOOT_CRASH_AFTER_SWITCHES", &ok);
    if (ok && switched == after)
        std::_Exit(EXIT_FAILURE);
}

} // namespace

TBootInstall::TBootInstall(const QString &appDir, const QString &publicKey)
    : m_folder(appDir)
    , m_publicKey(publicKey)
{
}

void TBootInstall::Recover()
{
    const auto journal = readJournal();
    if (!journal) {
        // A journal with a wrong header is neither finished nor rolled back.
        if (QFileInfo::exists(m_folder.JournalPath()))
            qCWarning(lcBoot) << "unreadable install journal left as it is:" << m_folder.JournalPath();
        return;
    }
    // A start.ok file in the update folder counts as confirmation even when the journal was not
    // yet marked.
    if (journal->confirmed || QFileInfo::exists(m_folder.Path(QStringLiteral("start.ok"))))
        Finish();
    else
        RollBack(false);
}

bool TBootInstall::Install()
{
    const auto manifest = trustedManifest();
    if (!manifest)
        return false;
    const QList<TUpdateFile> downloads = verifiedDownloads(*manifest);
    // When nothing is downloaded, a check fails or staging fails, the installed version is left
    // untouched.
    if (downloads.isEmpty() || !stage(*manifest, downloads))
        return false;
    TJournal journal;
    journal.files = plan(downloads);
    for (const TUpdateFile &file : downloads)
        journal.archives.append(file.DownloadName());
    // Everything staged was already current, so the archives serve no further purpose and are
    // deleted.
    if (journal.files.isEmpty()) {
        removeWorkFiles();
        deleteArchives(journal.archives);
        return false;
    }
    // The journal must be on disk before the first move, so that a launcher ended inside switchIn
    // leaves a record. This rollback does not reject, so the same downloads can be tried again on
    // a later start.
    if (!writeJournal(journal) || !switchIn(journal)) {
        qCWarning(lcBoot) << "the update could not be switched in; the previous version stays";
        RollBack(false);
        return false;
    }
    m_folder.ExpectStartConfirmation();
    return true;
}

void TBootInstall::Finish()
{
    auto journal = readJournal();
    if (!journal)
        return;
    // Marked first: a launcher ended during the clean-up must not roll back a confirmed client.
    journal->confirmed = true;
    writeJournal(*journal);
    // Archives go before the work files, so the journal, which is removed last, still names them
    // if this step is interrupted.
    deleteArchives(journal->archives);
    removeWorkFiles();
}

void TBootInstall::RollBack(bool reject)
{
    const auto journal = readJournal();
    if (!journal)
        return;
    for (const TSwitch &file : journal->files) {
        const QString installed = m_folder.AppDir() + file.name;
        const QString backup = m_folder.BackupDir() + file.name;
        if (file.hadOld) {
            // Without a backup the old file was never moved and is still in place.
            if (QFileInfo::exists(backup) && !renameOver(backup, installed))
                qCWarning(lcBoot) << "could not put back" << installed;
        } else {
            // When hadOld is false the file did not exist before the update, so deleting it
            // restores the previous state.
            QFile::remove(installed);
        }
        // Every journal file's manifest name and version is recorded as rejected, whether or not
        // it was restored.
        if (reject)
            m_folder.Reject(file.name, file.version);
    }
    // Without rejection the archives stay, so a later start can install them again.
    if (reject)
        deleteArchives(journal->archives);
    removeWorkFiles();
}

std::optional<TUpdateManifest> TBootInstall::trustedManifest() const
{
    QFile manifest(m_folder.ManifestPath());
    QFile signature(m_folder.SignaturePath());
    // A missing manifest or signature means there is no update to install.
    if (!manifest.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly))
        return std::nullopt;
    TCheckedManifest checked = CheckUpdateManifest(m_publicKey, manifest.readAll(), signature.readAll(),
                                                   m_folder.LastSerial());
    if (checked.verdict != TManifestVerdict::Accepted) {
        qCWarning(lcBoot) << "update manifest refused:" << static_cast<int>(checked.verdict);
        return std::nullopt;
    }
    return std::move(checked.manifest);
}

// The downloads waiting for this manifest's entries. One that does not match its size and
// SHA-256 is deleted, and then nothing is installed: a release goes in whole or not at all.
QList<TUpdateFile> TBootInstall::verifiedDownloads(const TUpdateManifest &manifest) const
{
    QList<TUpdateFile> downloads;
    for (const TUpdateFile &file : manifest.files) {
        const QString archive = m_folder.Path(file.DownloadName());
        // Launcher entries, entries without a downloaded archive and versions already rejected are
        // skipped rather than failing the release.
        if (file.name == kLauncherProgram || !QFileInfo::exists(archive) || m_folder.IsRejected(file.name, file.version))
            continue;
        if (!FileMatches(archive, file.size, file.sha256)) {
            qCWarning(lcBoot) << "download does not match its manifest entry; deleted:" << archive;
            QFile::remove(archive);
            // The empty list makes Install return false for the whole release.
            return {};
        }
        downloads.append(file);
    }
    return downloads;
}

// An archive holding anything but listed plain files is a bad release: it is recorded as
// rejected and nothing of the release is installed.
bool TBootInstall::stage(const TUpdateManifest &manifest, const QList<TUpdateFile> &downloads)
{
    // The launcher is left out of the allowed names, so an archive that contains it is refused.
    QSet<QString> listed;
    for (const TUpdateFile &file : manifest.files) {
        if (file.name != kLauncherProgram)
            listed.insert(file.name);
    }
    // Cleared first so that files from an earlier, unfinished run cannot be switched in.
    QDir(m_folder.StagingDir()).removeRecursively();
    for (const TUpdateFile &file : downloads) {
        const QString archive = m_folder.Path(file.DownloadName());
        if (!IsSafeUpdateArchive(archive, listed)) {
            qCWarning(lcBoot) << "archive with an unsafe or unlisted entry refused:" << archive;
            m_folder.Reject(file.name, file.version);
            QFile::remove(archive);
            QDir(m_folder.StagingDir()).removeRecursively();
            return false;
        }
        // An extraction failure is not recorded as a rejection, so the release can be tried again.
        if (!UnZipFile(archive, m_folder.StagingDir())) {
            QDir(m_folder.StagingDir()).removeRecursively();
            return false;
        }
    }
    return true;
}

// New files always; installed ones only by a higher file version (a file without a version
// that exists already stays as it is).
QList<TBootInstall::TSwitch> TBootInstall::plan(const QList<TUpdateFile> &downloads) const
{
    QList<TSwitch> switches;
    for (const TUpdateFile &file : downloads) {
        const QString staged = m_folder.StagingDir() + file.name;
        const QFileInfo installed(m_folder.AppDir() + file.name);
        // An entry is skipped when its archive did not produce a file of that name, or when the
        // installed path is a folder or a link. For example, a.dll 2.0 staged over an installed
        // a.dll 1.0 gives a switch with hadOld true, and a staged b.dat with nothing installed
        // gives hadOld false.
        if (!QFileInfo(staged).isFile() || installed.isDir() || installed.isSymLink())
            continue;
        if (!installed.exists())
            switches.append({file.name, file.version, false});
        else if (isNewer(staged, installed.filePath()))
            switches.append({file.name, file.version, true});
    }
    return switches;
}

bool TBootInstall::switchIn(const TJournal &journal)
{
    if (!QDir().mkpath(m_folder.BackupDir()))
        return false;
    int switched = 0;
    for (const TSwitch &file : journal.files) {
        const QString installed = m_folder.AppDir() + file.name;
        // The old file moves to the backup folder before the new one takes its place. If a step
        // fails, the journal written earlier lets RollBack restore whatever already moved.
        if (file.hadOld && !renameOver(installed, m_folder.BackupDir() + file.name))
            return false;
        if (!renameOver(m_folder.StagingDir() + file.name, installed))
            return false;
        endHereWhenAsked(++switched);
    }
    return true;
}

std::optional<TBootInstall::TJournal> TBootInstall::readJournal() const
{
    QFile file(m_folder.JournalPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The empty piece after the final newline matches no tag and is ignored.
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != kJournalHeader)
        return std::nullopt;
    TJournal journal;
    // File lines hold the name, hadOld as "1" or "0", and the version. Lines with the wrong field
    // count, or with a name that IsInstallableName refuses, are dropped.
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> fields = line.split('\t');
        if (line == kConfirmedLine)
            journal.confirmed = true;
        else if (fields.value(0) == kFileTag && fields.size() == 4 && IsInstallableName(QString::fromUtf8(fields[1])))
            journal.files.append({QString::fromUtf8(fields[1]), QString::fromUtf8(fields[3]), fields[2] == "1"});
        else if (fields.value(0) == kArchiveTag && fields.size() == 2 && IsInstallableName(QString::fromUtf8(fields[1])))
            journal.archives.append(QString::fromUtf8(fields[1]));
    }
    return journal;
}

bool TBootInstall::writeJournal(const TJournal &journal) const
{
    QByteArray text = kJournalHeader + '\n';
    if (journal.confirmed)
        text += kConfirmedLine + '\n';
    for (const TSwitch &file : journal.files)
        text += kFileTag + '\t' + file.name.toUtf8() + '\t' + (file.hadOld ? "1" : "0") + '\t' + file.version.toUtf8() + '\n';
    for (const QString &archive : journal.archives)
        text += kArchiveTag + '\t' + archive.toUtf8() + '\n';
    // Returns false when the journal cannot be written, and Install treats that as a failed
    // switch.
    return WriteFileAtomically(m_folder.JournalPath(), text);
}

// The journal goes last: until then a new start can still finish or undo the work.
void TBootInstall::removeWorkFiles() const
{
    QDir(m_folder.StagingDir()).removeRecursively();
    QDir(m_folder.BackupDir()).removeRecursively();
    m_folder.ClearStartConfirmation();
    QFile::remove(m_folder.JournalPath());
}

void TBootInstall::deleteArchives(const QStringList &archives) const
{
    // A missing archive is passed over, since QFile::remove then just returns false.
    for (const QString &archive : archives)
        QFile::remove(m_folder.Path(archive));
}

} // namespace velmor
