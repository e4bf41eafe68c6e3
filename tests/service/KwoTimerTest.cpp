// Workers and hand-back timers: calls run off the UI thread, answers come back on it
// exactly once, never to an owner that is gone, and nothing they carry leaks.

#include "KwoTimer.h"
#include "MyBaseVo.h"
#include "TestEnv.h"
#include "uKwoThreadObj.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace velmor;
using namespace velmor::test;
using namespace Qt::StringLiterals;

namespace {

// Raised by each counted constructor and lowered by each destructor, so HandBackTest's TearDown
// finds zero only if every record made in a test was freed.
std::atomic<int> g_alive{0};

class CountedResponse : public TBaseResponse
{
public:
    CountedResponse() { ++g_alive; }
    ~CountedResponse() override { --g_alive; }
};

class CountedRequest : public TBaseRequest
{
public:
    CountedRequest() { ++g_alive; }
    ~CountedRequest() override { --g_alive; }
};

// The application object's thread is the one treated as the UI thread, where hand-backs must run.
QThread *uiThread()
{
    return QCoreApplication::instance()->thread();
}

// True once no worker is running; false if waitUntil gives up first.
bool workersDone()
{
    return waitUntil([] { return RunningWorkerCount() == 0; });
}

class HandBackTest : public ::testing::Test
{
protected:
    // Workers are awaited first, then pending events run so queued hand-backs can free their
    // records. Only after both is the live count checked.
    void TearDown() override
    {
        EXPECT_TRUE(workersDone());
        QCoreApplication::processEvents();
        EXPECT_EQ(g_alive.load(), 0) << "records leaked or freed twice";
    }
};

// The worker builds the response, frees the request itself and arms the timer with tag 1. The
// handler, run on the UI thread, frees the answer. Afterwards the timer keeps its tag and is no
// longer active.
TEST_F(HandBackTest, WorkerAnswerArrivesOnTheUiThreadOnce)
{
    QObject window;
    TKwoTimer *timer = NewKwoTimer(&window);
    std::atomic<QThread *> workerThread{nullptr};
    int deliveries = 0;
    QThread *deliveredOn = nullptr;
    QString body;

    auto *request = new CountedRequest;
    request->RequestID = u"id-1"_s;
    // From here the worker owns the request, which is why the lambda deletes it.
    StartWorker(request, [&, timer](TRecord *obj) {
        workerThread = QThread::currentThread();
        auto *req = static_cast<CountedRequest *>(obj);
        auto *response = new CountedResponse;
        CompleteResponse(*req, *response, u"{\"status\":0}"_s);
        delete req;
        // Start takes over the response. The handler receives it and must delete it, or TearDown
        // finds it still alive.
        timer->Start(response, 1, [&](TRecord *answer) {
            ++deliveries;
            deliveredOn = QThread::currentThread();
            body = static_cast<TBaseResponse *>(answer)->BodyText;
            delete answer;
        });
    });

    ASSERT_TRUE(waitUntil([&] { return deliveries > 0; }));
    // One more pass of the event loop gives a duplicate delivery the chance to show before
    // counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 1);
    EXPECT_NE(workerThread.load(), uiThread());
    EXPECT_EQ(deliveredOn, uiThread());
    EXPECT_EQ(body, u"{\"status\":0}"_s);
    EXPECT_EQ(timer->Tag(), 1);
    EXPECT_FALSE(timer->isActive());
}

// Both Starts come from a worker thread before the UI thread runs, and only the second reaches the
// handler. The first is never handed to it, so TearDown's count proves the timer freed it.
TEST_F(HandBackTest, SecondStartBeforeFiringDeliversOnlyTheLast)
{
    TKwoTimer timer;
    QStringList delivered;
    auto handler = [&](TRecord *answer) {
        delivered << static_cast<TBaseResponse *>(answer)->BodyText;
        delete answer;
    };
    std::thread([&] {
        auto *first = new CountedResponse;
        first->BodyText = u"first"_s;
        auto *second = new CountedResponse;
        second->BodyText = u"second"_s;
        timer.Start(first, 1, handler);
        timer.Start(second, 1, handler);
    }).join();

    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }));
    waitUntil([] { return false; }, 50);  // a second delivery would arrive now
    EXPECT_EQ(delivered, QStringList{u"second"_s});
}

// The queued hand-back is still pending when the owner is deleted, and the handler must never run.
// Afterwards the ref's four-argument Start returns false, and the live count shows it freed both
// records it was given.
TEST_F(HandBackTest, NoDeliveryAfterTheOwnerIsGone)
{
    auto *window = new QObject;
    TKwoTimerRef ref = NewKwoTimer(window)->Ref();
    bool delivered = false;
    std::thread([&] { ref.Start(new CountedResponse, 1, [&](TRecord *r) { delivered = true; delete r; }); }).join();
    delete window;  // before the UI thread got to the queued hand-back

    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(delivered);

    // A worker that arms only now finds the timer gone: nothing runs, nothing leaks.
    std::atomic<bool> armed{true};
    std::thread([&] {
        armed = ref.Start(new CountedRequest, new CountedResponse, 1,
                          [&](TKwoTimer *, TBaseRequest *, TBaseResponse *) { delivered = true; });
    }).join();
    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(armed.load());
    EXPECT_FALSE(delivered);
}

