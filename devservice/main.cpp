// velmor-devservice: serves the client's endpoints, or runs an operator command.

#include "Commands.h"
#include "Http.h"
#include "PushAccounts.h"
#include "RequestLimits.h"
#include "Seed.h"
#include "Service.h"
#include "UpdatePublisher.h"

#include <sys/prctl.h>

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// SIGTERM and SIGINT are taken by one thread with sigwait, so stopping the server never
// runs inside a signal handler; SIGUSR1 only wakes that thread when the server ended first.
class StopOnSignal
{
public:
    // The set is filled before the thread starts, because the thread reads it through `this`. The
    // thread then waits for one of the three signals.
    explicit StopOnSignal(httplib::Server &server)
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGTERM);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGUSR1);
        m_thread = std::thread([this, &server] {
            int signal = 0;
            sigwait(&m_set, &signal);
            // SIGUSR1 is what the destructor sends after listen has returned, so in that case
            // there is nothing left to stop.
            if (signal != SIGUSR1)
                server.stop();
        });
    }

    // Wakes the waiting thread so that join can return when the server ended without a stop
    // signal. After a stop signal the thread has already left sigwait.
    ~StopOnSignal()
    {
        pthread_kill(m_thread.native_handle(), SIGUSR1);
        m_thread.join();
    }

    // Blocks the signals in the calling thread and in every thread it starts afterwards.
    static void block()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGUSR1);
        // This has to run before any other thread exists. A thread that leaves these signals
        // unblocked could take SIGTERM or SIGINT with the default action and end the process
        // without a clean stop.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

private:
    sigset_t m_set;
    std::thread m_thread;
};

const char kEmptyManifest[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n</update>\n";

void prepareUpdateFolder(const velmor::dev::Options &o)
{
    std::filesystem::create_directories(o.updateFolder());
    const auto manifest = std::filesystem::path(o.updateFolder()) / "UpdateInfo2.xml";
    // An existing manifest is kept; only a missing one is written as the empty update list.
    if (!std::filesystem::exists(manifest))
        std::ofstream(manifest) << kEmptyManifest;
}

int serve(const velmor::dev::Options &options, const std::string &passwordFile)
{
    using namespace velmor::dev;
    // Blocked before Service is constructed and before the server starts its threads, so every
    // later thread inherits the mask.
    StopOnSignal::block();
    // With PR_SET_PDEATHSIG the kernel sends SIGTERM when the parent dies. That signal goes
    // through the sigwait thread and stops the server like any other SIGTERM.
    if (options.endWithParent)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    Service service(options);
    seedIfEmpty(service);
    {
        // refreshPushAccounts runs while holding the database mutex.
        std::lock_guard lock(service.db().mutex());
        refreshPushAccounts(service);
    }
    prepareUpdateFolder(options);
    rememberServing(options, passwordFile);

    HeadLimitedServer server;
    server.set_payload_max_length(options.maxBodyBytes);
    installRequestLimits(server, options.maxBodyBytes);
    // A connection that sends nothing for 15 seconds has its read end with a timeout.
    server.set_read_timeout(15, 0);
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a
    // second instance share the port silently instead of failing to start.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    addUserRoutes(server, service);
    addPrivateMessageRoutes(server, service);
    addChannelRoutes(server, service);
    addMessageRoutes(server, service);
    addFileRoutes(server, service);
    addUpdateRoutes(server, service);

    // Binding separately from listening lets a port that is already taken be reported with exit
    // code 1 before the stop thread exists.
    if (!server.bind_to_port(options.bind.c_str(), options.port)) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", options.bind.c_str(), options.port);
        return 1;
    }
    std::printf("velmor-devservice listening on http://%s:%d (data %s)\n", options.bind.c_str(), options.port,
                options.dataDir.c_str());
    // Flushed so that a reader of a piped stdout sees the line while the server is still running.
    std::fflush(stdout);
    // Constructed only after a successful bind. It is destroyed when serve returns, which wakes
    // and joins its thread.
    StopOnSignal stopper(server);
    // Blocks until the signal thread calls server.stop().
    server.listen_after_bind();
    return 0;
}

std::string passwordFileArg(int argc, char **argv)
{
    // The condition i + 1 < argc ignores the flag when it is the last argument, since it then has
    // no value. The first occurrence wins, and an absent flag gives an empty string. For example,
    // "--broker-password-file pw" run from /srv gives "/srv/pw".
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--broker-password-file")
            return std::filesystem::absolute(argv[i + 1]).string();
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    using namespace velmor::dev;
    try {
        const Options options = parseOptions(argc, argv);
        // With no positional argument the command is "serve".
        const std::string command = options.positional.empty() ? "serve" : options.positional[0];
        if (command == "help") {
            std::printf("%s", usage().c_str());
            return 0;
        }
        if (command == "serve")
            return serve(options, passwordFileArg(argc, argv));
        if (isUpdateCommand(command))
            return runUpdateCommand(options);
        return runCommand(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmor-devservice: %s\n", e.what());
        return 1;
    }
}
