/*
 * Runs blocking HTTP calls through libcurl, one easy handle per call driven by its own multi
 * handle, so the calling thread can watch two clocks and another thread can cut the call short.
 * The Private block is shared by the callbacks and by Disconnect: Disconnect sets the abort flag
 * under its lock, shuts the socket that openSocket recorded and wakes the poll. perform polls in
 * slices of at most 50 ms, stops on an idle read timeout or an overall deadline, caps the answer
 * size, and reports Aborted, TimedOut, TooLarge, Failed or Ok, checked in that order. Cookies live
 * in memory in one store shared by all clients.
 */
#include "HttpClient.h"

#include "AppSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace velmor {
namespace {

using Clock = std::chrono::steady_clock;

// Read timeout given to each new client until setDefaultReadTimeout changes it: 15000 ms without a
// body byte, a header or a progress change.
constexpr int kDefaultReadTimeoutMs = 15000;
// Longest wait of one poll, so that the read timeout is checked often enough.
constexpr int kPollSliceMs = 50;

// Atomic so that setDefaultReadTimeout and client construction may run on different threads.
std::atomic<int> g_defaultReadTimeoutMs{kDefaultReadTimeoutMs};

// The cookie store every call shares, guarded per kind of shared data.
struct SharedState
{
    CURLSH *share = nullptr;
    // One mutex per curl_lock_data kind, indexed directly by the value curl passes to the
    // callbacks.
    std::mutex locks[CURL_LOCK_DATA_LAST];
};

// The access kind is ignored, so shared and single access both take the same mutex.
void lockShared(CURL *, curl_lock_data data, curl_lock_access, void *user)
{
    static_cast<SharedState *>(user)->locks[data].lock();
}

void unlockShared(CURL *, curl_lock_data data, void *user)
{
    static_cast<SharedState *>(user)->locks[data].unlock();
}

// Lives until the program ends: calls may still run on workers while it winds down.
SharedState &sharedState()
{
    // Function-local static: global setup and the share run once, on the first HttpClient,
    // EasyHandle or clearCookies use, and C++ makes that first initialisation thread-safe.
    static SharedState *state = [] {
        curl_global_init(CURL_GLOBAL_ALL);
        auto *s = new SharedState;
        s->share = curl_share_init();
        curl_share_setopt(s->share, CURLSHOPT_LOCKFUNC, lockShared);
        curl_share_setopt(s->share, CURLSHOPT_UNLOCKFUNC, unlockShared);
        curl_share_setopt(s->share, CURLSHOPT_USERDATA, s);
        // Only cookie data is put into the share.
        curl_share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return s;
    }();
    return *state;
}

QString contentTypeOf(const QString &path)
{
    static const QMimeDatabase db;
    // MatchExtension judges the type by the file name alone, without opening the file.
    return db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

} // namespace

struct HttpClient::Private
{
    std::mutex lock;  // guards socket, multi and aborted against Disconnect
    curl_socket_t socket = CURL_SOCKET_BAD;
    CURLM *multi = nullptr;
    bool aborted = false;

    // Touched only by the thread that performs the call.
    QByteArray received;
    // Byte cap of the current answer, copied from m_maxAnswerBytes at the start of perform.
    qint64 maxReceived = 0;
    bool tooLarge = false;
    // Last time a body chunk, a header or a change of byte counts was seen; perform measures the
    // read timeout from it.
    Clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    bool isAborted()
    {
        std::lock_guard guard(lock);
        return aborted;
    }

    static size_t write(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Private *>(user);
        const size_t bytes = size * count;
        // Compared against the room left so the sum cannot overflow: with a cap of 1000 and 900
        // bytes held, a 150-byte chunk exceeds the 100 left and is refused.
        if (qint64(bytes) > self->maxReceived - self->received.size()) {
            self->tooLarge = true;
            return CURL_WRITEFUNC_ERROR;  // abandons the transfer
        }
        self->received.append(data, qsizetype(bytes));
        self->lastActivity = Clock::now();
        return bytes;
    }

