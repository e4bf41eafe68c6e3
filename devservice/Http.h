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
// Refusal of a field that is too long or malformed (an e-mail that is none, for instance).
inline constexpr char kBadInput[] = "-3";

// Every text field of a call (a message too) is at most this long, in bytes of UTF-8.
inline constexpr std::size_t kMaxFieldBytes = 4096;
inline constexpr std::size_t kMaxNicknameBytes = 60;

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

// The rows of one page of a list: the size asked for, bounded, and where the page starts.
struct Page
{
    std::int64_t size = 0;
    std::int64_t offset = 0;
};
// "size" (default `defaultSize`, at most `maxSize`) and "page" (counted from 1) of a form.
Page pageOf(const Form &form, std::int64_t defaultSize, std::int64_t maxSize);

using Handler = std::function<void(Service &, const httplib::Request &, httplib::Response &)>;

// Registers a POST route; every call runs under the store's mutex in one transaction.
// Calls with an over-long field are refused with kBadInput before that; any exception
// becomes the internal-error answer.
void post(httplib::Server &server, Service &service, const std::string &path, Handler handler);
// The same for a handler that takes the store's mutex itself (inTransaction) around its
// store work only, so that password hashing does not hold up every other call.
void postHashing(httplib::Server &server, Service &service, const std::string &path, Handler handler);

// The session's user, if the request carries a valid session cookie.
std::optional<std::int64_t> sessionOf(Service &service, const httplib::Request &request);
bool actsAs(Service &service, const httplib::Request &request, std::int64_t uiId);
// Ends the other sessions of the request's user, keeping the request's own.
void endOtherSessions(Service &service, const httplib::Request &request, std::int64_t uiId);

enum class Upload { None, Stored, TooLarge, NotThatKind };
// Checks an uploaded part by size and signature and stores it; name receives the stored name.
Upload storeUpload(Service &service, const httplib::MultipartFormData *part, MediaKind kind, std::string &name);

void addUserRoutes(httplib::Server &server, Service &service);
void addPrivateMessageRoutes(httplib::Server &server, Service &service);
void addChannelRoutes(httplib::Server &server, Service &service);
void addMessageRoutes(httplib::Server &server, Service &service);
void addFileRoutes(httplib::Server &server, Service &service);

} // namespace velmor::dev
