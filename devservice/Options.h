#pragma once
// Command line of velmor-devservice.

#include "Pusher.h"

#include <string>
#include <vector>

namespace velmor::dev {

struct Options
{
    std::string bind = "127.0.0.1";
    int port = 18080;
    std::string dataDir = "devservice-data";
    std::string imageHost = "localhost";          // host name used in picture and voice URLs
    std::string imageHostAddress = "127.0.0.1";   // the same server by address
    bool pictureRedirect = false;                 // answer 302 for pictures asked by host name
    std::string updateDir;                        // empty: <data>/update
    std::size_t updateCutAfter = 0;               // 0: update downloads are never cut
    std::string voiceSample;                      // MP3 used for the seeded voice pieces
    BrokerConfig broker{"", 61613, "user", "kestrel_pq_*^~"};
    std::string pushUsersFile;                    // the broker's per-user accounts; empty: none
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    bool endWithParent = false;                   // stop when the starting process ends (tests)
    std::vector<std::string> positional;          // command and its arguments

    std::string updateFolder() const { return updateDir.empty() ? dataDir + "/update" : updateDir; }
    std::string fileFolder() const { return dataDir + "/files"; }
    std::string dbPath() const { return dataDir + "/velmor.db"; }
};

// Throws std::invalid_argument with a message for bad arguments.
Options parseOptions(int argc, char **argv);
std::string usage();

} // namespace velmor::dev