// NewReleasedKwoTimer's timer is reachable through the request's ResultTimer ref, fires once with
// itself as sender, and is then freed. The QPointer turns null when that happens.
TEST_F(HandBackTest, PerRequestTimerCarriesRequestAndResponseAndIsReleasedAfterwards)
{
    QObject window;
    auto *request = new CountedRequest;
    auto *response = new CountedResponse;
    TKwoTimer *timer = NewReleasedKwoTimer(&window);
    QPointer<TKwoTimer> watch(timer);
    request->RequestID = u"abc"_s;
    request->Context1 = u"/loadmore"_s;
    request->ResultTimer = timer->Ref();

    TKwoTimer *sender = nullptr;
    QString seenAction;
    // This form hands the worker both records, with ownership passing on to the timer's Start
    // inside it.
    StartWorker(request, response, [&](TWorkerObj *, TBaseRequest *req, TBaseResponse *resp) {
        resp->RequestID = req->RequestID;
        // Request and response move to the timer here, and the handler deletes both.
        req->ResultTimer.Start(req, resp, 1, [&](TKwoTimer *t, TBaseRequest *rq, TBaseResponse *rs) {
            sender = t;
            seenAction = rq->Context1;
            EXPECT_EQ(rs->RequestID, u"abc"_s);
            delete rq;
            delete rs;
        });
    });

    ASSERT_TRUE(waitUntil([&] { return sender != nullptr; }));
    EXPECT_EQ(sender, watch.data());
    EXPECT_EQ(seenAction, u"/loadmore"_s);
    // The release manager's sweep (every 1000 ms) frees the timer once it has fired.
    EXPECT_TRUE(waitUntil([&] { return watch.isNull(); }, 3000));
}

// No handler ever runs. The live count in TearDown shows that deleting an armed timer freed the
// request and response it held.
TEST_F(HandBackTest, TimerFreedWithAPendingAnswerFreesIt)
{
    auto *timer = new TKwoTimer;
    timer->Start(new CountedRequest, new CountedResponse, 1, [](TKwoTimer *, TBaseRequest *, TBaseResponse *) {});
    delete timer;
}

// The text form passes its string to the callback once, on a thread other than the UI thread.
TEST(WorkerTest, TextAndObjectFormsRunOffTheUiThread)
{
    std::atomic<QThread *> textThread{nullptr};
    std::atomic<int> calls{0};
    QString seenText;
    StartWorker(u"key-7"_s, [&](const QString &text) {
        seenText = text;
        textThread = QThread::currentThread();
        ++calls;
    });
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(seenText, u"key-7"_s);
    EXPECT_NE(textThread.load(), uiThread());
}

// A worker that throws, and one with an empty procedure, both end without taking the process down.
// The third worker still runs, and the running count returns to zero.
TEST(WorkerTest, AnExceptionEndsTheWorkerQuietly)
{
    std::atomic<bool> after{false};
    StartWorker(nullptr, TWorkerProc([](TRecord *) { throw std::runtime_error("lost"); }));
    StartWorker(nullptr, TWorkerProc());  // nothing assigned: ends at once
    StartWorker(u""_s, [&](const QString &) { after = true; });
    EXPECT_TRUE(workersDone());
    EXPECT_TRUE(after.load());
}

// Each of the twelve calls blocks until go is set. All twelve must be running at the same moment,
// so each call has its own thread.
TEST(WorkerTest, ManyCallsRunAtOnceNoneWaitsForAnother)
{
    constexpr int kCalls = 12;
    std::atomic<int> started{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < kCalls; ++i) {
        StartWorker(QString::number(i), [&](const QString &) {
            ++started;
            while (!go.load())
                QThread::msleep(1);
        });
    }
    // All are blocked at once: a pool would have left some waiting.
    EXPECT_TRUE(waitUntil([&] { return started.load() == kCalls; }));
    go = true;
    EXPECT_TRUE(workersDone());
}

// The program's end waits for a worker still inside a call: the probe's main returns while
// its worker is on the way into the process's first HTTP call.
TEST(WorkerTest, ProgramEndWaitsForAWorkerInsideItsCall)
{
    // The probe is run as a separate process. A normal exit with code 0 and exactly "worker
    // done\n" on stdout shows its worker finished before the process ended.
    QProcess probe;
    probe.start(binaryDir() + u"/tests/service/velmor-worker-exit-probe"_s, QStringList());
    ASSERT_TRUE(probe.waitForFinished(60000)) << qPrintable(probe.errorString());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(probe.readAllStandardOutput(), QByteArrayLiteral("worker done\n"));
}

} // namespace
