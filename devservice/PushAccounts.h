#pragma once
// Broker accounts of the users. Each user connects to the broker under its user id with a
// token that the service derives from a key of its own and the user's password salt (a new
// password gives a new token), and the broker lets it read only the public topic and the
// user's own topic; only the service's publisher login writes. The broker's Shiro realm reads
// the accounts file written here, which holds SHA-256 digests of the tokens, never the tokens.

#include "Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::dev {

class Service;

struct PushAccount
{
    std::int64_t uiId = 0;
    std::string token;   // empty: the account is revoked (a user can be disabled, not removed)
};

// The accounts in the realm's format: "user.<id> = <digest>, u<id>" and the role's permissions
// ("topic:<name>:<action>").
std::string pushAccountsText(const std::vector<PushAccount> &accounts);

// Writes the accounts file atomically (mode 600) and only when its text changes, with a
// modification time later than that of the file it replaces: the broker reloads on a newer time.
void writePushAccountsFile(const std::string &path, const std::string &text);

// The user's push token; empty when the service keeps no accounts file, and the client then
// falls back to the shared login of its settings.
std::string pushToken(Service &s, std::int64_t uiId);

// Rewrites the accounts file from the store: every user with its token, locked users revoked.
// Call after a user is added, changes password, or is locked or unlocked.
void refreshPushAccounts(Service &s);

// A login answer's "push_token" member (left out when there is none), with the accounts file
// brought up to date first so that the broker knows the token.
void addPushCredentials(Service &s, JObj &loginData, std::int64_t uiId);

} // namespace velmor::dev
