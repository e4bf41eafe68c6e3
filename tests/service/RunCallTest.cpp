// RunCall: the operation runs off the UI thread on the worker's own copy of the request,
// the handler runs once on the UI thread, never for an owner that is gone, and every record
// is freed on every path.

#include "RunCall.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

// Copies are counted as well as constructions, so any copy RunCall makes must also be freed for
// TearDown to see zero.
std::atomic<int> g_alive{0};

class CountedRequest : public TBaseRequest
{
public:
    CountedRequest() { ++g_alive; }
    // Copies the word with the base, so a worker's copy keeps the caller's text even after the
    // caller changes or frees its own.
    CountedRequest(const CountedRequest &other) : TBaseRequest(other), word(other.word) { ++g_alive; }
    ~CountedRequest() override { --g_alive; }
    QString word;
};

class CountedResponse : public TBaseResponse
{
public:
    CountedResponse() { ++g_alive; }
    ~CountedResponse() override { --g_alive; }
    // Filled by echo from the request's word, letting a handler check which request the worker
    // saw.
    QString echoed;
};

// Holds every operation that waits on it until released.
class Gate
{
public:
    // Marks the gate entered and wakes any waiter, then blocks until open() is called. The
    // predicate ignores spurious wakeups, and once open() has run, wait() returns at once.
    void wait()
    {
        std::unique_lock lock(m_lock);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Polled by tests to know the operation has started and is now held.
    bool entered()
    {
        std::lock_guard lock(m_lock);
        return m_entered;
    }
    // Releases every current waiter. Because m_open stays true, later waits do not block either.
    void open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// Copies the word into the response and reports success. Setting non-empty text is what separates
// this from the no-answer path tested below.
void echo(const CountedRequest &request, CountedResponse &response, QString &text)
{
    response.echoed = request.word;
    response.status = kStatusSuccess;
    text = u"{\"status\":0}"_s;
}

class RunCallTest : public ::testing::Test
{
protected:
    // Workers finish first, then queued hand-backs run and free their records, and only then is
    // the live count checked.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(g_alive.load(), 0) << "records leaked or freed twice";
    }
};

// The operation must run on a worker and the handler once on the UI thread. The handler receives
// the request's RequestID and the echoed non-ASCII word unchanged.
TEST_F(RunCallTest, AnswerArrivesOnceOnTheUiThreadFromAWorker)
{
    QObject owner;
    std::atomic<QThread *> ranOn{nullptr};
    int deliveries = 0;
    QThread *deliveredOn = nullptr;
    QString echoed;
    QString requestId;

    CountedRequest request;
    request.word = u"你好"_s;
    request.RequestID = u"call-1"_s;
    RunCall<CountedRequest, CountedResponse>(
        &owner, request,
        [&ranOn](const CountedRequest &rq, CountedResponse &rs, QString &text) {
            ranOn = QThread::currentThread();
            echo(rq, rs, text);
        },
        [&](const CountedRequest &rq, CountedResponse &rs) {
            ++deliveries;
            deliveredOn = QThread::currentThread();
            echoed = rs.echoed;
            requestId = rq.RequestID;
        });
    ASSERT_TRUE(waitUntil([&] { return deliveries > 0; }));
    // One more pass of the event loop would expose a second delivery before counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_NE(ranOn.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(echoed, u"你好"_s);
    EXPECT_EQ(requestId, u"call-1"_s);
}

// Starts a call held at its gate with `start(owner, operation, handler)`, frees the owner
// while the call runs, and expects that the handler never runs.
template <class Start>
void expectNoHandlerAfterTheOwnerWent(Start start)
{
    Gate gate;
    bool called = false;
    auto *owner = new QObject;
    start(
        owner,
        [&gate](const CountedRequest &rq, CountedResponse &rs, QString &text) {
            gate.wait();
            echo(rq, rs, text);
        },
        [&called](const CountedRequest &, CountedResponse &) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return gate.entered(); }));
    delete owner;
    gate.open();
    // With the worker finished, any hand-back it queued is already waiting in the event loop
    // below.
    ASSERT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }));
    // Give a stray hand-back every chance to arrive.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(called);
}

TEST_F(RunCallTest, OwnerFreedBeforeTheAnswerIsNeverCalled)
{
    expectNoHandlerAfterTheOwnerWent([](QObject *owner, auto operation, auto handler) {
        RunCall<CountedRequest, CountedResponse>(owner, CountedRequest{}, operation, handler);
    });
}

