#include "PlaybackTestSupport.h"

#include "ThreadHandOff.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>
#include <mutex>

namespace velmor::test {
namespace {

// Waits up to 60 s. A tool that cannot start, times out, crashes or exits non-zero counts as
// failed.
bool runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// The pacing interval of live routes. At 5000 bytes a second, each tick sends 5000 * 100 / 1000 =
// 500 bytes.
constexpr int kLiveTickMs = 100;

// Runs `call` on the thread of `worker` and waits for it; the hand-off marks tell a thread
// sanitizer that Qt's blocking queued call orders both directions, and the post is hidden
// from it (Qt's event, deleted on the worker's thread). The posted functor has no captures:
// what it runs is stored before the release.
std::function<void()> *g_runOnCall = nullptr;
// Only its address is used, as the key of the hand-off marks.
int g_runOnKey = 0;

template <typename Call>
void runOn(QObject *worker, Call call)
{
    std::function<void()> pending(std::move(call));
    g_runOnCall = &pending;
    handOffRelease(&g_runOnKey);
    handOffPost([worker] {
        QMetaObject::invokeMethod(
            worker,
            [] {
                handOffAcquire(&g_runOnKey);
                (*g_runOnCall)();
                handOffRelease(&g_runOnKey);
            },
            Qt::BlockingQueuedConnection);
    });
    handOffAcquire(&g_runOnKey);
    g_runOnCall = nullptr;
}

} // namespace

// The WAVE file is written beside the MP3 under the same name and left there. An empty return
// means sox or lame failed.
QString makeMp3(const QString &dir, const QString &name, double seconds, const QStringList &lameArgs)
{
    const QString wav = dir + QLatin1Char('/') + name + QStringLiteral(".wav");
    const QString mp3 = dir + QLatin1Char('/') + name + QStringLiteral(".mp3");
    // sox makes `seconds` of a 440 Hz sine from no input (-n), at 22050 Hz mono.
    const QStringList soxArgs = {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
                                 QStringLiteral("-c"), QStringLiteral("1"), wav,
                                 QStringLiteral("synth"), QString::number(seconds),
                                 QStringLiteral("sine"), QStringLiteral("440")};
    if (!runTool(QStringLiteral("sox"), soxArgs))
        return {};
    // --quiet comes first so lameArgs can still add options, and the input and output paths come
    // last.
    if (!runTool(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + lameArgs + QStringList{wav, mp3}))
        return {};
    return mp3;
}

QStringList testVlcOptions()
{
    // The dummy output plays without a sound device, and short caching values keep the buffering
    // brief.
    return {QStringLiteral("--aout=dummy"), QStringLiteral("--network-caching=300"),
            QStringLiteral("--file-caching=100")};
}

// Created on the test's thread and moved to the server thread. It owns the QTcpServer and, through
// it, the client sockets and their pacing timers.
class StreamServer::Worker : public QObject
{
public:
    explicit Worker(std::shared_ptr<std::atomic<int>> connections)
        : m_connections(std::move(connections))
    {}

    quint16 listen()
    {
        // Made here, on the worker's thread via runOn, as a child of the worker, so it lives on
        // that thread and is deleted along with the worker.
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // Port 0 lets the system pick a free port, and serverPort() then returns the port it
        // chose.
        m_server->listen(QHostAddress::LocalHost, 0);
        return m_server->serverPort();
    }

    void addRoute(const QString &path, const QByteArray &data, int bytesPerSecond)
    {
        // Called straight from the test's thread, so the mutex guards the table against
        // readRequest on the worker thread. A second route on the same path replaces the first.
        std::lock_guard lock(m_mutex);
        m_routes.insert(path, {data, bytesPerSecond});
    }

    void dropAll()
    {
        // An orderly close, as a source that ends: the pacing timers go first.
        const auto sockets = m_server->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets) {
            qDeleteAll(socket->findChildren<QTimer *>());
            socket->disconnectFromHost();
        }
    }

private:
    struct Route
    {
        QByteArray data;
        int bytesPerSecond = 0; // 0: a plain file
    };

