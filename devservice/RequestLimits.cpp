#include "RequestLimits.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

namespace velmor::dev {
namespace {

struct Refusal
{
    int status;
    const char *text;
};

std::optional<std::size_t> contentLength(const httplib::Request &req)
{
    const std::string text = req.get_header_value("Content-Length");
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::size_t bodyLimit(const httplib::Request &req, std::size_t maxBodyBytes)
{
    const bool multipart = req.get_header_value("Content-Type").rfind("multipart/form-data", 0) == 0;
    return multipart ? maxBodyBytes : std::min(maxBodyBytes, kMaxFormBodyBytes);
}

// Where a suffix range ("-500") starts depends on the size of what is served, so it is
// taken only alone; the others must not overlap once sorted.
bool rangesAcceptable(const httplib::Ranges &ranges)
{
    if (ranges.size() <= 1)
        return true;
    if (ranges.size() > kMaxRanges)
        return false;
    std::vector<std::pair<ssize_t, ssize_t>> spans;
    for (const auto &[first, last] : ranges) {
        if (first < 0)
            return false;
        spans.emplace_back(first, last < 0 ? std::numeric_limits<ssize_t>::max() : last);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first <= spans[i - 1].second)
            return false;
    return true;
}

std::optional<Refusal> refusalOf(const httplib::Request &req, std::size_t maxBodyBytes)
{
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST")
        return Refusal{405, "method not allowed\n"};
    if (req.has_header("Transfer-Encoding"))
        return Refusal{501, "transfer encodings are not accepted, send Content-Length\n"};
    if (req.has_header("Content-Encoding"))
        return Refusal{415, "content encodings are not accepted\n"};
    if (!rangesAcceptable(req.ranges))
        return Refusal{416, "too many or overlapping ranges\n"};
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    if (lengths == 0)
        return req.method == "POST" ? std::optional(Refusal{411, "Content-Length required\n"}) : std::nullopt;
    const auto length = contentLength(req);
    if (lengths > 1 || !length)
        return Refusal{400, "bad Content-Length\n"};
    if (*length > bodyLimit(req, maxBodyBytes))
        return Refusal{413, "body too large\n"};
    return std::nullopt;
}

} // namespace

void installRequestLimits(httplib::Server &server, std::size_t maxBodyBytes)
{
    server.set_pre_routing_handler([maxBodyBytes](const httplib::Request &req, httplib::Response &res) {
        const auto refusal = refusalOf(req, maxBodyBytes);
        if (!refusal)
            return httplib::Server::HandlerResponse::Unhandled;
        // The library cuts every answer to the ranges asked for, refusals too: a refusal of
        // 2,700 ranges would come out as 2,700 parts. The request object is the library's
        // own mutable one, handed over as const.
        const_cast<httplib::Request &>(req).ranges.clear();
        res.status = refusal->status;
        // The body was not read, so the connection cannot carry another request.
        res.set_header("Connection", "close");
        res.set_content(refusal->text, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}

} // namespace velmor::dev
