/*
 * Builds the broker's accounts file from the users table and writes it so that the broker notices
 * each change. refreshPushAccounts reads every user and derives each token by HMAC over the user
 * id and password salt, keyed by the service key that pushKey creates on its first call. It turns
 * the tokens into realm lines with pushAccountsText, and writePushAccountsFile replaces the file
 * through a temporary file and a rename. pushToken derives the same token for one user, so the
 * token a client receives matches the digest in the file. Both return early when no accounts file
 * is configured.
 */
#include "PushAccounts.h"

#include "Pusher.h"
#include "Security.h"
#include "Service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmor::dev {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr char kAdvisoryPermission[] = "topic:ActiveMQ.Advisory.*:create";
// The digest of a revoked account: no text is known to hash to it.
const std::string kNoDigest(64, '0');

std::string topicName(const std::string &destination)
{
    // When there is no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is kept; "/topic/VELMOR.PUBLIC" gives "VELMOR.PUBLIC".
    return destination.substr(destination.find_last_of('/') + 1);
}

// Reading a topic needs "create" too: the first subscriber creates it.
std::string readPermissions(const std::string &destination)
{
    const std::string topic = "topic:" + topicName(destination);
    // For user 7 this gives "topic:VELMOR.USER_7:read, topic:VELMOR.USER_7:create".
    return topic + ":read, " + topic + ":create";
}

std::string accountLines(const PushAccount &a)
{
    const std::string id = std::to_string(a.uiId);
    // A revoked account keeps its user line but names no role and gets no role line, so it has no
    // permissions.
    if (a.token.empty())
        return "user." + id + " = " + kNoDigest + "\n";
    // For uiId 7: "user.7 = <digest>, u7", then "role.u7 = " with read and create on the public
    // topic and on topic VELMOR.USER_7, then the advisory permission.
    return "user." + id + " = " + sha256Hex(a.token) + ", u" + id + "\nrole.u" + id + " = " +
           readPermissions(Pusher::topicPublic()) + ", " + readPermissions(Pusher::topicUser(a.uiId)) + ", " +
           kAdvisoryPermission + "\n";
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives "", which never equals pushAccountsText output, because
    // that always starts with its header line.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(int fd, const std::string &text, const std::string &path)
{
    std::size_t off = 0;
    // Loops because write may take only part of the text; a return of zero or less throws.
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0)
            throw std::runtime_error("cannot write " + path);
        off += static_cast<std::size_t>(n);
    }
}

// At least one millisecond after the time of the file being replaced.
void setLaterTime(int fd, const std::string &replaced)
{
    struct stat old{}, now{};
    // If either stat fails, for example because no file exists yet to replace, the new file keeps
    // its own time.
    if (stat(replaced.c_str(), &old) != 0 || fstat(fd, &now) != 0)
        return;
    const auto ns = [](const timespec &t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
    // Truncates the old time to whole milliseconds and adds one: an old time of 5.123456789 s
    // gives 5124 ms, so the floor is 5.124000000 s.
    const long long floor = (ns(old.st_mtim) / 1000000 + 1) * 1000000;
    if (ns(now.st_mtim) >= floor)
        return;
    // The access time is set to now and the modification time to the floor, split into seconds and
    // nanoseconds.
    const timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(floor / 1000000000), floor % 1000000000}};
    futimens(fd, times);
}

// The service's token key, made on first use; only the service reads it.
std::string pushKey(const Service &s)
{
    const std::string path = s.options().dataDir + "/push.key";
    // O_EXCL makes only the call that creates the file write a key; every later call reads the
    // existing one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string key = randomHex(kKeyBytes);
        writeAll(fd, key, path);
        ::close(fd);
        return key;
    }
    const std::string key = fileText(path);
    // A key is 64 hex characters (32 bytes); any other size, an empty file included, throws rather
    // than giving a different key.
    if (key.size() != kKeyBytes * 2)
        throw std::runtime_error("unreadable push key " + path);
    return key;
}

std::string derivedToken(const std::string &key, std::int64_t uiId, const std::string &passwordSalt)
{
    // The same key, id and salt always give the same token, so pushToken and refreshPushAccounts
    // agree; a new salt gives a new token.
    return hmacSha256Hex(key, "push:" + std::to_string(uiId) + ":" + passwordSalt);
}

} // namespace

std::string pushAccountsText(const std::vector<PushAccount> &accounts)
{
    std::string text = "# Written by velmor-devservice; the broker reloads it when it changes.\n";
    for (const PushAccount &a : accounts)
        text += accountLines(a);
    return text;
}

void writePushAccountsFile(const std::string &path, const std::string &text)
{
    // Skipping unchanged text leaves the modification time alone, so the broker does not reload
    // for nothing.
    if (text == fileText(path))
        return;
    const std::string temporary = path + ".new";
    // O_TRUNC drops whatever an earlier failed attempt left in the temporary file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + temporary);
    try {
        writeAll(fd, text, temporary);
        setLaterTime(fd, path);
    } catch (...) {
        ::close(fd);
        // The descriptor is closed before rethrowing; the temporary file stays behind.
        throw;
    }
    ::close(fd);
    // The temporary file sits next to the target, so the rename replaces it in one step and
    // readers see either the old or the new text.
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot replace " + path);
}

void addPushCredentials(Service &s, JObj &loginData, std::int64_t uiId)
{
    // Refreshing first puts the token's digest in the file before the client receives the token.
    refreshPushAccounts(s);
    if (const std::string token = pushToken(s, uiId); !token.empty())
        loginData.str("push_token", token);
}

std::string pushToken(Service &s, std::int64_t uiId)
{
    if (s.options().pushUsersFile.empty())
        return {};
    // No user row gives no salt and so an empty token, and no push_token member is added.
    const auto salt = s.db().scalarText("SELECT pw_salt FROM users WHERE ui_id = ?", uiId);
    return salt ? derivedToken(pushKey(s), uiId, *salt) : std::string();
}

void refreshPushAccounts(Service &s)
{
    if (s.options().pushUsersFile.empty())
        return;
    const std::string key = pushKey(s);
    std::vector<PushAccount> accounts;
    // Ordering by ui_id keeps the text stable, so an unchanged store produces identical text and
    // the write is skipped.
    Stmt q = s.db().prepare("SELECT ui_id, pw_salt, locked FROM users ORDER BY ui_id");
    while (q.step())
        accounts.push_back({q.i64(0), q.i64(2) ? std::string() : derivedToken(key, q.i64(0), q.text(1))});
    writePushAccountsFile(s.options().pushUsersFile, pushAccountsText(accounts));
}

} // namespace velmor::dev
