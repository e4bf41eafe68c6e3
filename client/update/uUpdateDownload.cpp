/*
 * Downloads one update file with libcurl and resumes a partial file across attempts and across
 * runs. Run loops over attempts and checks state(): size first, then FileMatches. It calls Attempt
 * only while the file is still short. Attempt picks a resume offset from the file's size and the
 * strong entity tag stored beside it, then sends Range and If-Range. Every body chunk goes to a
 * TTransfer, which decides on the first byte whether to append at the offset or restart from zero.
 * The tag file is written only when a 200 restarts the bytes, and it is removed once the file is
 * verified or discarded.
 */
#include "uUpdateDownload.h"

#include "uUpdateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <curl/curl.h>

#include <memory>

// The category is defined in the manifest code, and downloads log under it too.
Q_DECLARE_LOGGING_CATEGORY(lcManifest)

namespace velmor {
namespace {

constexpr long kHttpOk = 200;
constexpr long kHttpPartial = 206;
// This limit applies to the connection phase only; a stalled transfer is ended by the low-speed
// settings in Attempt.
constexpr long kConnectTimeoutMs = 10000;

// A missing or unreadable tag file gives an empty tag, which isStrongEtag refuses, so Attempt then
// starts from zero.
QByteArray readEtag(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A strong validator only: a weak one may stay the same while the bytes change.
bool isStrongEtag(const QByteArray &etag)
{
    // For example, W/"x" fails because it begins with W, and a lone quote fails the size test.
    return etag.size() >= 2 && etag.startsWith('"') && etag.endsWith('"');
}

// What one request writes: the answer decides on its first body byte whether it appends to
// the partial file (206 from the expected offset) or replaces it (200).
struct TTransfer
{
    QFile *file = nullptr;
    CURL *easy = nullptr;
    qint64 offset = 0;          // bytes asked to skip
    qint64 limit = 0;           // announced size
    QByteArray etag;            // of this answer
    QByteArray contentRange;
    QString etagPath;
    // This is set by the first body chunk, when the answer's headers have all been read, so etag
    // and contentRange are complete.
    bool decided = false;
    bool refused = false;       // an answer we do not write (wrong range, too long, error status)

    // Example: offset 1000 and limit 5000 accept only a 206 whose Content-Range is "bytes
    // 1000-…/5000", and then seek to 1000. The offset > 0 test keeps a first request from
    // accepting a 206. A 206 with any other range falls through to the status test and is refused.
    bool decide()
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == kHttpPartial && contentRange.startsWith("bytes " + QByteArray::number(offset) + '-')
            && contentRange.endsWith('/' + QByteArray::number(limit)) && offset > 0) {
            return file->seek(offset);
        }
        if (status != kHttpOk)
            return false;
        // The file is new or changed on the server: its tag goes with the bytes from zero.
        if (!file->resize(0) || !file->seek(0))
            return false;
        // With a strong tag saved, the next attempt can resume these bytes. Without one, the old
        // tag is removed, because it names bytes now overwritten. A failed tag write refuses the
        // answer.
        if (isStrongEtag(etag))
            return WriteFileAtomically(etagPath, etag);
        QFile::remove(etagPath);
        return true;
    }

    // Returning fewer bytes than given makes libcurl stop the transfer with a write error. That is
    // how a refused answer or an overlong body ends the request.
    size_t write(const char *data, size_t bytes)
    {
        if (!decided) {
            decided = true;
            refused = !decide();
        }
        if (refused)
            return 0;
        // Example: limit 5000, position 4990 and a chunk of 16 bytes. 10 bytes are written and 0
        // is returned, so the file stays at exactly 5000 bytes.
        const qint64 room = limit - file->pos();
        const qint64 n = std::min<qint64>(room, static_cast<qint64>(bytes));
        if (n > 0 && file->write(data, n) != n)
            return 0;
        // More than announced: keep exactly the announced size and let the digest decide.
        return n == static_cast<qint64>(bytes) ? bytes : 0;
    }

