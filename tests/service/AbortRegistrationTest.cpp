// Which calls a window can abort: login, registration and the sending of messages, notes,
// comments and forwards register their connection under the request's id while it is
// open; every other call, given an id, does not.

#include "ChannelProtocol.h"
#include "ServiceTestFixture.h"
#include "ServiceError.h"
#include "UserProtocol.h"
#include "WeiboProtocol.h"
#include "uNetRequests.h"
#include "TestEnv.h"

#include <functional>
#include <thread>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

// Runs each service call on its own thread against a server told to hold its reply. The test then
// checks NetRequests while the request is open, aborts it by id, and releases the server. The call
// and the test share only kId and an atomic flag that is set when the call returns. Order matters:
// registration is read only after the server has seen the request, the abort comes before the
// release, and join waits for the call whether it ended by abort or by reply.
const QString kId = u"0123456789abcdef0123456789abcdef"_s;

struct AbortCase
{
    const char *name;
    std::function<void()> call; // blocks until its answer comes or it is aborted
    // Whether NetRequests is expected to hold kId while the call waits.
    bool registers;
};

std::ostream &operator<<(std::ostream &os, const AbortCase &c) { return os << c.name; }

// Wraps an operation of the common (request, response, error text) form into a call that sends kId
// as its request id and discards the answers.
template <class Req, class Resp>
std::function<void()> callWithId(void (*op)(const Req &, Resp &, QString &))
{
    return [op] {
        Req request;
        request.RequestID = kId;
        Resp response;
        QString text;
        op(request, response, text);
    };
}

class AbortRegistrationTest : public ServiceTest, public ::testing::WithParamInterface<AbortCase>
{
};

TEST_P(AbortRegistrationTest, RegistersWhileOpenAndAnAbortEndsTheCall)
{
    CannedReply held = CannedReply::json(R"({"status":1,"error":"-1"})");
    held.hold = true;
    server.setReply(held);

    std::atomic<bool> returned{false};
    std::thread caller([&] {
        try {
            GetParam().call();
        } catch (const ServiceError &) { // the calls that let a failure pass
        }
        returned = true;
    });
    ASSERT_TRUE(server.waitForRequests(1, 15000));
    EXPECT_EQ(NetRequests().IsRegistered(kId), GetParam().registers);

    NetRequests().AbortNetRequest(kId);
    // Only a registered call can be ended by the abort. The others stay blocked until the release,
    // so waiting for them here would only time out.
    if (GetParam().registers) {
        EXPECT_TRUE(waitUntil([&] { return returned.load(); }, 15000)) << "the abort did not end the call";
    }
    server.release();
    // After the release every call has returned, so its registration must be gone as well, whether
    // the call ended by abort or by reply.
    caller.join();
    EXPECT_FALSE(NetRequests().IsRegistered(kId)) << "the registration outlived its call";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AbortRegistrationTest,
    ::testing::Values(
        AbortCase{"UserLogin", callWithId(UserLogin), true},
        AbortCase{"UserRegister", callWithId(UserRegister), true},
        AbortCase{"SendPiece", callWithId(SendPiece), true},
        AbortCase{"SendWeiboMessage", [] {
                      // SendWeiboMessage takes a path as an extra argument, so it cannot go
                      // through callWithId.
                      TSendWeiboMessageRequest request;
                      request.RequestID = kId;
                      TSendWeiboMessageResponse response;
                      QString text;
                      SendWeiboMessage(request, response, kMessageSendChatPath, text);
                  }, true},
        AbortCase{"SendComment", callWithId(SendComment), true},
        AbortCase{"SendWeiboForward", callWithId(SendWeiboForward), true},
        AbortCase{"SendMessage", callWithId(SendMessage), false},
        AbortCase{"GetUserInfo", callWithId(GetUserInfo), false},
        AbortCase{"ModifyUserPassword", callWithId(ModifyUserPassword), false},
        AbortCase{"CreateChannel", callWithId(CreateChannel), false},
        AbortCase{"ChatRoomMessageforward", callWithId(ChatRoomMessageforward), false},
        AbortCase{"DeleteMessage", callWithId(DeleteMessage), false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
