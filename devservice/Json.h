#pragma once
// A small JSON writer that keeps members in the order they are added: the client reads
// records member by member, so the order on the wire is part of the contract.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::dev {

// One serialised JSON value.
struct Json
{
    std::string text;

    static Json str(std::string_view s);
    static Json num(std::int64_t n);
    static Json raw(std::string serialised) { return Json{std::move(serialised)}; }
    static Json emptyObject() { return Json{"{}"}; }
    static Json emptyArray() { return Json{"[]"}; }
};

class JObj
{
public:
    JObj &add(std::string_view key, const Json &value);
    JObj &str(std::string_view key, std::string_view value) { return add(key, Json::str(value)); }
    JObj &num(std::string_view key, std::int64_t value) { return add(key, Json::num(value)); }
    JObj &obj(std::string_view key, const JObj &value) { return add(key, value.json()); }
    Json json() const { return Json{"{" + m_body + "}"}; }
    bool empty() const { return m_body.empty(); }

private:
    std::string m_body;
};

class JArr
{
public:
    JArr &add(const Json &value);
    JArr &add(const JObj &value) { return add(value.json()); }
    Json json() const { return Json{"[" + m_body + "]"}; }
    std::size_t size() const { return m_count; }

private:
    std::string m_body;
    std::size_t m_count = 0;
};

std::string escapeJson(std::string_view s);

} // namespace velmor::dev
