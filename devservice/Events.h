#pragma once
// What happens when something is posted, sent, followed or answered: the rows written,
// the counters raised and the push frames published. Used by the HTTP routes and by the
// operator commands alike. Callers hold the store's mutex.

#include <cstdint>
#include <string>

namespace velmor::dev {

class Service;

enum class MessageKind { Original = 0, Comment = 1, Forward = 2 };

struct NewMessage
{
    std::int64_t uiId = 0;
    std::string content;
    MessageKind kind = MessageKind::Original;
    bool chat = false;
    std::int64_t refId = 0;
    std::string image;        // stored file names
    std::string voice;
    std::int64_t duration = 0;
    std::int64_t flag = 3;
    std::string latlng;
    std::string model;
};

bool containsBannedWord(const std::string &text);

std::int64_t postMessage(Service &s, const NewMessage &m);

struct NewPrivateMessage
{
    std::int64_t sender = 0;
    std::int64_t receiver = 0;
    std::string content;
    std::string image;
    std::string voice;
    std::int64_t duration = 0;
    std::string latlng;
    std::int64_t flag = 3;

    static NewPrivateMessage text(std::int64_t from, std::int64_t to, std::string content)
    {
        NewPrivateMessage m;
        m.sender = from;
        m.receiver = to;
        m.content = std::move(content);
        return m;
    }
};

std::int64_t sendPrivateMessage(Service &s, const NewPrivateMessage &m);

// Returns the relation code after the change ("0", "1", "2" or "-1").
std::string followUser(Service &s, std::int64_t uiId, std::int64_t aiId, const std::string &name);
std::string unfollowUser(Service &s, std::int64_t uiId, std::int64_t aiId);

// Stores the host's reply to a note and pushes it to the note's author; false if no such note.
bool replyNote(Service &s, std::int64_t piId, const std::string &reply);

} // namespace velmor::dev
