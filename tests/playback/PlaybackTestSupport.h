#pragma once
// What the playback tests share: MP3 files generated with sox and lame, and a small HTTP
// server on 127.0.0.1 that serves files and an endless live MP3 stream from its own thread.

#include "AppSettings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class QThread;

namespace velmor::test {

// Writes a sine tone of the given length as MP3 into dir; lameArgs choose the encoding
// (e.g. {"-b", "32"} or {"-V", "4"}). Returns the file path, empty when a tool failed.
QString makeMp3(const QString &dir, const QString &name, double seconds, const QStringList &lameArgs);

// The libVLC options of a test run: no sound card, short network caching.
QStringList testVlcOptions();

// The development settings with testVlcOptions(), this live stream and this base for the
// programme call.
AppSettings playbackSettings(const QString &streamUrl, const QString &channelReadHost);

// A full answer of the programme call (the call treats a missing member as a broken answer).
QByteArray itemInfoAnswer(const QString &ifId, const QString &host, const QString &name, const QString &picture);

class StreamServer
{
public:
    StreamServer();
    ~StreamServer();

    // Serves data once at path; live data is sent in a loop, paced at bytesPerSecond, until
    // the connection is dropped.
    void addFile(const QString &path, const QByteArray &data);
    void addLive(const QString &path, const QByteArray &data, int bytesPerSecond);

    QString url(const QString &path) const;
    int connectionCount() const { return m_connections->load(); }
    // Closes every open connection, as a source that dies would; new ones are still served.
    void dropConnections();

private:
    class Worker;
    std::shared_ptr<std::atomic<int>> m_connections = std::make_shared<std::atomic<int>>(0);
    QThread *m_thread;
    Worker *m_worker;
    quint16 m_port = 0;
};

} // namespace velmor::test
