#pragma once
// Request fields, answers and route registration shared by the route families.

#include "Json.h"
#include "Uploads.h"

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmor::dev {

class Service;

// Refusal when the acting ui_id is not the user of the request's session.
inline constexpr char kNotYourSession[] = "-2";
inline constexpr char kInternalError[] = "-1";

// Fields of a form body or of a multipart body, looked up alike.
class Form
{
public:
    explicit Form(const httplib::Request &request) : m_request(request) {}

    std::string text(const std::string &name) const;   // trimmed
    std::string raw(const std::string &name) const;    // as sent
    bool has(const std::string &name) const;
    std::optional<std::int64_t> id(const std::string &name) const;
    // A file part with content, or nothing.
    const httplib::MultipartFormData *file(const std::string &name) const;

private:
    const httplib::Request &m_request;
};

JObj okEnvelope(const Json &data);
JObj failEnvelope(const std::string &code, const Json &data = Json::str(""));
void answer(httplib::Response &res, const JObj &envelope);

using Handler = std::function<void(Service &, const httplib::Request &, httplib::Response &)>;

// Registers a POST route; every call runs under the store's mutex and turns any exception
// into the internal-error answer.
void post(httplib::Server &server, Service &service, const std::string &path, Handler handler);

// The session's user, if the request carries a valid session cookie.
std::optional<std::int64_t> sessionOf(Service &service, const httplib::Request &request);
bool actsAs(Service &service, const httplib::Request &request, std::int64_t uiId);

enum class Upload { None, Stored, TooLarge, NotThatKind };
// Checks an uploaded part by size and signature and stores it; name receives the stored name.
Upload storeUpload(Service &service, const httplib::MultipartFormData *part, MediaKind kind, std::string &name);

void addUserRoutes(httplib::Server &server, Service &service);
void addPrivateMessageRoutes(httplib::Server &server, Service &service);
void addChannelRoutes(httplib::Server &server, Service &service);
void addMessageRoutes(httplib::Server &server, Service &service);
void addFileRoutes(httplib::Server &server, Service &service);

} // namespace velmor::dev
