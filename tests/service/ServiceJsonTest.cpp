// The answer reader keeps values as the server wrote them and refuses what is no JSON.

#include "ServiceJson.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace velmor::json;
using namespace Qt::StringLiterals;

namespace {

// Parses the given text and reads one member's text. A refused parse is only recorded as a test
// failure, so the member is still read and the other cases keep running.
QString memberText(const QByteArray &json, QLatin1StringView key)
{
    Document doc;
    EXPECT_TRUE(doc.parse(json)) << json.toStdString();
    return doc.root().member(key).text();
}

struct TextCase
{
    const char *json;
    QString expected;
};

// Lets the test framework print a failing case as its raw JSON instead of as bytes.
void PrintTo(const TextCase &c, std::ostream *out) { *out << c.json; }

class ValueTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ValueTextTest, ReadsAsText)
{
    EXPECT_EQ(memberText(GetParam().json, "v"_L1), GetParam().expected);
}

// The expected texts show what text() does. Numbers come back as written, even past 64 bits or in
// exponent form. Escapes are decoded, and a lone high surrogate becomes U+FFFD. A JSON string "0"
// reads the same as a number would. Null gives a null QString. A nested value gives its source
// text with its own spacing.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextTest,
    ::testing::Values(TextCase{R"({"v":1700000000123})", u"1700000000123"_s},
                      TextCase{R"({"v":9223372036854775807123})", u"9223372036854775807123"_s},
                      TextCase{R"({"v":-0.5e+3})", u"-0.5e+3"_s},
                      TextCase{R"({"v":"0"})", u"0"_s},
                      TextCase{R"({"v":"中文"})", u"中文"_s},
                      TextCase{R"({"v":"\u4e2d\"\\\/\n"})", u"中\"\\/\n"_s},
                      TextCase{R"({"v":"\ud83d\ude00"})", u"😀"_s},
                      TextCase{R"({"v":"\ud83d"})", u"\ufffd"_s},
                      TextCase{R"({"v":true})", u"true"_s},
                      TextCase{R"({"v":null})", QString()},
                      TextCase{R"({"v":{"a": [1, 2]}})", u"{\"a\": [1, 2]}"_s}));

TEST(ServiceJsonTest, RefusesWhatIsNoJson)
{
    // Each input breaks JSON differently: empty, markup, unclosed object, leading zero, trailing
    // text, single quotes, a bad literal, a trailing comma, and a raw control character inside a
    // string.
    for (const char *text : {"", "<html><body>502</body></html>", "{\"a\":1", "{\"a\":01}", "{\"a\":1} x",
                             "{\"a\":\"unterminated}", "{'a':1}", "{\"a\":tru}", "[1,]", "{\"a\":\"\x01\"}"}) {
        Document doc;
        EXPECT_FALSE(doc.parse(QByteArray(text))) << text;
        EXPECT_FALSE(doc.root().isValid());
    }
}

TEST(ServiceJsonTest, DeepNestingIsRefusedNotACrash)
{
    Document doc;
    // A hundred thousand open brackets must come back as a refusal rather than bring the process
    // down.
    EXPECT_FALSE(doc.parse(QByteArray(100000, '[')));
}

TEST(ServiceJsonTest, MembersFoundInAnyOrderWithTheHint)
{
    Document doc;
    ASSERT_TRUE(doc.parse(R"({"a":1,"b":2,"c":3,"k\u0065y":4})"));
    const Value root = doc.root();
    // One hint is shared across all lookups. Asking out of order must still find each member, and
    // the escaped key is matched by its decoded name "key".
    qint32 hint = -1;
    EXPECT_EQ(root.member("b"_L1, &hint).text(), u"2"_s);
    EXPECT_EQ(root.member("c"_L1, &hint).text(), u"3"_s);
    EXPECT_EQ(root.member("a"_L1, &hint).text(), u"1"_s);
    EXPECT_EQ(root.member("key"_L1, &hint).text(), u"4"_s);
    EXPECT_FALSE(root.member("d"_L1, &hint).isValid());
    EXPECT_EQ(root.size(), 4);
}

TEST(ServiceJsonTest, ArraysKeepOrder)
{
    Document doc;
    ASSERT_TRUE(doc.parse(R"([ {"x":"1"}, {"x":"2"}, [] ])"));
    QStringList seen;
    for (Value v = doc.root().firstChild(); v.isValid(); v = v.nextSibling())
        seen << (v.isObject() ? v.member("x"_L1).text() : u"list"_s);
    EXPECT_EQ(seen, QStringList({u"1"_s, u"2"_s, u"list"_s}));
}

} // namespace
