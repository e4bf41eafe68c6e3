#pragma once
// The client's half of the self-update: fetches the signed manifest, selects the files newer
// than the installed ones, downloads them with resumption into update/ and verifies each,
// and replaces the launcher itself (the launcher does not run while the client runs). The
// launcher installs the rest.

#include "uMainFrmLinks.h"
#include "uUpdateFolder.h"
#include "uUpdateManifest.h"

#include <QString>

namespace velmor {

struct TUpdatePara
{
    QString ManifestUrl;   // its signature is at the same address + ".sig"
    QString DownloadDir;   // application folder + "update/"
    QString AppDir;        // the installation folder whose files are compared
    QString PublicKey;     // base64 Ed25519 key; empty or malformed turns updates off
    int Attempts = 10;     // requests per download and check
    int RetryPauseMs = 1000;
};

class TUpdate : public TUpdateChecker
{
public:
    explicit TUpdate(TUpdatePara para = {});

    // The number of files waiting for the launcher, counted only when every selected file
    // is complete and verified; 0 when there is nothing (or updates are off, or the manifest
    // is not trusted, or a download is still incomplete); -1 for a signed but unreadable
    // manifest.
    int Execute();

    // The main window's entry: the key comes from the settings in force.
    void Prepare(const QString &appFolder, const QString &updateFolder, const QString &manifestUrl) override;
    int CheckForUpdates() override { return Execute(); }

private:
    QList<TUpdateFile> selectNewer(const TUpdateManifest &manifest) const;
    bool download(const TUpdateFile &file) const;
    void installLauncher(const TUpdateFile &file) const;

    TUpdatePara m_para;
};

} // namespace velmor
