// Files served by GET: uploaded pictures and voice pieces on the picture host, level
// badges. The update folder is served by UpdatePublisher.cpp.

#include "Http.h"
#include "Media.h"
#include "Service.h"

#include <cstring>

namespace velmor::dev {
namespace {

// Matches by suffix, case-sensitively. The name must be longer than the extension, so a bare
// ".png" falls through to application/octet-stream.
std::string contentTypeOf(const std::string &name)
{
    static const std::pair<const char *, const char *> types[] = {
        {".png", "image/png"},  {".jpg", "image/jpeg"}, {".gif", "image/gif"},  {".bmp", "image/bmp"},
        {".mp3", "audio/mpeg"}, {".wav", "audio/wav"},  {".amr", "audio/amr"}, {".xml", "text/xml; charset=utf-8"},
        {".zip", "application/zip"}};
    for (const auto &[ext, type] : types) {
        if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
            return type;
    }
    return "application/octet-stream";
}

// The Host header without its port. A bracketed IPv6 literal keeps its brackets: "[::1]:8080"
// gives "[::1]", and "example:80" gives "example". A missing header gives an empty name.
std::string hostName(const httplib::Request &req)
{
    std::string host = req.get_header_value("Host");
    if (!host.empty() && host[0] == '[')
        return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

void serveStored(Service &s, const httplib::Request &req, httplib::Response &res, bool redirectable)
{
    // The route pattern has already limited this capture to 32 hex digits plus one listed
    // extension.
    const std::string name = req.matches[1];
    const auto &o = s.options();
    if (redirectable && o.pictureRedirect && hostName(req) != o.imageHostAddress) {
        // The picture host sends clients that asked by name to its numeric address.
        res.set_redirect("http://" + o.imageHostAddress + ":" + std::to_string(o.port) + req.path, 302);
        return;
    }
    // A name that is not stored answers 404 with no body.
    const auto content = s.files().read(name);
    if (!content) {
        res.status = 404;
        return;
    }
    res.set_content(*content, contentTypeOf(name));
}

void serveBadge(const httplib::Request &req, httplib::Response &res)
{
    // Group 1 is the optional "t_" prefix, which selects the type badge. Group 2 has 1 to 3
    // digits, so stoi gets 0 to 999 and can't overflow.
    const bool typeBadge = req.matches[1].length() > 0;
    const int number = std::stoi(req.matches[2].str());
    res.set_header("Cache-Control", "max-age=86400");
    res.set_content(makeBadgePng(number, typeBadge), "image/png");
}

} // namespace

void addFileRoutes(httplib::Server &server, Service &service)
{
    // Only pictures may be redirected to the picture host; voice pieces are served under whatever
    // host was asked.
    server.Get(R"(/pic/([0-9a-f]{32}\.(?:png|jpg|gif|bmp)))",
               [&service](const httplib::Request &q, httplib::Response &r) { serveStored(service, q, r, true); });
    server.Get(R"(/voice/([0-9a-f]{32}\.(?:mp3|wav|amr)))",
               [&service](const httplib::Request &q, httplib::Response &r) { serveStored(service, q, r, false); });
    server.Get(R"(/userlevel/(t_)?([0-9]{1,3})\.png)", serveBadge);
}

} // namespace velmor::dev