    // Every header line counts as activity for the read timeout; its bytes are accepted and
    // dropped.
    static size_t header(char *, size_t size, size_t count, void *user)
    {
        static_cast<Private *>(user)->lastActivity = Clock::now();
        return size * count;
    }

    // Only a change in the byte counts resets the idle clock, since curl calls this regularly even
    // when nothing moves. A non-zero return makes curl stop the transfer, which lets an abort end
    // a call between socket events.
    static int progress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto *self = static_cast<Private *>(user);
        if (down != self->lastDown || up != self->lastUp) {
            self->lastDown = down;
            self->lastUp = up;
            self->lastActivity = Clock::now();
        }
        return self->isAborted() ? 1 : 0;
    }

    // The socket is ours, so that an abort can shut it down from another thread.
    static curl_socket_t openSocket(void *user, curlsocktype, curl_sockaddr *address)
    {
        auto *self = static_cast<Private *>(user);
        std::lock_guard guard(self->lock);
        // After an abort no socket is opened, so curl fails the connect instead of starting one.
        if (self->aborted)
            return CURL_SOCKET_BAD;
        // SOCK_CLOEXEC keeps the descriptor out of child processes.
        const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        self->socket = fd;
        return fd;
    }

    static int closeSocket(void *user, curl_socket_t fd)
    {
        auto *self = static_cast<Private *>(user);
        std::lock_guard guard(self->lock);
        // Forgets the descriptor only if it is the one recorded, so a socket opened later stays
        // reachable for Disconnect.
        if (self->socket == fd)
            self->socket = CURL_SOCKET_BAD;
        return ::close(fd);
    }
};

// Empty values are skipped; addAlways keeps them.
void FormFields::add(const QString &name, const QString &value)
{
    if (!value.isEmpty())
        addAlways(name, value);
}

void FormFields::addAlways(const QString &name, const QString &value)
{
    m_fields.append({name, value});
}

// Names and values are both percent-encoded and pairs joined with '&': a="x y", b="1&2" gives
// a=x%20y&b=1%262.
QByteArray FormFields::encoded() const
{
    QByteArray body;
    for (const auto &[name, value] : m_fields) {
        if (!body.isEmpty())
            body.append('&');
        body.append(QUrl::toPercentEncoding(name));
        body.append('=');
        body.append(QUrl::toPercentEncoding(value));
    }
    return body;
}

void MultipartForm::addText(const QString &name, const QString &value)
{
    if (!value.isEmpty())
        addTextAlways(name, value);
}

void MultipartForm::addTextAlways(const QString &name, const QString &value)
{
    m_parts.append({name, value, false});
}

void MultipartForm::addFile(const QString &name, const QString &path)
{
    // A part is added only for an existing regular file; a URL or a missing path adds nothing.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_parts.append({name, path, true});
}

// The read timeout is the process-wide default at construction; deadline and answer cap come from
// AppSettings, and sharedState() runs curl's global setup before any call.
HttpClient::HttpClient()
    : d(std::make_unique<Private>())
    , m_readTimeoutMs(g_defaultReadTimeoutMs.load())
    , m_deadlineMs(AppSettings::get().CallDeadlineMs)
    , m_maxAnswerBytes(AppSettings::get().MaxAnswerBytes)
{
    sharedState();
}

HttpClient::~HttpClient() = default;

void HttpClient::setDefaultReadTimeout(int ms)
{
    g_defaultReadTimeoutMs.store(ms);
}

int HttpClient::defaultReadTimeout()
{
    return g_defaultReadTimeoutMs.load();
}

// A scratch handle attached to the share; "ALL" wipes every cookie in the shared store, so every
// client loses them.
void HttpClient::clearCookies()
{
    CURL *easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_SHARE, sharedState().share);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

