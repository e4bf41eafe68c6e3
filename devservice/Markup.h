#pragma once
// The token markup (mi_content_blag) that the message view reads beside the plain text:
// @mentions of existing users, #channel# topics, URLs and emoticon codes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::dev {

enum class TokenKind { Plain = 0, Mention = 1, Channel = 2, Url = 3, Emoticon = 4 };

struct Token
{
    TokenKind kind;
    std::string text;   // exactly as it stands in the message
    std::string id;     // user id, channel id, emoticon number; empty for URLs
};

struct MarkupLookups
{
    std::function<std::optional<std::int64_t>(const std::string &nickname)> userByNickname;
    std::function<std::optional<std::int64_t>(const std::string &channelName)> channelByName;
};

// The 60 emoticon codes, index 0 is number 1.
const std::vector<std::string> &emoticonCodes();

// At most this many distinct users are mentioned by one text; later "@" stay plain text.
inline constexpr std::size_t kMaxMentions = 10;
// At most this many nicknames and channel names are looked up for one text.
inline constexpr std::size_t kMaxNameLookups = 200;

// Tokens in order of first appearance, each distinct text once (the view marks every
// occurrence of a token's text).
std::vector<Token> findTokens(std::string_view text, const MarkupLookups &lookups);

std::string renderMarkup(const std::vector<Token> &tokens);

// The channel named by a topic mark "#name#" at the start of the text, if it exists.
std::optional<std::int64_t> leadingChannel(std::string_view text, const MarkupLookups &lookups);

} // namespace velmor::dev
