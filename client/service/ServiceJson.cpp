/*
 * Parses JSON into a flat index of nodes over the kept source text and answers lookups through it.
 * Document::parse keeps the text in m_text, then a Parser walks it once by recursive descent and
 * appends one Node per value in document order. A container therefore precedes its children, and
 * the root is node 0. Containers link their children through first and next and count them, while
 * strings record a span without quotes and a flag for escapes. Value reads go back to that span on
 * demand and unescape strings and keys only when the flag is set.
 */
#include "ServiceJson.h"

#include <algorithm>
#include <cstring>

namespace velmor::json {
namespace {

// Deeper nesting than any answer has; guards the recursion against hostile input.
constexpr int kMaxDepth = 200;

// Only the four JSON white-space bytes are skipped; anything else, including a byte-order mark,
// ends the skip.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes one code point as 1 to 4 bytes; for example 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 =
// 0xA9.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// Reads four hex digits at p; -1 when they are not.
int readHex4(const char *p, const char *end)
{
    // The length test comes first, so a short tail returns -1 without reading past `end`.
    if (end - p < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        // "00e9" gives 0, 0, 14, then 14*16+9 = 233.
        value = value * 16 + digit;
    }
    return value;
}

// Resolves the escapes of a string that the parser has already checked.
QString unescape(const char *p, const char *end)
{
    QByteArray out;
    out.reserve(end - p);
    while (p < end) {
        if (*p != '\\') {
            out.append(*p++);
            continue;
        }
        const char c = p[1];
        p += 2;
        switch (c) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': {
            char32_t code = char32_t(readHex4(p, end));
            p += 4;
            if (code >= 0xD800 && code < 0xDC00 && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const int low = readHex4(p + 2, end);
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + char32_t(low - 0xDC00);
                    p += 6;
                }
            }
            // A high surrogate with no low one after it, or a lone low one, becomes U+FFFD, so the
            // output stays valid UTF-8.
            if (code >= 0xD800 && code < 0xE000)
                code = 0xFFFD;  // a lone surrogate
            appendUtf8(out, code);
            break;
        }
        default: out.append(c); break;  // '"', '\\', '/'
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

class Document::Parser
{
public:
    Parser(const QByteArray &text, std::vector<Node> &nodes)
        : m_base(text.constData()), m_p(m_base), m_end(m_base + text.size()), m_nodes(nodes)
    {
    }

    // The text must be exactly one value: trailing non-space text such as "{} x" fails.
    bool parseDocument()
    {
        skipSpace();
        if (!parseValue(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    qsizetype offset(const char *p) const { return p - m_base; }

    // -1 once the document has more values than the index may hold.
    qint32 addNode(Kind kind, const char *begin)
    {
        // Once the index holds kMaxValues nodes, every further value fails, and with it the whole
        // parse.
        if (m_nodes.size() >= size_t(kMaxValues))
            return -1;
        Node node;
        node.kind = kind;
        // A provisional start; parseString replaces it with the span inside the quotes.
        node.begin = offset(begin);
        m_nodes.push_back(node);
        return qint32(m_nodes.size() - 1);
    }

    // Scans a string whose opening quote is at m_p; leaves m_p after the closing quote.
    bool scanString(qsizetype &begin, qsizetype &end, bool &escaped)
    {
        // Steps over the opening quote, so `begin` is the first content byte and `end` will be the
        // closing quote.
        ++m_p;
        begin = offset(m_p);
        escaped = false;
        while (m_p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                end = offset(m_p);
                ++m_p;
                return true;
            }
            // Raw control bytes are not allowed inside a JSON string; they must come escaped.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                escaped = true;
                // A backslash as the last byte fails rather than reading past the end.
                if (m_end - m_p < 2)
                    return false;
                const char e = m_p[1];
                if (e == 'u') {
                    if (readHex4(m_p + 2, m_end) < 0)
                        return false;
                    // A backslash, u and four hex digits make six bytes.
                    m_p += 6;
                    continue;
                }
                // strchr also finds the terminating NUL, so a NUL byte after the backslash must be
                // refused by its own test.
                if (!std::strchr("\"\\/bfnrt", e) || e == '\0')
                    return false;
                m_p += 2;
                continue;
            }
            ++m_p;
        }
        return false;
    }

    bool scanDigits()
    {
        const char *start = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > start;
    }

    bool parseNumber()
    {
        const qint32 index = addNode(Kind::Number, m_p);
        if (index < 0)
            return false;
        // parseValue has already checked m_p < m_end. After a minus a digit must follow, so "-"
        // alone fails. A leading 0 is taken alone, so in "012" the 0 is the number and the 1 then
        // fails at the caller.
        if (*m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (!scanDigits())
            return false;
        // A fraction needs at least one digit, so "1." fails; an exponent likewise needs digits
        // after its optional sign.
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!scanDigits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!scanDigits())
                return false;
        }
        m_nodes[index].end = offset(m_p);
        return true;
    }