// The caller's request is changed and then destroyed while the operation is held. "original"
// coming back proves RunCall copied the request when it was called.
TEST_F(RunCallTest, TheWorkerSendsItsOwnCopyOfTheRequest)
{
    QObject owner;
    Gate gate;
    QString echoed;
    auto request = std::make_unique<CountedRequest>();
    request->word = u"original"_s;
    RunCall<CountedRequest, CountedResponse>(
        &owner, *request,
        [&gate](const CountedRequest &rq, CountedResponse &rs, QString &text) {
            gate.wait();
            echo(rq, rs, text);
        },
        [&echoed](const CountedRequest &, CountedResponse &rs) { echoed = rs.echoed; });
    ASSERT_TRUE(waitUntil([&] { return gate.entered(); }));
    request->word = u"changed"_s;
    // Frees the caller's request. The worker still holds its own copy, which the live count also
    // tracks.
    request.reset();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !echoed.isEmpty(); }));
    EXPECT_EQ(echoed, u"original"_s);
}

// Pairs a name for the test output with an operation that produces no usable answer.
struct NoAnswerCase
{
    const char *name;
    std::function<void(QString &text)> operation;
};

void PrintTo(const NoAnswerCase &c, std::ostream *out) { *out << c.name; }

class RunCallNoAnswer : public RunCallTest, public ::testing::WithParamInterface<NoAnswerCase>
{
};

// Empty text, and an exception thrown after partial text was set, both reach the handler as
// kStatusNoAnswer with kNoAnswerText. The partial text is never treated as an answer.
TEST_P(RunCallNoAnswer, ReachesTheHandlerAsTimeout)
{
    QObject owner;
    QString status;
    QString body;
    RunCall<CountedRequest, CountedResponse>(
        &owner, CountedRequest{},
        [op = GetParam().operation](const CountedRequest &, CountedResponse &, QString &text) { op(text); },
        [&](const CountedRequest &, CountedResponse &rs) {
            status = rs.status;
            body = rs.BodyText;
        });
    // The status is text, so an empty string means the handler has not run yet.
    ASSERT_TRUE(waitUntil([&] { return !status.isEmpty(); }));
    EXPECT_EQ(status, kStatusNoAnswer);
    EXPECT_EQ(body, kNoAnswerText);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCallNoAnswer,
                         ::testing::Values(NoAnswerCase{"EmptyBody", [](QString &text) { text.clear(); }},
                                           NoAnswerCase{"Throws",
                                                        [](QString &text) {
                                                            text = u"partial"_s;
                                                            throw std::runtime_error("transport");
                                                        }}),
                         [](const auto &info) { return std::string(info.param.name); });

// Both calls wait on one gate, so they are in flight at the same time. They may finish in either
// order, hence the sort before comparing.
TEST_F(RunCallTest, CallsInFlightTogetherEachSettle)
{
    QObject owner;
    Gate gate;
    QStringList settled;
    for (const QString &word : {u"first"_s, u"second"_s}) {
        CountedRequest request;
        request.word = word;
        RunCall<CountedRequest, CountedResponse>(
            &owner, request,
            [&gate](const CountedRequest &rq, CountedResponse &rs, QString &text) {
                gate.wait();
                echo(rq, rs, text);
            },
            [&settled](const CountedRequest &, CountedResponse &rs) { settled << rs.echoed; });
    }
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return settled.size() == 2; }));
    settled.sort();
    EXPECT_EQ(settled, (QStringList{u"first"_s, u"second"_s}));
}


// A handler taking a unique_ptr receives ownership of the response, so RunCall no longer frees it.
// The test frees it before TearDown counts.
TEST_F(RunCallTest, AHandlerMayTakeTheResponseOver)
{
    QObject owner;
    std::unique_ptr<CountedResponse> kept;
    CountedRequest request;
    request.word = u"kept"_s;
    RunCall<CountedRequest, CountedResponse>(
        &owner, request, &echo,
        [&kept](const CountedRequest &, std::unique_ptr<CountedResponse> response) { kept = std::move(response); });
    ASSERT_TRUE(waitUntil([&] { return kept != nullptr; }));
    EXPECT_EQ(kept->echoed, u"kept"_s);
    kept.reset();
}

