/*
 * Carries out the steps that the service calls share. It builds an address from a configured host
 * base and posts a form on a fresh HttpClient, which is entered in the abort registry while the
 * post runs. It keeps the body only from a successful reply. JsonObject reads that body and throws
 * ServiceError when a required member is absent or an object is not one. The user and sign readers
 * build on JsonObject, so one missing member fails the whole decode.
 */
#include "ServiceCall.h"

#include "AppSettings.h"
#include "uNetRequests.h"

namespace velmor::service {
namespace {

QString baseOf(Host host)
{
    const AppSettings &s = AppSettings::get();
    switch (host) {
    case Host::UserRead: return s.UserReadHost;
    case Host::UserWrite: return s.UserWriteHost;
    case Host::Password: return s.PasswordHost;
    case Host::ChannelRead: return s.ChannelReadHost;
    case Host::ChannelWrite: return s.ChannelWriteHost;
    case Host::MessageRead: return s.MessageReadHost;
    case Host::MessageWrite: return s.MessageWriteHost;
    }
    // Reached only for a value outside the enum; the empty base leaves url() returning the bare
    // path.
    return {};
}

// Keeps a client in the in-flight registry for as long as its call runs; the entry goes
// before the client does.
class AbortRegistration
{
public:
    // An empty id registers nothing and so cannot be aborted; the destructor applies the same
    // test, so it never unregisters an id it did not add.
    AbortRegistration(const QString &id, HttpClient &client) : m_id(id)
    {
        if (!m_id.isEmpty())
            NetRequests().RegisterNetRequest(m_id, &client);
    }
    ~AbortRegistration()
    {
        if (!m_id.isEmpty())
            NetRequests().UnregisterNetRequest(m_id);
    }
    AbortRegistration(const AbortRegistration &) = delete;
    AbortRegistration &operator=(const AbortRegistration &) = delete;

private:
    QString m_id;
};

template <class Form>
HttpReply postOn(const QString &url, const Form &form, const PostOptions &options)
{
    HttpClient client;
    for (const QByteArray &header : options.headers)
        client.addHeader(header);
    // Declared after `client`, so it is destroyed first and the registry never holds a pointer to
    // a client that is gone; headers are added before the client becomes reachable through the
    // registry.
    AbortRegistration registration(options.abortId, client);
    return client.post(url, form);
}

} // namespace

QString url(Host host, const QString &path)
{
    return baseOf(host) + path;
}

HttpReply post(const QString &url, const FormFields &form, const PostOptions &options)
{
    return postOn(url, form, options);
}

HttpReply post(const QString &url, const MultipartForm &form, const PostOptions &options)
{
    return postOn(url, form, options);
}

QByteArray usableBody(const HttpReply &reply)
{
    // A failed reply gives an empty body, so takeBody leaves `text` empty and decodeOrClear
    // returns without parsing.
    return reply.succeeded() ? reply.body : QByteArray();
}

QByteArray takeBody(const HttpReply &reply, QString &text)
{
    const QByteArray body = usableBody(reply);
    text = QString::fromUtf8(body);
    return body;
}

JsonObject::JsonObject(json::Value value)
    : m_value(value)
{
    if (!m_value.isObject())
        throw ServiceError(QStringLiteral("an object was expected"));
}

json::Value JsonObject::value(QLatin1StringView key)
{
    // m_hint is shared by every read on this object; after a hit it points past the member found,
    // so reads made in the server's order each find their member at the first step.
    const json::Value v = m_value.member(key, &m_hint);
    if (!v.isValid())
        throw ServiceError(QStringLiteral("member \"%1\" is missing").arg(key));
    return v;
}

QString JsonObject::optionalText(QLatin1StringView key)
{
    const json::Value v = m_value.member(key, &m_hint);
    return v.isValid() ? v.text() : QString();
}

bool JsonObject::hasMembers(QLatin1StringView key)
{
    // value() throws when the member is absent, so only a present non-empty object gives true; an
    // empty object, a string or null gives false.
    const json::Value v = value(key);
    return v.isObject() && v.size() > 0;
}

Answer::Answer(const QByteArray &body)
    : m_top([&] {
          if (!m_doc.parse(body))
              throw ServiceError(QStringLiteral("the answer is not JSON"));
          return m_doc.root();
      }())
{
}

void readStatus(JsonObject &top, QString &status, QString &error)
{
    status = top.text(QLatin1StringView("status"));
    error = top.text(QLatin1StringView("error"));
}

bool statusIsZero(const QString &status, int defaultValue)
{
    bool ok = false;
    // " 0 " trims to 0 and counts as zero; "ok" or an empty status fails toInt and takes
    // `defaultValue`, so with the default of 0 such a status passes the test.
    const int value = status.trimmed().toInt(&ok);
    return (ok ? value : defaultValue) == 0;
}

void readSign(JsonObject &object, TUserSign &sign, SignRule rule)
{
    static constexpr QLatin1StringView kSign("ui_sign");
    // Skip reads nothing. WhenNotEmpty still needs ui_sign to be present, since hasMembers throws
    // otherwise, but skips an empty object. Required throws unless ui_sign is an object.
    if (rule == SignRule::Skip)
        return;
    if (rule == SignRule::WhenNotEmpty && !object.hasMembers(kSign))
        return;
    JsonObject signObject = object.object(kSign);
    sign.city = signObject.text(QLatin1StringView("city"));
    sign.province = signObject.text(QLatin1StringView("province"));
}

void readUser(JsonObject &object, UserMembers &user)
{
    static constexpr Field<UserMembers> kFields[] = {
        VELMOR_FIELD(UserMembers, ui_id),          VELMOR_FIELD(UserMembers, ui_nickname),
        VELMOR_FIELD(UserMembers, ui_loginname),   VELMOR_FIELD(UserMembers, ui_avatar),
        VELMOR_FIELD(UserMembers, ui_mood),        VELMOR_FIELD(UserMembers, ui_sex),
        VELMOR_FIELD(UserMembers, ui_description), VELMOR_FIELD(UserMembers, ui_birthday),
        VELMOR_FIELD(UserMembers, ui_constellation), VELMOR_FIELD(UserMembers, ui_createtime),
        VELMOR_FIELD(UserMembers, ui_updatetime),  VELMOR_FIELD(UserMembers, ui_online_time),
        VELMOR_FIELD(UserMembers, ui_leval),       VELMOR_FIELD(UserMembers, ui_type),
    };
    // Each of the 14 members must be present; the first missing one throws and leaves the fields
    // before it already written.
    readFields(object, user, kFields);
}

void readSignedUser(JsonObject &object, SignedUserMembers &user, SignRule rule)
{
    readUser(object, user);
    readSign(object, user.ui_sign, rule);
}

} // namespace velmor::service
