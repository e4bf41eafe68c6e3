/*
 * Turns the command line into an Options value and supplies the help text. parseOptions walks argv
 * once, left to right, and fills fields through small helpers. toPort checks ports, setBroker
 * splits a broker address and readFirstLine pulls the broker password from a file. Every bad
 * argument surfaces as std::invalid_argument, which the caller has to catch.
 */
#include "Options.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velmor::dev {
namespace {

int toPort(const std::string &text)
{
    // atoi reads leading digits only, so "8080x" gives 8080, while "abc" gives 0 and is refused.
    const int port = std::atoi(text.c_str());
    if (port <= 0 || port > 65535)
        throw std::invalid_argument("bad port: " + text);
    return port;
}

void setBroker(BrokerConfig &broker, const std::string &address)
{
    // The last colon splits, so "broker.local:61614" yields host "broker.local" and port 61614.
    // Without a colon the whole text is the host and the port keeps its earlier value.
    const auto colon = address.rfind(':');
    broker.host = address.substr(0, colon);
    if (colon != std::string::npos)
        broker.port = toPort(address.substr(colon + 1));
}

std::string readFirstLine(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    // Only the first line is used; a file that cannot be opened or is empty throws.
    if (!in || !std::getline(in, line))
        throw std::invalid_argument("cannot read " + path);
    return line;
}

} // namespace

std::string usage()
{
    // A raw literal, so line breaks and spacing print exactly as written.
    return R"(velmor-devservice: the local reference service of Velmor FM

Serving:
  velmor-devservice [serve] [options]
Operator commands (act on the data folder of a service, running or not):
  velmor-devservice reply-note <note id> <text>       answer a listener's note as the host
  velmor-devservice notes                             list notes with their ids
  velmor-devservice pms                               list private messages as stored
  velmor-devservice post-as <user> <text>             post a feed message as a user
  velmor-devservice chat-as <user> <text>             say something in the chat room
  velmor-devservice pm-as <user> <to user> <text>     send a private message
  velmor-devservice follow-as <user> <to user>        follow a user
  velmor-devservice lock <user> | unlock <user>       lock or unlock an account
  velmor-devservice users                             list users with their ids
  velmor-devservice update-keygen <key file>          make an update signing key pair (file
                                                      mode 600); prints the public key
  velmor-devservice publish-update <folder> <version> <key file>
                                                      publish every file of the folder as
                                                      a new signed release under /update/
<user> is a user id or a nickname.

Options:
  --port N                 HTTP port (default 18080)
  --bind ADDR              listen address (default 127.0.0.1)
  --data DIR               database and uploads (default ./devservice-data)
  --image-host NAME        host name in picture and voice URLs (default localhost)
  --image-host-address A   numeric address of the same server (default 127.0.0.1)
  --picture-redirect       answer 302 to pictures asked for by host name
  --update-dir DIR         folder served under /update/ (default DATA/update)
  --update-cut-after N     end every full /update/ download after N bytes (resumption tests)
  --voice-sample FILE      MP3 used for seeded voice pieces (default: generated silence)
  --broker HOST:PORT       STOMP broker to publish to (default: pushing off)
  --broker-login NAME      broker login (default user)
  --broker-password-file F file holding the broker password (default: the development value)
  --push-users-file F      the broker's per-user accounts file, rewritten as users change; each
                           login answer then carries the user's own broker passcode
  --max-body BYTES         largest request body accepted (default 8388608)
  --end-with-parent        stop when the process that started it ends (test harnesses)
)";
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing i, so the loop skips it; an option standing last
        // in argv throws instead.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        // Options apply in order, so a repeated option keeps its last value. The broker password
        // file is read, and the push users path made absolute against the current folder, during
        // parsing, so a missing file fails here. A count that is not a number becomes 0 through
        // atoll, which for --update-cut-after means no cut. A "--" word not listed throws, while
        // any other word, even one with a single dash, becomes positional.
        if (arg == "--port")
            o.port = toPort(value());
        else if (arg == "--bind")
            o.bind = value();
        else if (arg == "--data")
            o.dataDir = value();
        else if (arg == "--image-host")
            o.imageHost = value();
        else if (arg == "--image-host-address")
            o.imageHostAddress = value();
        else if (arg == "--picture-redirect")
            o.pictureRedirect = true;
        else if (arg == "--update-dir")
            o.updateDir = value();
        else if (arg == "--update-cut-after")
            o.updateCutAfter = static_cast<std::size_t>(std::atoll(value().c_str()));
        else if (arg == "--voice-sample")
            o.voiceSample = value();
        else if (arg == "--broker")
            setBroker(o.broker, value());
        else if (arg == "--broker-login")
            o.broker.login = value();
        else if (arg == "--broker-password-file")
            o.broker.passcode = readFirstLine(value());
        else if (arg == "--push-users-file")
            o.pushUsersFile = std::filesystem::absolute(value()).string();
        else if (arg == "--max-body")
            o.maxBodyBytes = static_cast<std::size_t>(std::atoll(value().c_str()));
        else if (arg == "--end-with-parent")
            o.endWithParent = true;
        else if (arg == "-h" || arg == "--help")
            o.positional = {"help"};
        else if (arg.rfind("--", 0) == 0)
            throw std::invalid_argument("unknown option " + arg);
        else
            o.positional.push_back(arg);
    }
    // -h or --help replaces earlier positional words with "help", but words after it are still
    // appended; nothing here checks the command.
    return o;
}

} // namespace velmor::dev