// RunCallThrough delivers through an existing timer, whose tag reads 1 once the answer has been
// handed back.
TEST_F(RunCallTest, ThroughAKeptTimerTheAnswerMarksItsTag)
{
    QObject owner;
    TKwoTimer *handBack = NewKwoTimer(&owner);
    QString echoed;
    CountedRequest request;
    request.word = u"tagged"_s;
    RunCallThrough<CountedRequest, CountedResponse>(
        handBack, request, &echo, [&echoed](const CountedRequest &, CountedResponse &rs) { echoed = rs.echoed; });
    ASSERT_TRUE(waitUntil([&] { return handBack->Tag() == 1; }));
    EXPECT_EQ(echoed, u"tagged"_s);
}

// The timer is a child of the owner passed in, so deleting the owner must also stop its hand-back.
TEST_F(RunCallTest, AKeptTimerFreedWithItsOwnerHandsNothingBack)
{
    expectNoHandlerAfterTheOwnerWent([](QObject *owner, auto operation, auto handler) {
        RunCallThrough<CountedRequest, CountedResponse>(NewKwoTimer(owner), CountedRequest{}, operation, handler);
    });
}

// RunWorkThrough moves a move-only result from the worker to a handler on the UI thread.
TEST_F(RunCallTest, WorkResultArrivesOnTheUiThread)
{
    QObject owner;
    TKwoTimer *handBack = NewKwoTimer(&owner);
    std::atomic<QThread *> ranOn{nullptr};
    QThread *deliveredOn = nullptr;
    std::unique_ptr<int> delivered;
    RunWorkThrough(
        handBack,
        [&ranOn] {
            ranOn = QThread::currentThread();
            return std::make_unique<int>(42);  // a result that can only move
        },
        [&](std::unique_ptr<int> result) {
            deliveredOn = QThread::currentThread();
            delivered = std::move(result);
        });
    ASSERT_TRUE(waitUntil([&] { return delivered != nullptr; }));
    EXPECT_EQ(*delivered, 42);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_NE(ranOn.load(), QCoreApplication::instance()->thread());
}

// PostCall takes a name, a request and an operation but no handler. The request dies at the end of
// the inner block while the worker is held, so the worker must use its own copy. sentLock guards
// sent, which is written on the worker and read here.
TEST_F(RunCallTest, APostedCallRunsOffTheUiThreadOnItsOwnCopy)
{
    std::atomic<QThread *> ranOn{nullptr};
    QString sent;
    std::mutex sentLock;
    Gate gate;
    {
        CountedRequest request;
        request.word = u"posted"_s;
        PostCall("posted call", request, [&](const CountedRequest &rq, QString &) {
            gate.wait();
            ranOn = QThread::currentThread();
            std::lock_guard lock(sentLock);
            sent = rq.word;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return gate.entered(); }));
    gate.open();
    ASSERT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }));
    std::lock_guard lock(sentLock);
    EXPECT_EQ(sent, u"posted"_s);
    EXPECT_NE(ranOn.load(), QCoreApplication::instance()->thread());
}


// Guards g_warnings, which the message handler fills from worker threads.
std::mutex g_logLock;
QStringList g_warnings;

// Keeps only warnings, each stored as "category: text".
void keepWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtWarningMsg)
        return;
    std::lock_guard lock(g_logLock);
    g_warnings << QString::fromUtf8(context.category) + u": "_s + text;
}

// A posted call whose operation leaves the text empty logs one warning under velmor.service with
// the call's name. The previous handler is restored before any assertion, so a failing check
// cannot leave keepWarning installed.
TEST_F(RunCallTest, APostedCallWithoutAnswerIsLoggedUnderItsName)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    PostCall("heartbeat", CountedRequest{}, [](const CountedRequest &, QString &text) { text.clear(); });
    const bool logged = waitUntil([] {
        std::lock_guard lock(g_logLock);
        return !g_warnings.isEmpty();
    });
    // Waiting for the worker to end before restoring the handler keeps a late warning from going
    // to the wrong handler.
    EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }));
    qInstallMessageHandler(previous);
    ASSERT_TRUE(logged);
    std::lock_guard lock(g_logLock);
    EXPECT_EQ(g_warnings, QStringList{u"velmor.service: heartbeat brought no answer"_s});
}

} // namespace