// May run on another thread than perform. Shutting the socket makes a blocked transfer fail at
// once, and curl_multi_wakeup ends a curl_multi_poll wait early. The flag is never cleared, so
// later calls of this client also end as Aborted.
void HttpClient::Disconnect()
{
    std::lock_guard guard(d->lock);
    d->aborted = true;
    if (d->socket != CURL_SOCKET_BAD)
        ::shutdown(d->socket, SHUT_RDWR);
    if (d->multi)
        curl_multi_wakeup(d->multi);
}

namespace {

// One easy handle with everything a call of ours needs; freed with its header list.
class EasyHandle
{
public:
    EasyHandle(const QString &url, HttpClient::Private *d, const QList<QByteArray> &headers)
        : m_easy(curl_easy_init())
    {
        const QByteArray target = url.toUtf8();
        curl_easy_setopt(m_easy, CURLOPT_URL, target.constData());
        // Only http and https are allowed and redirects are not followed; perform hands back the
        // redirect target instead.
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for its timeouts, which matters when calls run on worker
        // threads.
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(m_easy, CURLOPT_SHARE, sharedState().share);
        // An empty file name turns the cookie engine on without reading any file.
        curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, "");  // cookies in memory only
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HttpClient::Private::write);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, d);
        curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &HttpClient::Private::header);
        curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, d);
        curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &HttpClient::Private::progress);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, d);
        curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &HttpClient::Private::openSocket);
        curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, d);
        curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETFUNCTION, &HttpClient::Private::closeSocket);
        curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, d);
        // curl writes a detailed message here on failure; perform prefers it to the generic text
        // of the result code.
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error);
        // The service never asks for "100 Continue"; a body goes out at once.
        m_headers = curl_slist_append(m_headers, "Expect:");
        for (const QByteArray &line : headers)
            m_headers = curl_slist_append(m_headers, line.constData());
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
    }
    ~EasyHandle()
    {
        curl_easy_cleanup(m_easy);
        curl_mime_free(m_mime);
        curl_slist_free_all(m_headers);
    }
    EasyHandle(const EasyHandle &) = delete;
    EasyHandle &operator=(const EasyHandle &) = delete;

    CURL *get() const { return m_easy; }
    const char *errorText() const { return m_error; }

    void setForm(const FormFields &form)
    {
        const QByteArray body = form.encoded();
        // The size is set first so COPYPOSTFIELDS copies exactly that many bytes, and the local
        // body may go once this returns.
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, body.constData());
    }

    void setMultipart(const MultipartForm &form)
    {
        // The mime tree is owned by this wrapper and freed in its destructor after the easy
        // handle.
        m_mime = curl_mime_init(m_easy);
        for (const MultipartForm::Part &part : form.parts()) {
            curl_mimepart *mimePart = curl_mime_addpart(m_mime);
            curl_mime_name(mimePart, part.name.toUtf8().constData());
            if (part.isFile) {
                // curl reads the file during the transfer, not here; its content type comes from
                // the extension.
                curl_mime_filedata(mimePart, QFile::encodeName(part.value).constData());
                curl_mime_type(mimePart, contentTypeOf(part.value).toUtf8().constData());
            } else {
                const QByteArray text = part.value.toUtf8();
                curl_mime_data(mimePart, text.constData(), size_t(text.size()));
            }
        }
        curl_easy_setopt(m_easy, CURLOPT_MIMEPOST, m_mime);
    }

private:
    CURL *m_easy;
    curl_mime *m_mime = nullptr;
    curl_slist *m_headers = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
};

} // namespace

HttpReply HttpClient::post(const QString &url, const FormFields &form)
{
    // Each call builds a new easy handle carrying this client's extra header lines.
    EasyHandle easy(url, d.get(), m_headers);
    easy.setForm(form);
    return perform(&easy);
}

HttpReply HttpClient::post(const QString &url, const MultipartForm &form)
{
    EasyHandle easy(url, d.get(), m_headers);
    easy.setMultipart(form);
    return perform(&easy);
}

HttpReply HttpClient::get(const QString &url)
{
    EasyHandle easy(url, d.get(), m_headers);
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    return perform(&easy);
}

