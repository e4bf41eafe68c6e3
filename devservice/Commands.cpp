/*
 * Runs one operator command as a separate process against a serving instance's data folder.
 * runCommand finds the command by name and checks its exact argument count. It then reloads the
 * port, picture host and broker that rememberServing stored, so that URLs and push events match
 * the running service. It opens a Service on the same data, runs the command inside a single
 * transaction while holding the database mutex, and waits for the queued push events before
 * exiting.
 */
#include "Commands.h"

#include "Events.h"
#include "PushAccounts.h"
#include "Records.h"
#include "Service.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

namespace velmor::dev {
namespace {

// Upper bound, in milliseconds, on waiting for queued push events once the command's transaction
// has committed.
constexpr int kFlushTimeoutMs = 5000;

std::string servingFile(const Options &o)
{
    return o.dataDir + "/serving.conf";
}

// A command publishes to the broker its service was started with and builds the same URLs.
void recallServing(Options &o)
{
    std::ifstream in(servingFile(o));
    std::map<std::string, std::string> v;
    for (std::string line; std::getline(in, line);) {
        if (const auto eq = line.find('='); eq != std::string::npos)
            v[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (v.empty())
        return;
    o.port = std::stoi(v["port"]);
    o.imageHost = v["image-host"];
    o.imageHostAddress = v["image-host-address"];
    // A push-users file given on the command line takes precedence over the stored one.
    if (o.pushUsersFile.empty())
        o.pushUsersFile = v["push-users-file"];
    // Broker settings are taken from the file only when the command line named no broker host. The
    // passcode is the first line of the file whose path was stored, never a value kept in
    // serving.conf itself.
    if (o.broker.host.empty() && !v["broker-host"].empty()) {
        o.broker.host = v["broker-host"];
        o.broker.port = std::stoi(v["broker-port"]);
        o.broker.login = v["broker-login"];
        std::ifstream pw(v["broker-password-file"]);
        if (std::string line; std::getline(pw, line))
            o.broker.passcode = line;
    }
}

std::int64_t userArg(Service &s, const std::string &text)
{
    // Failure is thrown as std::invalid_argument, so the whole command stops before its
    // transaction commits.
    const auto id = s.resolveUser(text);
    if (!id)
        throw std::invalid_argument("no such user: " + text);
    return *id;
}

using Args = std::vector<std::string>;
struct Command
{
    // The exact number of arguments after the command name; runCommand refuses any other count.
    std::size_t argCount;
    std::function<void(Service &, const Args &)> run;
};

void printUsers(Service &s, const Args &)
{
    // Prints tab-separated rows in id order, and appends "locked" only for locked users.
    Stmt q = s.db().prepare("SELECT ui_id, nickname, email, type, locked FROM users ORDER BY ui_id");
    while (q.step())
        std::printf("%lld\t%s\t%s\ttype %lld%s\n", static_cast<long long>(q.i64(0)), q.text(1).c_str(), q.text(2).c_str(),
                    static_cast<long long>(q.i64(3)), q.i64(4) ? "\tlocked" : "");
}

// Every private message as stored: id, sender, receiver, text, picture, voice, seconds, source.
void printPrivateMessages(Service &s, const Args &)
{
    Stmt q = s.db().prepare("SELECT p.oi_id, a.nickname, b.nickname, p.content, p.image, p.voice, p.duration, p.flag "
                            "FROM private_messages p JOIN users a ON a.ui_id = p.sender JOIN users b ON b.ui_id = p.receiver "
                            "ORDER BY p.oi_id");
    while (q.step())
        std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%lld\t%lld\n", static_cast<long long>(q.i64(0)), q.text(1).c_str(),
                    q.text(2).c_str(), q.text(3).c_str(), q.text(4).c_str(), q.text(5).c_str(),
                    static_cast<long long>(q.i64(6)), static_cast<long long>(q.i64(7)));
}

void printNotes(Service &s, const Args &)
{
    Stmt q = s.db().prepare("SELECT p.pi_id, u.nickname, p.content, p.reply FROM pieces p JOIN users u ON u.ui_id = p.ui_id "
                            "ORDER BY p.pi_id");
    while (q.step())
        std::printf("%lld\t%s\t%s\t%s\n", static_cast<long long>(q.i64(0)), q.text(1).c_str(), q.text(2).c_str(),
                    q.text(3).empty() ? "(no reply)" : ("reply: " + q.text(3)).c_str());
}

void post(Service &s, const Args &a, bool chat)
{
    NewMessage m;
    m.uiId = userArg(s, a[0]);
    m.content = a[1];
    // The chat flag is the only difference between post-as and chat-as; both print the new message
    // id.
    m.chat = chat;
    std::printf("message %lld\n", static_cast<long long>(postMessage(s, m)));
}

// A locked user's push account is revoked with it.
void setLocked(Service &s, std::int64_t uiId, bool locked)
{
    s.db().run("UPDATE users SET locked = ? WHERE ui_id = ?", locked ? 1 : 0, uiId);
    // Only locking ends the user's sessions. Push accounts are refreshed in both directions, so
    // unlocking gives the account back.
    if (locked)
        s.endSessions(uiId);
    refreshPushAccounts(s);
}

const std::map<std::string, Command> &commands()
{
    // The table is a function-local static, built on first use and shared by every lookup.
    static const std::map<std::string, Command> table = {
        {"users", {0, printUsers}},
        {"notes", {0, printNotes}},
        {"pms", {0, printPrivateMessages}},
        {"reply-note", {2, [](Service &s, const Args &a) {
             const auto id = toInt(a[0]);
             // The note id is parsed before any lookup, so a non-numeric id and an unknown note
             // give the same error.
             if (!id || !replyNote(s, *id, a[1]))
                 throw std::invalid_argument("no such note: " + a[0]);
         }}},
        {"post-as", {2, [](Service &s, const Args &a) { post(s, a, false); }}},
        {"chat-as", {2, [](Service &s, const Args &a) { post(s, a, true); }}},
        {"pm-as", {3, [](Service &s, const Args &a) {
             const auto id = sendPrivateMessage(s, NewPrivateMessage::text(userArg(s, a[0]), userArg(s, a[1]), a[2]));
             std::printf("private message %lld\n", static_cast<long long>(id));
         }}},
        {"follow-as", {2, [](Service &s, const Args &a) {
             // Follows with an empty name and prints the relation text that followUser returns.
             std::printf("relation %s\n", followUser(s, userArg(s, a[0]), userArg(s, a[1]), "").c_str());
         }}},
        {"lock", {1, [](Service &s, const Args &a) { setLocked(s, userArg(s, a[0]), true); }}},
        {"unlock", {1, [](Service &s, const Args &a) { setLocked(s, userArg(s, a[0]), false); }}},
    };
    return table;
}

} // namespace

void rememberServing(const Options &options, const std::string &passwordFile)
{
    // Truncates any earlier record. It stores the path of the broker password file, not the
    // password.
    std::ofstream out(servingFile(options), std::ios::trunc);
    out << "port=" << options.port << "\nimage-host=" << options.imageHost
        << "\nimage-host-address=" << options.imageHostAddress << "\nbroker-host=" << options.broker.host
        << "\nbroker-port=" << options.broker.port << "\nbroker-login=" << options.broker.login
        << "\nbroker-password-file=" << passwordFile << "\npush-users-file=" << options.pushUsersFile << '\n';
}

int runCommand(Options options)
{
    // positional[0] must exist; runCommand reads it before any check.
    const std::string name = options.positional[0];
    const auto it = commands().find(name);
    const Args args(options.positional.begin() + 1, options.positional.end());
    if (it == commands().end() || args.size() != it->second.argCount) {
        std::fprintf(stderr, "%s", usage().c_str());
        // Exit code 2 covers both an unknown command name and a wrong argument count, after
        // printing the usage.
        return 2;
    }
    // The stored serving options must be loaded before the Service is built from them.
    recallServing(options);
    Service service(options);
    {
        std::lock_guard lock(service.db().mutex());
        // The command's writes commit together. An exception from run skips commit, and the
        // Transaction destructor then rolls back every write.
        Transaction tx(service.db());
        it->second.run(service, args);
        tx.commit();
    }
    // Push events are flushed only after the commit. A timeout is reported, but the exit code
    // stays 0 because the data is already written.
    if (!service.pusher().flush(kFlushTimeoutMs))
        std::fprintf(stderr, "some push events could not be delivered\n");
    return 0;
}

} // namespace velmor::dev
