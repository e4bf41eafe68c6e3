#pragma once
// What every service operation has in common: the base addresses, one post on a client of
// its own (registered for abort when asked), and reading the answer member by member.
// Used by the three call units only.

#include "HttpClient.h"
#include "MyBaseVo.h"
#include "ServiceError.h"
#include "ServiceJson.h"

#include <QLatin1StringView>

#include <cstddef>

namespace velmor::service {

enum class Host { UserRead, UserWrite, Password, ChannelRead, ChannelWrite, MessageRead, MessageWrite };

// The configured base of `host` followed by `path`.
QString url(Host host, const QString &path);

struct PostOptions
{
    QString abortId;             // registers the client in NetRequests() under this id
    QList<QByteArray> headers;
};

// Posts on a new client. The reply carries the outcome and the body as received.
HttpReply post(const QString &url, const FormFields &form, const PostOptions &options = {});
HttpReply post(const QString &url, const MultipartForm &form, const PostOptions &options = {});

// The body of a 2xx answer, or nothing.
QByteArray usableBody(const HttpReply &reply);
// Puts the usable body into `text` (UTF-8 decoded) and returns its bytes for parsing.
QByteArray takeBody(const HttpReply &reply, QString &text);


// One JSON object read member by member; every absent member is a failure of the call.
class JsonObject
{
public:
    // Throws unless `value` is an object.
    explicit JsonObject(json::Value value);

    json::Value value(QLatin1StringView key);
    QString text(QLatin1StringView key) { return value(key).text(); }
    // The member's text, empty when it is absent: for members that not every service sends.
    QString optionalText(QLatin1StringView key);
    JsonObject object(QLatin1StringView key) { return JsonObject(value(key)); }
    // The member, which must exist; true when it is an object with at least one member.
    bool hasMembers(QLatin1StringView key);

private:
    json::Value m_value;
    qint32 m_hint = -1;
};

// The top-level object of an answer; throws when the text is not one.
class Answer
{
public:
    explicit Answer(const QByteArray &body);
    JsonObject &top() { return m_top; }

private:
    json::Document m_doc;
    JsonObject m_top;
};

// Reads "status" and "error".
void readStatus(JsonObject &top, QString &status, QString &error);
// The status test: a status that is no integer counts as `defaultValue`.
bool statusIsZero(const QString &status, int defaultValue = 0);

// Every element of an array member (an absent member or a non-array has none).
template <class F>
void forEachElement(const json::Value &array, F &&visit)
{
    if (!array.isArray())
        return;
    for (json::Value v = array.firstChild(); v.isValid(); v = v.nextSibling())
        visit(v);
}

// A text field of a record and the member it is read from.
template <class R>
struct Field
{
    QLatin1StringView key;
    QString R::*member;
};

template <class R, class Rec, std::size_t N>
void readFields(JsonObject &object, Rec &record, const Field<R> (&fields)[N])
{
    R &target = record;
    for (const Field<R> &field : fields)
        target.*(field.member) = object.text(field.key);
}

// How a user's `ui_sign` object is read.
enum class SignRule { Required, WhenNotEmpty, Skip };

void readSign(JsonObject &object, TUserSign &sign, SignRule rule);
// The 14 user members.
void readUser(JsonObject &object, UserMembers &user);
// The 14 user members, then `ui_sign`.
void readSignedUser(JsonObject &object, SignedUserMembers &user, SignRule rule);

// Runs `read` on the parsed answer; a failure clears `text` (what was read stays).
template <class F>
void decodeOrClear(const QByteArray &body, QString &text, F &&read)
{
    if (text.isEmpty())
        return;
    try {
        Answer answer(body);
        read(answer.top());
    } catch (const std::exception &) {
        text.clear();
    }
}

// The member every answer carries its payload in.
inline constexpr QLatin1StringView kData{"data"};

// An answer whose payload is one record: `readData` reads it when the status is zero.
template <class Response, class ReadData>
void decodeRecordAnswer(const QByteArray &body, QString &text, Response &response, ReadData &&readData)
{
    decodeOrClear(body, text, [&](JsonObject &top) {
        readStatus(top, response.status, response.error);
        if (!statusIsZero(response.status))
            return;
        JsonObject data = top.object(kData);
        readData(data);
    });
}

// The same for a record that is just its `fields`.
template <class Response, class R, std::size_t N>
void decodeRecordAnswer(const QByteArray &body, QString &text, Response &response, const Field<R> (&fields)[N])
{
    decodeRecordAnswer(body, text, response, [&](JsonObject &data) { readFields(data, response.data, fields); });
}

// For the operations that let failures pass: an HTTP error status makes `text` the
// server's error text and reads nothing; any other failure throws ServiceError.
template <class F>
void readOrThrow(const HttpReply &reply, QString &text, F &&read)
{
    if (!reply.answered())
        throw ServiceError(reply.errorText);
    text = QString::fromUtf8(reply.body);
    if (!reply.succeeded())
        return;
    Answer answer(reply.body);
    read(answer.top());
}

} // namespace velmor::service

#define VELMOR_FIELD(Record, name) ::velmor::service::Field<Record>{QLatin1StringView(#name), &Record::name}
