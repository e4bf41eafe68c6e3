/*
 * Scans message text for mentions, #topic# channels, emoticon codes and http(s) URLs, resolving
 * names through caller-supplied lookups. The tokens found are rendered as the blags XML stored
 * beside a message. findTokens walks the text byte by byte, tries the matcher chosen by the
 * current byte and jumps past each match. leadingChannel reuses the topic matcher for a text that
 * opens with a topic.
 */
#include "Markup.h"

#include <cctype>
#include <cstring>
#include <set>

namespace velmor::dev {
namespace {

// Counted in decoded characters, not bytes.
constexpr std::size_t kMaxNicknameChars = 20;
// Compared with the distance from the opening '#' to the closing one, so a name may have at most
// 59 bytes.
constexpr std::size_t kMaxChannelNameBytes = 60;

// Decodes one UTF-8 sequence at text[pos]; returns its length (1 for invalid bytes).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(text[pos]);
    // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4, and
    // anything else, a stray continuation byte included, gives 1. A sequence that would run past
    // the end is taken as one byte. For example E4 B8 AD gives (4<<12)|(0x38<<6)|0x2D = U+4E2D.
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
    if (pos + len > text.size())
        len = 1;
    cp = len == 1 ? b0 : (b0 & (0x7F >> len));
    for (std::size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return len;
}

bool isNicknameChar(char32_t cp)
{
    // ASCII letters, digits and underscore, plus CJK Unified Ideographs and Extension A.
    if (cp < 0x80)
        return std::isalnum(static_cast<int>(cp)) || cp == '_';
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
}

bool isUrlChar(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c)))
        return true;
    // strchr also finds the string's terminator, hence the explicit '\0' check.
    return std::strchr("-._~:/?#@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

std::string xmlEscape(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "@" then the longest run of nickname characters that names an existing user.
std::optional<Token> mentionAt(std::string_view text, std::size_t pos, const MarkupLookups &l)
{
    // Each character end is a candidate name, tried longest first: with users "ab" and "abc",
    // "@abcd" resolves to "abc". One mention can cost up to kMaxNicknameChars lookups.
    std::vector<std::size_t> ends;
    std::size_t p = pos + 1;
    while (p < text.size() && ends.size() < kMaxNicknameChars) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(text, p, cp);
        if (!isNicknameChar(cp))
            break;
        p += len;
        ends.push_back(p);
    }
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const std::string nick(text.substr(pos + 1, *it - pos - 1));
        if (const auto id = l.userByNickname(nick))
            return Token{TokenKind::Mention, "@" + nick, std::to_string(*id)};
    }
    return std::nullopt;
}

std::optional<Token> topicAt(std::string_view text, std::size_t pos, const MarkupLookups &l)
{
    const std::size_t close = text.find('#', pos + 1);
    // The name is the bytes between this '#' and the next one. It fails when that is empty, over
    // 59 bytes or contains whitespace.
    if (close == std::string_view::npos || close == pos + 1 || close - pos > kMaxChannelNameBytes)
        return std::nullopt;
    const std::string name(text.substr(pos + 1, close - pos - 1));
    if (name.find_first_of(" \t\r\n") != std::string::npos)
        return std::nullopt;
    if (const auto id = l.channelByName(name))
        return Token{TokenKind::Channel, "#" + name + "#", std::to_string(*id)};
    return std::nullopt;
}

std::optional<Token> urlAt(std::string_view text, std::size_t pos)
{
    const std::string_view rest = text.substr(pos);
    if (rest.substr(0, 7) != "http://" && rest.substr(0, 8) != "https://")
        return std::nullopt;
    std::size_t end = pos;
    while (end < text.size() && isUrlChar(text[end]))
        ++end;
    // The prefix test has already passed, so rest[4] is 's' only for https.
    const std::size_t schemeEnd = rest[4] == 's' ? 8 : 7;
    // A bare scheme with nothing after it is not a URL.
    if (end - pos <= schemeEnd)
        return std::nullopt;
    return Token{TokenKind::Url, std::string(text.substr(pos, end - pos)), {}};
}

