#pragma once
// One download of the updater: resumed across attempts and across runs, and counted only
// when its size and SHA-256 are the announced ones.
//
// A partial file is resumed with "Range" and "If-Range" on the strong entity tag its bytes
// came with (kept beside it as <file>.etag); an answer of 200 means the file changed on the
// server, and the download starts again from zero, so two versions are never spliced. No byte
// beyond the announced size is written. A complete file with the wrong digest is deleted.

#include <QByteArray>
#include <QString>

namespace velmor {

struct TDownloadTarget
{
    QString url;
    QString path;        // where the download is stored
    qint64 size = 0;     // announced size
    QByteArray sha256;   // announced digest, 32 bytes
};

class TResumableDownload
{
public:
    explicit TResumableDownload(TDownloadTarget target);

    // Longest silence of one request before it gives up, in ms.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // Up to `attempts` requests with `pauseMs` between them; true when the file is complete
    // and verified. A digest mismatch ends the download at once (the file is deleted).
    bool Run(int attempts, int pauseMs);

private:
    // One request: resumes or restarts, appends what arrives. False when it failed.
    bool Attempt();

    enum class TState { Incomplete, Verified, Corrupt };
    TState state() const;
    QString etagPath() const { return m_target.path + QStringLiteral(".etag"); }
    void discard() const;

    TDownloadTarget m_target;
    int m_readTimeoutMs = 10000;
};

} // namespace velmor
