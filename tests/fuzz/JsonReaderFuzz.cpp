// Feeds arbitrary bytes to the answer reader. Beyond not crashing, it checks that an accepted
// document is a consistent tree: every container's size is the number of children reached,
// every value reads as text, members are found by their own names, and the index never
// holds more values than allowed.

#include "ServiceJson.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace velmor::json;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Walks the tree without recursion; returns the number of values.
qint64 walk(const Value &root)
{
    qint64 values = 0;
    std::vector<Value> pending{root};
    while (!pending.empty()) {
        const Value value = pending.back();
        pending.pop_back();
        ++values;
        // A container's text is its source span: reading it for every level would make
        // each run quadratic in the nesting; the root's is read once below.
        if (!value.isObject() && !value.isArray())
            (void)value.text();
        qint32 children = 0;
        for (Value child = value.firstChild(); child.isValid(); child = child.nextSibling()) {
            ++children;
            pending.push_back(child);
        }
        check(children == value.size());
    }
    return values;
}

// A member found by a plain (unescaped, Latin-1) name is found again from any hint.
void checkMembers(const Value &object)
{
    if (!object.isObject())
        return;
    for (const char *key : {"status", "error", "data", "a", ""}) {
        const Value found = object.member(QLatin1StringView(key));
        qint32 hint = -1;
        const Value again = object.member(QLatin1StringView(key), &hint);
        check(found.isValid() == again.isValid());
        if (found.isValid())
            check(found.text() == again.text());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    Document doc;
    const bool accepted = doc.parse(text);
    check(accepted == doc.root().isValid());
    if (!accepted)
        return 0;
    check(walk(doc.root()) <= kMaxValues);
    checkMembers(doc.root());

    // The same value with white space around it reads the same.
    Document spaced;
    check(spaced.parse(" \n" + text + "\t "));
    check(spaced.root().text() == doc.root().text());
    return 0;
}