    bool parseLiteral(const char *word, Kind kind)
    {
        const size_t length = std::strlen(word);
        // The whole word must match; "tru" at the end fails. "trueX" matches here, and the
        // following X then fails in the caller.
        if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return false;
        const qint32 index = addNode(kind, m_p);
        if (index < 0)
            return false;
        m_p += length;
        m_nodes[index].end = offset(m_p);
        return true;
    }

    bool parseString()
    {
        const qint32 index = addNode(Kind::String, m_p);
        qsizetype begin = 0, end = 0;
        if (index < 0)
            return false;
        bool escaped = false;
        // On success the node's span is the content without quotes, which text() and unescape rely
        // on.
        if (!scanString(begin, end, escaped))
            return false;
        Node &node = m_nodes[index];
        node.begin = begin;
        node.end = end;
        node.escaped = escaped;
        return true;
    }

    // Links `child` after `last` (or as the first child) of `parent`.
    void link(qint32 parent, qint32 &last, qint32 child)
    {
        // Each new child is added at the tail in one step: [1,2,3] sets first to the node of 1,
        // chains 1 to 2 to 3, and leaves count at 3.
        if (last < 0)
            m_nodes[parent].first = child;
        else
            m_nodes[last].next = child;
        last = child;
        ++m_nodes[parent].count;
    }

    bool parseContainer(Kind kind, int depth)
    {
        // The root container is at depth 0, so at most 200 nested containers pass and the 201st
        // fails.
        if (depth >= kMaxDepth)
            return false;
        const char close = kind == Kind::Object ? '}' : ']';
        const qint32 index = addNode(kind, m_p);
        if (index < 0)
            return false;
        ++m_p;
        skipSpace();
        qint32 last = -1;
        // An empty container ends here with first -1 and count 0, so firstChild() of "{}" is
        // invalid.
        if (m_p < m_end && *m_p == close) {
            ++m_p;
            m_nodes[index].end = offset(m_p);
            return true;
        }
        while (m_p < m_end) {
            qsizetype keyBegin = 0, keyEnd = 0;
            bool keyEscaped = false;
            // A member name gets no node of its own; its span is stored on the value's node once
            // the value is parsed.
            if (kind == Kind::Object) {
                if (*m_p != '"' || !scanString(keyBegin, keyEnd, keyEscaped))
                    return false;
                skipSpace();
                if (m_p >= m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipSpace();
            }
            // The child's node is the next slot, because each branch of parseValue that succeeds
            // adds its own node before any nested one.
            const qint32 child = qint32(m_nodes.size());
            if (!parseValue(depth + 1))
                return false;
            // The reference is taken only after parseValue, because push_back during the child's
            // parse may have moved the vector.
            Node &childNode = m_nodes[child];
            childNode.keyBegin = keyBegin;
            childNode.keyEnd = keyEnd;
            childNode.keyEscaped = keyEscaped;
            link(index, last, child);
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == close) {
                ++m_p;
                m_nodes[index].end = offset(m_p);
                return true;
            }
            // After a comma the loop needs another value, so "[1,]" and "{"a":1,}" both fail.
            if (*m_p != ',')
                return false;
            ++m_p;
            skipSpace();
        }
        // The text ended inside the container.
        return false;
    }

    bool parseValue(int depth)
    {
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{': return parseContainer(Kind::Object, depth);
        case '[': return parseContainer(Kind::Array, depth);
        case '"': return parseString();
        case 't': return parseLiteral("true", Kind::True);
        case 'f': return parseLiteral("false", Kind::False);
        case 'n': return parseLiteral("null", Kind::Null);
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return parseNumber();
            return false;
        }
    }

