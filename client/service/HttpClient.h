#pragma once
// The HTTP client of one service call or download, on a libcurl easy handle of its own.
// Every call shares one in-memory cookie store (a service may keep its login session in a
// cookie); nothing is written to disk. HTTPS certificates are verified. A call ends after a
// silence of the read timeout, after its overall deadline however steadily data arrives,
// and as soon as its answer grows beyond the largest answer allowed.

#include "uNetRequests.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace velmor {

// Form fields in sending order, as `application/x-www-form-urlencoded`: names and values
// are percent-encoded, so a "&" or "=" typed by a user cannot split or forge a field.
class FormFields
{
public:
    // Sent only when the value is not empty.
    void add(const QString &name, const QString &value);
    void addAlways(const QString &name, const QString &value);
    QByteArray encoded() const;
    const QList<QPair<QString, QString>> &fields() const { return m_fields; }

private:
    QList<QPair<QString, QString>> m_fields;
};

// A multipart form-data body in part order: text parts as UTF-8, file parts with the
// content type of the file's extension.
class MultipartForm
{
public:
    struct Part
    {
        QString name;
        QString value;  // the text, or the path of the file
        bool isFile = false;
    };

    // Sent only when the value is not empty.
    void addText(const QString &name, const QString &value);
    void addTextAlways(const QString &name, const QString &value);
    // Sent only when the path names an existing file.
    void addFile(const QString &name, const QString &path);
    const QList<Part> &parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};

struct HttpReply
{
    enum class Outcome { Ok, Failed, TimedOut, Aborted, TooLarge };

    Outcome outcome = Outcome::Failed;
    int statusCode = 0;       // the HTTP status when an answer came, else 0
    QByteArray body;          // as received, also for error statuses
    QString errorText;        // what went wrong when outcome is not Ok

    bool answered() const { return outcome == Outcome::Ok; }
    // An answer with a 2xx status.
    bool succeeded() const { return answered() && statusCode >= 200 && statusCode < 300; }
};

class HttpClient final : public TAbortableClient
{
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Longest silence (no byte sent or received) before the call gives up, in ms.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }
    // Longest time of one call from its start, in ms (AppSettings CallDeadlineMs unless set).
    void setDeadline(qint64 ms) { m_deadlineMs = ms; }
    qint64 deadline() const { return m_deadlineMs; }
    // Largest answer body in bytes (AppSettings MaxAnswerBytes unless set): a larger answer
    // is abandoned, announced or not, and the call ends as TooLarge with no body.
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    // A raw header line such as "Accept-Charset: UTF-8".
    void addHeader(const QByteArray &line) { m_headers.append(line); }

    // Redirects are never followed: a 302 comes back as it is, with its Location in
    // `redirectLocation()`.
    HttpReply post(const QString &url, const FormFields &form);
    HttpReply post(const QString &url, const MultipartForm &form);
    HttpReply get(const QString &url);
    QString redirectLocation() const { return m_redirectLocation; }

    // From any thread (the registry calls it under its lock): closes the socket of the
    // call in flight so that it returns at once; a call not yet started fails at once.
    void Disconnect() override;

    // The read timeout of new clients: 15000 ms unless a test shortens it.
    static void setDefaultReadTimeout(int ms);
    static int defaultReadTimeout();
    // Forgets every cookie of the shared store (a new login session, tests).
    static void clearCookies();

    struct Private;

private:
    HttpReply perform(void *easy);

    std::unique_ptr<Private> d;
    int m_readTimeoutMs;
    qint64 m_deadlineMs;
    qint64 m_maxAnswerBytes;
    QList<QByteArray> m_headers;
    QString m_redirectLocation;
};

// A plain GET on a client of its own: status code and body bytes; redirects not followed.
HttpReply HttpGet(const QString &url, int readTimeoutMs = HttpClient::defaultReadTimeout());

} // namespace velmor
