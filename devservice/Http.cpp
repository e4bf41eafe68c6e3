/*
 * Implements form field access, the JSON answer envelopes, paging, POST route registration and the
 * session and upload helpers used by the route families. Every POST goes through addPost, which
 * turns the path into a regex, refuses over-long fields and turns an exception into the
 * internal-error envelope. post also wraps the handler in inTransaction, while postHashing leaves
 * the locking to the handler. Sessions are found by offering each Cookie header in turn.
 */
#include "Http.h"

#include "Service.h"

#include <algorithm>
#include <cstdio>

namespace velmor::dev {

std::string Form::raw(const std::string &name) const
{
    // A plain parameter wins; otherwise a multipart part without a filename counts as a text
    // field. A missing field reads as an empty string, the same as an empty one, and has() tells
    // the two apart.
    if (m_request.has_param(name))
        return m_request.get_param_value(name);
    const auto it = m_request.files.find(name);
    if (it != m_request.files.end() && it->second.filename.empty())
        return it->second.content;
    return {};
}

std::string Form::text(const std::string &name) const
{
    return trim(raw(name));
}

bool Form::has(const std::string &name) const
{
    // Counts file parts too, even empty ones, which file() would refuse.
    return m_request.has_param(name) || m_request.files.count(name) > 0;
}

std::optional<std::int64_t> Form::id(const std::string &name) const
{
    return toInt(text(name));
}

const httplib::MultipartFormData *Form::file(const std::string &name) const
{
    const auto it = m_request.files.find(name);
    // A part without a filename is a text field, and one with no content counts as not sent.
    if (it == m_request.files.end() || it->second.filename.empty() || it->second.content.empty())
        return nullptr;
    return &it->second;
}

JObj okEnvelope(const Json &data)
{
    // Success is status "0" with an empty error; failEnvelope uses status "1" with the given code.
    return JObj().str("status", "0").str("error", "").add("data", data);
}

JObj failEnvelope(const std::string &code, const Json &data)
{
    return JObj().str("status", "1").str("error", code).add("data", data);
}

void answer(httplib::Response &res, const JObj &envelope)
{
    res.set_content(envelope.json().text, "application/json; charset=utf-8");
}

Page pageOf(const Form &form, std::int64_t defaultSize, std::int64_t maxSize)
{
    // Far beyond any list, small enough that no offset overflows.
    constexpr std::int64_t kMaxPage = 1'000'000;
    // For example, size 20 and page 3 give offset 40. A page of 0 or below is clamped to 1 and so
    // gives offset 0.
    const auto size = std::clamp<std::int64_t>(form.id("size").value_or(defaultSize), 1, maxSize);
    const auto page = std::clamp<std::int64_t>(form.id("page").value_or(1), 1, kMaxPage);
    return {size, (page - 1) * size};
}

namespace {

// Only text fields are bounded here; file parts are left to the size limits in storeUpload.
bool fieldsWithinBounds(const httplib::Request &request)
{
    for (const auto &[name, value] : request.params)
        if (value.size() > kMaxFieldBytes)
            return false;
    for (const auto &[name, part] : request.files)
        if (part.filename.empty() && part.content.size() > kMaxFieldBytes)
            return false;
    return true;
}

void addPost(httplib::Server &server, const std::string &path,
             std::function<void(const httplib::Request &, httplib::Response &)> run)
{
    std::string pattern;
    // Post takes the path as a regex, so each '.' is escaped to match only itself. No other regex
    // character is escaped.
    for (const char c : path) {
        if (c == '.')
            pattern += '\\';
        pattern += c;
    }
    // run and path are copied into the handler, so they live as long as the route.
    server.Post(pattern, [run, path](const httplib::Request &req, httplib::Response &res) {
        if (!fieldsWithinBounds(req))
            return answer(res, failEnvelope(kBadInput));
        try {
            run(req, res);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s failed: %s\n", path.c_str(), e.what());
            answer(res, failEnvelope(kInternalError));
        }
    });
}

std::optional<Session> sessionOfRequest(Service &service, const httplib::Request &request)
{
    // Each Cookie header is offered whole to Service::session, and the first one that yields a
    // session wins.
    for (std::size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
        if (auto session = service.session(request.get_header_value("Cookie", i)))
            return session;
    }
    return std::nullopt;
}

} // namespace

void post(httplib::Server &server, Service &service, const std::string &path, Handler handler)
{
    // The write lock first: a handler that reads and then writes would otherwise find its
    // read snapshot outdated by an operator command and fail at once.
    addPost(server, path, [&service, handler](const httplib::Request &req, httplib::Response &res) {
        inTransaction(service, [&] { handler(service, req, res); });
    });
}

void postHashing(httplib::Server &server, Service &service, const std::string &path, Handler handler)
{
    addPost(server, path,
            [&service, handler](const httplib::Request &req, httplib::Response &res) { handler(service, req, res); });
}

std::optional<std::int64_t> sessionOf(Service &service, const httplib::Request &request)
{
    if (const auto session = sessionOfRequest(service, request))
        return session->uiId;
    return std::nullopt;
}

void endOtherSessions(Service &service, const httplib::Request &request, std::int64_t uiId)
{
    const auto own = sessionOfRequest(service, request);
    // The request's own digest is kept only when its session belongs to uiId; otherwise an empty
    // digest is passed.
    service.endSessions(uiId, own && own->uiId == uiId ? own->digest : std::string());
}

bool actsAs(Service &service, const httplib::Request &request, std::int64_t uiId)
{
    const auto user = sessionOf(service, request);
    return user && *user == uiId;
}

// name is written only on Stored. The size check runs before sniffing, so oversized content is
// refused without being inspected.
Upload storeUpload(Service &service, const httplib::MultipartFormData *part, MediaKind kind, std::string &name)
{
    if (!part)
        return Upload::None;
    const std::size_t limit = kind == MediaKind::Picture ? kMaxPictureBytes : kMaxVoiceBytes;
    if (part->content.size() > limit)
        return Upload::TooLarge;
    const auto extension = sniffExtension(part->content, kind);
    if (!extension)
        return Upload::NotThatKind;
    name = service.files().store(part->content, *extension);
    return Upload::Stored;
}

} // namespace velmor::dev
