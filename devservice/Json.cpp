/*
 * Serialises strings and integers, and appends members or elements to the comma-separated bodies
 * kept by JObj and JArr. Nothing is parsed or checked, so text given to Json::raw is inserted
 * exactly as given.
 */
#include "Json.h"

#include <cstdio>

namespace velmor::dev {

std::string escapeJson(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}

Json Json::str(std::string_view s)
{
    return Json{"\"" + escapeJson(s) + "\""};
}

Json Json::num(std::int64_t n)
{
    return Json{std::to_string(n)};
}

JObj &JObj::add(std::string_view key, const Json &value)
{
    // A comma goes only between members, never before the first.
    if (!m_body.empty())
        m_body += ',';
    m_body += '"';
    m_body += escapeJson(key);
    m_body += "\":";
    m_body += value.text;
    return *this;
}

JArr &JArr::add(const Json &value)
{
    if (!m_body.empty())
        m_body += ',';
    m_body += value.text;
    // Kept for size(), since counting commas in m_body would be wrong for strings that contain
    // commas.
    ++m_count;
    return *this;
}

} // namespace velmor::dev