    void accept()
    {
        // Takes every waiting connection, counts it, and lets each socket delete itself once the
        // peer or dropAll has closed it.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++*m_connections;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    }

    void readRequest(QTcpSocket *socket)
    {
        // The dynamic property makes sure each socket is answered only once. The request is acted
        // on only when a whole line has arrived, and the header lines after it are left unread.
        if (socket->property("answered").toBool() || !socket->canReadLine())
            return;
        // A request line such as "GET /live.mp3 HTTP/1.1" splits on spaces into method, path and
        // version. value(1) gives an empty path when the line is shorter, and an empty path finds
        // no route.
        const QList<QByteArray> requestLine = socket->readLine().split(' ');
        socket->setProperty("answered", true);
        Route route;
        {
            std::lock_guard lock(m_mutex);
            route = m_routes.value(QString::fromUtf8(requestLine.value(1)));
        }
        // An unknown path, or a route with empty data, gets a 404.
        if (route.data.isEmpty()) {
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // A plain file is sent whole with its length, then the socket is closed.
        if (route.bytesPerSecond == 0) {
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: "
                          + QByteArray::number(route.data.size()) + "\r\n\r\n" + route.data);
            socket->disconnectFromHost();
            return;
        }
        // There is no Content-Length, so the client reads on until the server closes.
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        startLive(socket, route);
    }

    void startLive(QTcpSocket *socket, const Route &route)
    {
        // Shared by every tick, so each chunk continues where the last one stopped.
        auto offset = std::make_shared<qsizetype>(0);
        const int chunk = route.bytesPerSecond * kLiveTickMs / 1000;
        auto sendChunk = [socket, route, offset, chunk] {
            for (int sent = 0; sent < chunk;) {
                // Each write stops at the end of the data and the offset wraps to the start. For
                // example, with chunk 500, size 1200 and offset 1000, it writes 200 bytes, then
                // 300 more from offset 0. The data is never empty here, because readRequest
                // answers 404 first.
                const qsizetype n = qMin<qsizetype>(chunk - sent, route.data.size() - *offset);
                socket->write(route.data.mid(*offset, n));
                *offset = (*offset + n) % route.data.size();
                sent += int(n);
            }
        };
        // A head start of one second, as a live server sends from its burst buffer.
        for (int i = 0; i < 1000 / kLiveTickMs; ++i)
            sendChunk();
        // The timer is a child of the socket and its slot runs in the socket's context, so both
        // stop when the socket is deleted.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, sendChunk);
        timer->start(kLiveTickMs);
    }

    // Shared with the owning StreamServer. It is atomic because connections are counted on the
    // worker thread.
    std::shared_ptr<std::atomic<int>> m_connections;
    QTcpServer *m_server = nullptr;
    std::mutex m_mutex;
    QHash<QString, Route> m_routes;
};

StreamServer::StreamServer()
    : m_thread(new QThread)
    , m_worker(new Worker(m_connections))
{
    // Moved before the thread starts, so its slots and the QTcpServer made in listen() belong to
    // the new thread.
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // Listening happens on the worker's thread, and m_port is set before the constructor returns.
    runOn(m_worker, [this] { m_port = m_worker->listen(); });
}

StreamServer::~StreamServer()
{
    // The worker is deleted on its own thread, taking the server, sockets and timers with it,
    // before the thread is stopped and joined.
    runOn(m_worker, [this] { delete m_worker; });
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void StreamServer::addFile(const QString &path, const QByteArray &data)
{
    m_worker->addRoute(path, data, 0);
}

void StreamServer::addLive(const QString &path, const QByteArray &data, int bytesPerSecond)
{
    m_worker->addRoute(path, data, bytesPerSecond);
}

QString StreamServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void StreamServer::dropConnections()
{
    runOn(m_worker, [this] { m_worker->dropAll(); });
}

// Default settings with the test VLC options, the given stream URL and the given channel host.
AppSettings playbackSettings(const QString &streamUrl, const QString &channelReadHost)
{
    AppSettings settings = AppSettings::defaults();
    settings.VlcOptions = testVlcOptions();
    settings.StreamUrl = streamUrl;
    settings.ChannelReadHost = channelReadHost;
    return settings;
}

// Every field of the item-info answer is present and empty unless given. The top level has status
// 0 and an empty error, written as compact JSON.
QByteArray itemInfoAnswer(const QString &ifId, const QString &host, const QString &name, const QString &picture)
{
    QJsonObject data;
    for (const char *field : {"ei_id", "if_guest", "if_content", "if_date", "if_starttime", "if_endtime",
                              "ii_description", "ii_image_one", "ei_name", "ei_phone", "ei_image", "ei_createtime",
                              "ei_descriptions"})
        data.insert(QLatin1StringView(field), QString());
    data.insert(QStringLiteral("if_id"), ifId);
    data.insert(QStringLiteral("ei_nickname"), host);
    data.insert(QStringLiteral("ii_name"), name);
    data.insert(QStringLiteral("ii_image"), picture);
    const QJsonObject top{{QStringLiteral("status"), 0}, {QStringLiteral("error"), QString()}, {QStringLiteral("data"), data}};
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

} // namespace velmor::test

// Sanitizer builds: libVLC's plugins are built without frame pointers, so the fast unwinder
// stops inside them and the libVLC suppressions of tests/lsan.supp could never match.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
