#pragma once
// Publishes push events to the STOMP broker from a background thread, so that no HTTP
// answer waits for the broker. Events are dropped (and logged) when the broker is away.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace velmor::dev {

struct BrokerConfig
{
    std::string host;          // empty: pushing is off
    int port = 61613;
    std::string login;
    std::string passcode;
};

struct PushFrame
{
    std::string destination;
    std::map<std::string, std::string> headers;
    std::string body;
};

class Pusher
{
public:
    explicit Pusher(BrokerConfig config);
    ~Pusher();
    Pusher(const Pusher &) = delete;
    Pusher &operator=(const Pusher &) = delete;

    void publish(PushFrame frame);

    // Waits until every queued frame was handed to the broker (or dropped), at most ms.
    bool flush(int timeoutMs);

    static std::string topicPublic() { return "/topic/VELMOR.PUBLIC"; }
    static std::string topicUser(long long uiId) { return "/topic/VELMOR.USER_" + std::to_string(uiId); }

private:
    void loop();
    bool ensureConnected();
    bool sendAll(const std::string &data);
    void disconnect();

    BrokerConfig m_config;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<PushFrame> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    int m_socket = -1;
    std::thread m_thread;
};

// The body and headers of the designed event frames.
PushFrame userCountFrame(long long uiId, int countType, long long count);
PushFrame userEventFrame(long long uiId, const std::string &type, const std::string &json);
PushFrame chatRoomFrame(const std::string &json);

} // namespace velmor::dev
