#pragma once
// The JSON records of the service's answers and pushed events, member by member in the
// order the client reads them. Ids, counts and times are numbers; texts are strings.

#include "Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmor::dev {

class Service;

struct UserRow
{
    std::int64_t id = 0;
    std::string nickname, email, avatar, mood, description, birthday, constellation, province, city;
    std::int64_t sex = 2, createtime = 0, updatetime = 0, onlineTime = 0, type = 0, locked = 0;
    std::int64_t newAt = 0, newComment = 0, newFans = 0, newFeed = 0;
};

std::optional<UserRow> loadUser(Service &s, std::int64_t uiId);
std::int64_t levelOf(std::int64_t onlineMinutes);
std::int64_t unreadPrivateCount(Service &s, std::int64_t uiId);

// Whom a user record is written for: its login name (the e-mail) only goes to its owner.
enum class Audience { Public, Owner };

JObj userInfoJson(Service &s, const UserRow &u, Audience audience = Audience::Public);   // 14 members, then ui_sign
// Login and registration answer, to the owner: ui_sign (an object, as everywhere) after
// ui_updatetime, then the counters.
JObj userLoginJson(Service &s, const UserRow &u);
JObj userCountJson(Service &s, std::int64_t uiId);
// "0" viewer follows user, "1" user follows viewer, "2" both, "-1" none.
std::string relationCode(Service &s, std::int64_t viewer, std::int64_t user);
JObj attentionJson(Service &s, std::int64_t viewer, std::int64_t user);

// One message with its author; an empty object when it does not exist or was deleted.
JObj messageJson(Service &s, std::int64_t miId);
// {"message": the message, "comment": the message it refers to or {}}.
JObj messagePairJson(Service &s, std::int64_t miId);
// The same pair with "comment" first, as comment and forward answers carry it.
JObj commentPairJson(Service &s, std::int64_t miId);

JObj channelInfoJson(Service &s, std::int64_t ciId);
JObj channelEntryJson(Service &s, std::int64_t ciId);   // info, user, rece_user

JObj itemJson(Service &s, std::int64_t ifId, bool withCurrent);
JObj privateMessageJson(Service &s, std::int64_t oiId);
JObj pieceJson(Service &s, std::int64_t piId);

} // namespace velmor::dev