std::optional<Token> emoticonAt(std::string_view text, std::size_t pos)
{
    const auto &codes = emoticonCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The first code in list order that matches wins, and its id is the 1-based index in the
        // list.
        if (text.substr(pos, codes[i].size()) == codes[i])
            return Token{TokenKind::Emoticon, codes[i], std::to_string(i + 1)};
    }
    return std::nullopt;
}

} // namespace

const std::vector<std::string> &emoticonCodes()
{
    static const std::vector<std::string> codes = {
        "[开心]", "[害羞]", "[惊恐]", "[流泪]", "[难受]", "[呕吐]", "[亲亲]", "[色]", "[魔鬼]", "[苦笑]",
        "[流汗]", "[白眼]", "[闭嘴]", "[大哥]", "[大笑]", "[得意]", "[发疯]", "[恶心]", "[坏笑]", "[可爱]",
        "[感冒]", "[示爱]", "[同意]", "[小偷]", "[疑问]", "[叹气]", "[无语]", "[抓狂]", "[睡觉]", "[生气]",
        "[饥饿]", "[囧]", "[压力]", "[NO]", "[勾引]", "[强]", "[玫瑰]", "[钱]", "[爱心]", "[萌]",
        "[时钟]", "[手机]", "[太阳]", "[下雨]", "[雨伞]", "[闪电]", "[冰雹]", "[龙卷风]", "[多云]", "[灯泡]",
        "[互粉]", "[给力]", "[打针]", "[风扇]", "[泡泡]", "[威武]", "[囍]", "[圣诞老人]", "[圣诞树]", "[汽车]",
    };
    return codes;
}

std::vector<Token> findTokens(std::string_view text, const MarkupLookups &lookups)
{
    // Each lookup is a store query made while the store is held: a text full of "@" or "#"
    // gets a fixed budget of them, and names at most kMaxMentions users.
    std::size_t made = 0;
    // Every call after the kMaxNameLookups-th returns nullopt without querying. Both lookups draw
    // on the one counter, made.
    const auto budgeted = [&made](const auto &lookup) {
        return [&made, &lookup](const std::string &name) -> std::optional<std::int64_t> {
            return ++made > kMaxNameLookups ? std::nullopt : lookup(name);
        };
    };
    const MarkupLookups limited{budgeted(lookups.userByNickname), budgeted(lookups.channelByName)};
    std::vector<Token> tokens;
    std::set<std::string> seen;
    std::size_t mentions = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::optional<Token> t;
        switch (text[pos]) {
        case '@':
            // Once kMaxMentions distinct mentions are found, a later '@' stays plain text.
            if (mentions < kMaxMentions)
                t = mentionAt(text, pos, limited);
            break;
        case '#': t = topicAt(text, pos, limited); break;
        case '[': t = emoticonAt(text, pos); break;
        case 'h': t = urlAt(text, pos); break;
        default: break;
        }
        if (!t) {
            ++pos;
            continue;
        }
        // The scan jumps past the matched text, so tokens never overlap. A repeated token is still
        // skipped over but not returned again.
        pos += t->text.size();
        if (!seen.insert(t->text).second)
            continue;
        mentions += t->kind == TokenKind::Mention;
        tokens.push_back(std::move(*t));
    }
    return tokens;
}

std::string renderMarkup(const std::vector<Token> &tokens)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><blags>";
    for (const Token &t : tokens) {
        // Text and id are XML-escaped; type is the TokenKind as an integer.
        xml += "<blag><text>" + xmlEscape(t.text) + "</text><type>" + std::to_string(static_cast<int>(t.kind))
             + "</type><parms><id>" + xmlEscape(t.id) + "</id></parms></blag>";
    }
    return xml + "</blags>";
}

std::optional<std::int64_t> leadingChannel(std::string_view text, const MarkupLookups &lookups)
{
    // Only a topic at the very start, after leading whitespace, counts. Here the lookups are used
    // directly, without the budget.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text[start] != '#')
        return std::nullopt;
    const auto t = topicAt(text, start, lookups);
    if (!t)
        return std::nullopt;
    return std::stoll(t->id);
}

} // namespace velmor::dev

