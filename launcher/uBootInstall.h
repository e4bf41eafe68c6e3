#pragma once
// The launcher's half of the self-update: installs the verified downloads in update/ so that
// a failure at any point leaves the previous version runnable.
//
// The manifest and every archive are checked again (signature, serial, size, SHA-256); the
// archives are extracted into update/staging/ under the safe rules (only listed plain file
// names, no links); a journal naming every file to switch is written before the first one
// moves; each replaced file is kept in update/backup/ until the new client confirms a good
// start. A launcher ended half-way finds the journal on its next start and puts the previous
// version back (or finishes, when the new client had confirmed). Per-user data (ccfs/,
// cache/, velmorfm.ini) is never named by a manifest entry, so it is never touched.

#include "uUpdateFolder.h"
#include "uUpdateManifest.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

namespace velmor {

class TBootInstall
{
public:
    TBootInstall(const QString &appDir, const QString &publicKey);

    // A journal left by an earlier run: finished when its client confirmed, else rolled back.
    void Recover();
    // Verifies, stages and switches in the downloaded update; true when files were switched
    // and a start confirmation is now awaited.
    bool Install();
    // The new client confirmed: the previous version and the applied archives go.
    void Finish();
    // Puts the previous version back; `reject` records the new versions so that they are not
    // fetched or installed again.
    void RollBack(bool reject);

private:
    struct TSwitch
    {
        QString name;
        QString version;   // as the manifest announced it
        bool hadOld = false;
    };
    struct TJournal
    {
        bool confirmed = false;
        QList<TSwitch> files;
        QStringList archives;
    };

    std::optional<TUpdateManifest> trustedManifest() const;
    QList<TUpdateFile> verifiedDownloads(const TUpdateManifest &manifest) const;
    bool stage(const TUpdateManifest &manifest, const QList<TUpdateFile> &downloads);
    QList<TSwitch> plan(const QList<TUpdateFile> &downloads) const;
    bool switchIn(const TJournal &journal);
    std::optional<TJournal> readJournal() const;
    bool writeJournal(const TJournal &journal) const;
    void removeWorkFiles() const;
    void deleteArchives(const QStringList &archives) const;

    TUpdateFolder m_folder;
    QString m_publicKey;
};

} // namespace velmor
