#pragma once
// Refusals decided from the request line and headers alone, before any body is read: the
// HTTP library would otherwise read a chunked body whole, unpack a compressed one without
// bound, and answer any number of overlapping ranges.

#include <httplib.h>

#include <cstddef>

namespace velmor::dev {

// A request line and its headers together are at most this long.
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// At most this many ranges in one request, and none overlapping.
inline constexpr std::size_t kMaxRanges = 8;
// Bodies that are not multipart (form fields only) are at most this long.
inline constexpr std::size_t kMaxFormBodyBytes = 64 * 1024;

// Refuses, before routing: methods other than GET, HEAD and POST (405); any
// Transfer-Encoding (501); any Content-Encoding (415); a POST without Content-Length
// (411); an unreadable or repeated Content-Length (400); a body over its limit (413);
// more than kMaxRanges ranges, overlapping ones, or a suffix range among others (416).
// A refused request's connection is closed.
void installRequestLimits(httplib::Server &server, std::size_t maxBodyBytes);

// The library's server, except that it reads each request's head through a stream that
// fails once the head passes kMaxHeadBytes: the library keeps reading a line until its end,
// so one endless header line would otherwise take all memory before any handler runs.
class HeadLimitedServer : public httplib::Server
{
private:
    bool process_and_close_socket(socket_t sock) override;
    bool waitForRequest(socket_t sock) const;
};

} // namespace velmor::dev
