#pragma once
// The JSON reader of service answers. It keeps every value's source text, so that a number
// is read as exactly the digits the server sent (an epoch-millisecond time or a 64-bit id
// never passes through a double), and parses without copying the body. Source offsets are
// 64-bit; a document of more than kMaxValues values is refused, which bounds the memory of
// the index (and keeps value indices far inside 32 bits).

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <vector>

namespace velmor::json {

enum class Kind : quint8 { Null, False, True, Number, String, Object, Array };

// More values than any answer holds (a page is a few hundred); the index of a document
// at this limit takes about 48 MB.
inline constexpr qint32 kMaxValues = 1 << 20;

struct Node
{
    Kind kind = Kind::Null;
    bool escaped = false;     // a string holding backslash escapes
    bool keyEscaped = false;
    qsizetype begin = 0;      // source span: a string without its quotes, others whole
    qsizetype end = 0;
    qsizetype keyBegin = 0;   // the member name's span, inside an object
    qsizetype keyEnd = 0;
    qint32 first = -1;        // first member or element (an index below kMaxValues)
    qint32 next = -1;         // next sibling
    qint32 count = 0;         // members or elements
};

class Document;

// A view of one value of a parsed document; an invalid view stands for "absent".
class Value
{
public:
    Value() = default;
    Value(const Document *doc, qint32 index) : m_doc(doc), m_index(index) {}

    bool isValid() const { return m_doc && m_index >= 0; }
    Kind kind() const;
    bool isObject() const { return isValid() && kind() == Kind::Object; }
    bool isArray() const { return isValid() && kind() == Kind::Array; }
    // Members of an object or elements of an array; 0 for anything else.
    qint32 size() const;

    // The member of that name, searched from `hint` onwards first (members usually come in
    // the order they are read); invalid when this is no object or has no such member.
    Value member(QLatin1StringView key, qint32 *hint = nullptr) const;
    Value firstChild() const;
    Value nextSibling() const;

    // Strings decoded, numbers and true/false as written, null as empty, an object or
    // array as its JSON text.
    QString text() const;

private:
    bool keyEquals(const Node &node, QLatin1StringView key) const;

    const Document *m_doc = nullptr;
    qint32 m_index = -1;
};

class Document
{
public:
    // True when the text is one JSON value with nothing but white space around it and at
    // most kMaxValues values. The document keeps a (shared) copy of the text.
    bool parse(const QByteArray &utf8);
    Value root() const { return m_nodes.empty() ? Value() : Value(this, 0); }

private:
    friend class Value;
    class Parser;

    QByteArray m_text;
    std::vector<Node> m_nodes;
};

} // namespace velmor::json