    const char *m_base;
    const char *m_p;
    const char *m_end;
    std::vector<Node> &m_nodes;
};

bool Document::parse(const QByteArray &utf8)
{
    // The Parser points into m_text rather than into the argument, so the node offsets stay
    // readable for as long as the document lives.
    m_text = utf8;
    m_nodes.clear();
    // About one node per 12 bytes, capped at the limit, plus 4: a 1200-byte body reserves 104. A
    // larger document grows the vector as usual.
    m_nodes.reserve(size_t(std::min<qsizetype>(utf8.size() / 12, kMaxValues)) + 4);
    Parser parser(m_text, m_nodes);
    if (!parser.parseDocument()) {
        // A failed parse leaves no nodes, so root() is invalid.
        m_nodes.clear();
        return false;
    }
    return true;
}

Kind Value::kind() const
{
    // No validity test is made here; isObject and isArray test isValid before they call it.
    return m_doc->m_nodes[size_t(m_index)].kind;
}

qint32 Value::size() const
{
    if (!isValid())
        return 0;
    const Node &node = m_doc->m_nodes[size_t(m_index)];
    return node.kind == Kind::Object || node.kind == Kind::Array ? node.count : 0;
}

bool Value::keyEquals(const Node &node, QLatin1StringView key) const
{
    const char *text = m_doc->m_text.constData();
    if (node.keyEscaped)
        return unescape(text + node.keyBegin, text + node.keyEnd) == key;
    const qsizetype length = node.keyEnd - node.keyBegin;
    return length == key.size() && std::memcmp(text + node.keyBegin, key.data(), size_t(length)) == 0;
}

Value Value::member(QLatin1StringView key, qint32 *hint) const
{
    if (!isObject())
        return {};
    const std::vector<Node> &nodes = m_doc->m_nodes;
    // A hint of -1, set after the last member was found, falls back to the first member.
    const qint32 start = hint && *hint >= 0 ? *hint : nodes[size_t(m_index)].first;
    // From the hint to the end, then from the start up to the hint.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass runs from the start to the end of the list, the second from the first
        // member up to the start. With members a, b, c and the hint at c, looking up a checks c,
        // then finds a and moves the hint to b.
        const qint32 from = pass == 0 ? start : nodes[size_t(m_index)].first;
        const qint32 stop = pass == 0 ? -1 : start;
        for (qint32 i = from; i >= 0 && i != stop; i = nodes[size_t(i)].next) {
            if (keyEquals(nodes[size_t(i)], key)) {
                // The hint is moved to the member after the one found; it becomes -1 when the last
                // member was found.
                if (hint)
                    *hint = nodes[size_t(i)].next;
                return Value(m_doc, i);
            }
        }
        // When the search began at the first member, the first pass has already seen every member.
        if (start == nodes[size_t(m_index)].first)
            break;
    }
    return {};
}

Value Value::firstChild() const
{
    if (!isValid())
        return {};
    const qint32 first = m_doc->m_nodes[size_t(m_index)].first;
    // Values that are not containers keep first at -1, so they have no child.
    return first < 0 ? Value() : Value(m_doc, first);
}

Value Value::nextSibling() const
{
    if (!isValid())
        return {};
    const qint32 next = m_doc->m_nodes[size_t(m_index)].next;
    return next < 0 ? Value() : Value(m_doc, next);
}

QString Value::text() const
{
    if (!isValid())
        return {};
    const Node &node = m_doc->m_nodes[size_t(m_index)];
    const char *text = m_doc->m_text.constData();
    switch (node.kind) {
    case Kind::Null:
        // Null reads as empty, the same as an absent member.
        return {};
    case Kind::String:
        if (node.escaped)
            return unescape(text + node.begin, text + node.end);
        return QString::fromUtf8(text + node.begin, node.end - node.begin);
    case Kind::Number:
    case Kind::False:
    case Kind::True:
        // A number is returned as the digits sent: 1700000000000 is never turned into a double.
        return QString::fromLatin1(text + node.begin, node.end - node.begin);
    case Kind::Object:
    case Kind::Array:
        // A container is returned as its raw source text, brackets and white space included.
        return QString::fromUtf8(text + node.begin, node.end - node.begin);
    }
    return {};
}

} // namespace velmor::json