    // libcurl also passes status lines, which have no colon, and each line arrives with its CRLF,
    // which trimming removes. Names are lower-cased because HTTP header names ignore case.
    void header(const QByteArray &line)
    {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "etag")
            etag = value;
        else if (name == "content-range")
            contentRange = value;
    }
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    return static_cast<TTransfer *>(user)->write(data, size * count);
}

// The full length is always returned, because a shorter count would make libcurl abort.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    static_cast<TTransfer *>(user)->header(QByteArray(data, static_cast<qsizetype>(size * count)));
    return size * count;
}

// These deleters let the unique_ptrs free the handle and the header list on every return.
struct CurlCloser
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct ListCloser
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

TResumableDownload::TResumableDownload(TDownloadTarget target)
    : m_target(std::move(target))
{
}

// A missing file has size 0 and is Incomplete. A file at or past the announced size is checked by
// FileMatches, so a longer file becomes Corrupt.
TResumableDownload::TState TResumableDownload::state() const
{
    const qint64 have = QFileInfo(m_target.path).size();
    if (!QFileInfo(m_target.path).isFile() || have < m_target.size)
        return TState::Incomplete;
    return FileMatches(m_target.path, m_target.size, m_target.sha256) ? TState::Verified : TState::Corrupt;
}

void TResumableDownload::discard() const
{
    QFile::remove(m_target.path);
    QFile::remove(etagPath());
}

// The pause comes before every attempt except the first. A file already complete from an earlier
// run is verified without a request. Attempt's result is not used; state() decides. When the
// attempts run out while the file is incomplete, the partial file and its tag stay for the next
// run.
bool TResumableDownload::Run(int attempts, int pauseMs)
{
    for (int i = 0; i < attempts; ++i) {
        if (i > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        TState now = state();
        if (now == TState::Incomplete) {
            Attempt();
            now = state();
        }
        if (now == TState::Verified) {
            QFile::remove(etagPath());
            return true;
        }
        if (now == TState::Corrupt) {
            qCWarning(lcManifest) << "download" << m_target.url << "does not match its size and SHA-256; deleted";
            discard();
            return false;
        }
    }
    return false;
}

// ReadWrite creates the file if needed and does not truncate it, so earlier bytes survive until
// decide knows the status.
bool TResumableDownload::Attempt()
{
    QFile file(m_target.path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray etag = readEtag(etagPath());
    // A file longer than announced, or bytes without a strong tag, cannot be resumed, so the
    // request asks for everything and a 200 truncates.
    qint64 offset = file.size();
    if (offset > m_target.size || !isStrongEtag(etag))
        offset = 0;

    std::unique_ptr<CURL, CurlCloser> easy(curl_easy_init());
    if (!easy)
        return false;
    // The two empty fields, etag and contentRange, are filled from the answer's headers.
    TTransfer transfer{&file, easy.get(), offset, m_target.size, {}, {}, etagPath()};
    std::unique_ptr<curl_slist, ListCloser> headers;
    // If the server's current tag differs from the one sent in If-Range, it answers 200 with the
    // whole file, which decide treats as a restart.
    if (offset > 0) {
        curl_slist *list = curl_slist_append(nullptr, QByteArray("If-Range: " + etag).constData());
        headers.reset(curl_slist_append(list, QByteArray("Range: bytes=" + QByteArray::number(offset) + '-').constData()));
    }
    const QByteArray url = m_target.url.toUtf8();
    CURL *e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    // A transfer is aborted if it stays below 1 byte per second for this many whole seconds. 10000
    // ms gives 10 s, and 500 ms is rounded up to the minimum of 1 s.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(m_readTimeoutMs / 1000)));
    // Without a range, the list is null and no extra headers are sent.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    const CURLcode result = curl_easy_perform(e);
    if (result != CURLE_OK)
        qCWarning(lcManifest) << "download" << m_target.url << "stopped:" << curl_easy_strerror(result);
    // Closing flushes the bytes, so the state() call that follows sees the real size.
    file.close();
    return result == CURLE_OK && !transfer.refused;
}

} // namespace velmor
