// The token markup the service builds for message texts.

#include "Markup.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

using namespace velmor::dev;

namespace {

// Fake name lookups: known nicknames and channel names map to fixed ids, and unknown names give
// nullopt. The user lookup comes first, then the channel lookup.
MarkupLookups fakeLookups()
{
    // "小红" is a prefix of "小红帽", which the longest-nickname case needs.
    static const std::map<std::string, std::int64_t> users = {{"小红", 3}, {"小红帽", 9}, {"bob_1", 7}};
    static const std::map<std::string, std::int64_t> channels = {{"音乐之声", 1}, {"读书会", 5}};
    const auto find = [](const std::map<std::string, std::int64_t> &m, const std::string &k) -> std::optional<std::int64_t> {
        const auto it = m.find(k);
        return it == m.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    };
    return {[=](const std::string &n) { return find(users, n); }, [=](const std::string &n) { return find(channels, n); }};
}

struct Case
{
    const char *label;
    const char *text;
    std::vector<Token> expected;
    // Failing parameters are printed by their label.
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.label; }
};

class TokenTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(TokenTest, FindsTheTokensTheViewDraws)
{
    const auto tokens = findTokens(GetParam().text, fakeLookups());
    // ASSERT stops here on a size mismatch, so the loop below never indexes past either list.
    ASSERT_EQ(tokens.size(), GetParam().expected.size()) << GetParam().text;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, GetParam().expected[i].kind) << i;
        EXPECT_EQ(tokens[i].text, GetParam().expected[i].text) << i;
        EXPECT_EQ(tokens[i].id, GetParam().expected[i].id) << i;
    }
}

// The cases also cover names the lookups do not know ("@nobody", "#不存在#"), a bare scheme and
// "[哈哈]": none of them gives a token. A URL token's id is empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenTest,
    ::testing::Values(
        Case{"mention", "你好@小红，明天见", {{TokenKind::Mention, "@小红", "3"}}},
        // The longest existing nickname wins; text glued to it after that is plain.
        Case{"longest nickname", "@小红帽你好", {{TokenKind::Mention, "@小红帽", "9"}}},
        Case{"ascii nickname", "@bob_1: hi @nobody", {{TokenKind::Mention, "@bob_1", "7"}}},
        Case{"existing topics", "#音乐之声# 好听 #不存在# #读书会#",
             {{TokenKind::Channel, "#音乐之声#", "1"}, {TokenKind::Channel, "#读书会#", "5"}}},
        Case{"url then emoticon", "看 https://velmor.example/a?b=1&c=2[开心]",
             {{TokenKind::Url, "https://velmor.example/a?b=1&c=2", ""}, {TokenKind::Emoticon, "[开心]", "1"}}},
        Case{"bare scheme", "http:// 不是链接", {}},
        Case{"emoticon codes", "[汽车][圣诞老人][NO][哈哈]",
             {{TokenKind::Emoticon, "[汽车]", "60"}, {TokenKind::Emoticon, "[圣诞老人]", "58"}, {TokenKind::Emoticon, "[NO]", "34"}}},
        // The view marks every occurrence of a token's text, so each text is listed once.
        Case{"each text once", "[开心]@小红[开心] @小红", {{TokenKind::Emoticon, "[开心]", "1"}, {TokenKind::Mention, "@小红", "3"}}}));

// Every nickname "u0".."u99" exists; the lookups are counted.
struct CountingLookups
{
    // One counter serves both lookups, since the same lambda is passed for users and channels.
    std::size_t made = 0;
    MarkupLookups lookups()
    {
        const auto find = [this](const std::string &name) -> std::optional<std::int64_t> {
            ++made;
            // Only "u" followed by one or two characters passes; "u7" gives 107, while "u" alone
            // and "u100" give nullopt.
            if (name.size() < 2 || name[0] != 'u' || name.size() > 3)
                return std::nullopt;
            return std::stoll(name.substr(1)) + 100;
        };
        return {find, find};
    }
};

TEST(MarkupBounds, AtMostTenUsersAreMentioned)
{
    CountingLookups counting;
    std::string text;
    // Thirty mentions "@u0 " to "@u29 ", all known names.
    for (int i = 0; i < 30; ++i)
        text += "@u" + std::to_string(i) + " ";
    const auto tokens = findTokens(text, counting.lookups());
    ASSERT_EQ(tokens.size(), kMaxMentions);
    // The tokens kept are the first ones in text order: u0 through u9.
    EXPECT_EQ(tokens.back().text, "@u9");
}

TEST(MarkupBounds, NameLookupsPerTextAreBounded)
{
    CountingLookups counting;
    // Each "@" followed by twenty nickname characters asks for up to twenty names, each "#x#" for one.
    std::string text;
    // Without a bound, this text would ask for up to 200 × 21 = 4200 names. None of them exists,
    // so no lookup ends early.
    for (int i = 0; i < 200; ++i)
        text += "@abcdefghijklmnopqrst #x# ";
    findTokens(text, counting.lookups());
    // Exactly equal: the lookups stop right at the cap, not short of it.
    EXPECT_EQ(counting.made, kMaxNameLookups);
}

TEST(MarkupRender, EscapesTextAndIdsAsXml)
{
    const std::string xml = renderMarkup({{TokenKind::Url, "http://a.b/?x=1&y=<2>", ""}, {TokenKind::Mention, "@小红", "3"}});
    // The ampersand and angle brackets in the URL are escaped. The URL's empty id still gives an
    // empty id element.
    EXPECT_NE(xml.find("<text>http://a.b/?x=1&amp;y=&lt;2&gt;</text><type>3</type><parms><id></id></parms>"),
              std::string::npos) << xml;
    EXPECT_NE(xml.find("<text>@小红</text><type>1</type><parms><id>3</id></parms>"), std::string::npos) << xml;
}

TEST(MarkupRender, EmptyTokenListIsAnEmptyRoot)
{
    const std::string xml = renderMarkup({});
    // Even with no tokens, the root element is written.
    EXPECT_NE(xml.find("<blags></blags>"), std::string::npos);
}

TEST(LeadingChannel, OnlyATopicMarkAtTheStartNamesTheChannel)
{
    EXPECT_EQ(leadingChannel("#读书会# 本周共读", fakeLookups()), 5);
    // Leading spaces before the topic mark are allowed. A mark later in the text, or an unknown
    // channel at the start, gives no channel.
    EXPECT_EQ(leadingChannel("  #音乐之声# 歌单", fakeLookups()), 1);
    EXPECT_FALSE(leadingChannel("推荐 #读书会#", fakeLookups()));
    EXPECT_FALSE(leadingChannel("#不存在# 文本", fakeLookups()));
}

TEST(Emoticons, TableHasSixtyDistinctCodes)
{
    const auto &codes = emoticonCodes();
    ASSERT_EQ(codes.size(), 60u);
    EXPECT_EQ(codes.front(), "[开心]");
    // Fixed positions at the front and at index 31. The set of the codes has 60 members, so there
    // are no duplicates.
    EXPECT_EQ(codes[31], "[囧]");
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 60u);
}

} // namespace