HttpReply HttpClient::perform(void *handle)
{
    auto *easy = static_cast<EasyHandle *>(handle);
    HttpReply reply;
    // The per-call fields in d are reset here, so one client must not run two calls at once.
    d->received.clear();
    d->maxReceived = m_maxAnswerBytes;
    d->tooLarge = false;
    m_redirectLocation.clear();
    // An announced length above the limit is refused before any of the body is read.
    curl_easy_setopt(easy->get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxAnswerBytes));

    CURLM *multi = curl_multi_init();
    {
        // Published under the lock so Disconnect can wake this poll.
        std::lock_guard guard(d->lock);
        d->multi = multi;
    }
    curl_multi_add_handle(multi, easy->get());

    const char *timeout = nullptr;
    int running = 1;
    const Clock::time_point started = Clock::now();
    d->lastActivity = started;
    // Each round lets curl advance, then checks both clocks and waits no longer than the nearer
    // limit.
    while (running && !d->isAborted()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK || !running)
            break;
        const Clock::time_point now = Clock::now();
        const qint64 idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - d->lastActivity).count();
        const qint64 elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
        if (idle >= m_readTimeoutMs || elapsed >= m_deadlineMs) {
            // When both limits are hit, the read timeout gives the label.
            timeout = idle >= m_readTimeoutMs ? "read timeout" : "deadline";
            break;
        }
        // Example: with 14980 ms idle and a 15000 ms read timeout the wait is 20 ms, so the limit
        // is checked just as it falls due.
        const qint64 wait = std::min({qint64(kPollSliceMs), m_readTimeoutMs - idle, m_deadlineMs - elapsed});
        curl_multi_poll(multi, nullptr, 0, int(wait), nullptr);
    }

    // Stays CURLE_RECV_ERROR when curl reported no finished transfer, as after leaving the loop
    // while it still ran.
    CURLcode result = CURLE_RECV_ERROR;
    int pending = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &pending)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }

    {
        std::lock_guard guard(d->lock);
        // Cleared before cleanup so Disconnect never wakes a freed multi handle.
        d->multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy->get());
    curl_multi_cleanup(multi);

    // Checked first because a shut socket also yields a curl error, which would otherwise be
    // reported as Failed.
    if (d->isAborted()) {
        reply.outcome = HttpReply::Outcome::Aborted;
        reply.errorText = QStringLiteral("aborted");
        return reply;
    }
    if (timeout) {
        reply.outcome = HttpReply::Outcome::TimedOut;
        reply.errorText = QString::fromLatin1(timeout);
        return reply;
    }
    // Either the write callback ran out of room or curl refused an announced length; the partial
    // body is dropped.
    if (d->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        d->received.clear();
        reply.outcome = HttpReply::Outcome::TooLarge;
        reply.errorText = QStringLiteral("answer larger than %1 bytes").arg(m_maxAnswerBytes);
        return reply;
    }
    // running still set means the loop left on a multi error with the transfer unfinished.
    if (running || result != CURLE_OK) {
        reply.outcome = HttpReply::Outcome::Failed;
        reply.errorText = QString::fromUtf8(*easy->errorText() ? easy->errorText() : curl_easy_strerror(result));
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(easy->get(), CURLINFO_RESPONSE_CODE, &status);
    char *location = nullptr;
    curl_easy_getinfo(easy->get(), CURLINFO_REDIRECT_URL, &location);
    // Filled only when the answer redirects, since redirects are not followed; the caller reads it
    // from m_redirectLocation.
    if (location)
        m_redirectLocation = QString::fromUtf8(location);
    // Any HTTP status counts as Ok here; callers judge statusCode themselves.
    reply.outcome = HttpReply::Outcome::Ok;
    reply.statusCode = int(status);
    reply.body = d->received;
    return reply;
}

HttpReply HttpGet(const QString &url, int readTimeoutMs)
{
    // A one-off GET on a fresh client whose read timeout replaces the default; cookies still go to
    // the shared store.
    HttpClient client;
    client.setReadTimeout(readTimeoutMs);
    return client.get(url);
}

} // namespace velmor
