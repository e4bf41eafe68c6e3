#include "KwoTimer.h"

#include "MyBaseVo.h"
#include "ThreadHandOff.h"
#include "uReleaseManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace velmor {
namespace {

// Frees each record once (a caller may pass one record in two roles), sparing `keep1`
// and `keep2`.
void freeDistinct(std::initializer_list<TRecord *> records, const TRecord *keep1 = nullptr,
                  const TRecord *keep2 = nullptr)
{
    std::vector<TRecord *> freed;
    for (TRecord *record : records) {
        if (!record || record == keep1 || record == keep2
            || std::find(freed.begin(), freed.end(), record) != freed.end())
            continue;
        freed.push_back(record);
        delete record;
    }
}

} // namespace

// What an armed timer carries, shared with the references that workers hold. The lock
// also keeps the timer from going away while a worker posts to it.
struct KwoTimerState
{
    std::mutex lock;
    TKwoTimer *timer = nullptr;
    bool pending = false;
    TRecord *obj = nullptr;
    TWorkerProc proc;
    TBaseRequest *request = nullptr;
    TBaseResponse *response = nullptr;
    TKwoTimerRequestProc requestProc;
    int interval = 1;

    // Under the lock: frees what an armed but undelivered timer carries, except the
    // records that the new arming carries again.
    void dropPayload(const TRecord *keep1 = nullptr, const TRecord *keep2 = nullptr)
    {
        freeDistinct({obj, request, response}, keep1, keep2);
        obj = nullptr;
        request = nullptr;
        response = nullptr;
        proc = nullptr;
        requestProc = nullptr;
        pending = false;
    }

    // Under the lock. The timer starts on its own (UI) thread; posting by slot name keeps
    // every object that crosses threads inside Qt. The lock orders what the timer carries.
    void arm(int newInterval)
    {
        pending = true;
        interval = newInterval;
        handOffRelease(this);
        handOffPost([this] { QMetaObject::invokeMethod(timer, "startArmed", Qt::QueuedConnection); });
    }
};

// Both forms work on their own reference to the state: this reference may live inside a
// record they free (a request carries its result timer), which must not free the state
// while its lock is held.
bool TKwoTimerRef::Start(TRecord *Obj, int Interval, TWorkerProc Proc) const
{
    const std::shared_ptr<KwoTimerState> state = m_state;
    if (!state) {
        freeDistinct({Obj});
        return false;
    }
    std::lock_guard guard(state->lock);
    if (!state->timer) {
        freeDistinct({Obj});
        return false;
    }
    if (state->pending)
        state->dropPayload(Obj);
    state->obj = Obj;
    state->proc = std::move(Proc);
    state->request = nullptr;
    state->response = nullptr;
    state->requestProc = nullptr;
    state->arm(Interval);
    return true;
}

bool TKwoTimerRef::Start(TBaseRequest *Request, TBaseResponse *Response, int Interval,
                         TKwoTimerRequestProc Proc) const
{
    const std::shared_ptr<KwoTimerState> state = m_state;
    if (!state) {
        freeDistinct({Request, Response});
        return false;
    }
    std::lock_guard guard(state->lock);
    if (!state->timer) {
        freeDistinct({Request, Response});
        return false;
    }
    if (state->pending)
        state->dropPayload(Request, Response);
    state->obj = nullptr;
    state->proc = nullptr;
    state->request = Request;
    state->response = Response;
    state->requestProc = std::move(Proc);
    state->arm(Interval);
    return true;
}

TKwoTimer::TKwoTimer(QObject *Owner)
    : QTimer(Owner)
    , m_state(std::make_shared<KwoTimerState>())
{
    m_state->timer = this;
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &TKwoTimer::fire);
}

TKwoTimer::~TKwoTimer()
{
    std::lock_guard guard(m_state->lock);
    m_state->timer = nullptr;
    if (m_state->pending)
        m_state->dropPayload();
}

void TKwoTimer::Start(TRecord *Obj, int Interval, TWorkerProc Proc)
{
    Ref().Start(Obj, Interval, std::move(Proc));
}

void TKwoTimer::Start(TBaseRequest *Request, TBaseResponse *Response, int Interval,
                      TKwoTimerRequestProc Proc)
{
    Ref().Start(Request, Response, Interval, std::move(Proc));
}

void TKwoTimer::startArmed()
{
    handOffAcquire(m_state.get());
    int interval = 0;
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->pending)
            return;
        interval = m_state->interval;
    }
    start(interval);
}

void TKwoTimer::fire()
{
    stop();
    TRecord *obj = nullptr;
    TWorkerProc proc;
    TBaseRequest *request = nullptr;
    TBaseResponse *response = nullptr;
    TKwoTimerRequestProc requestProc;
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->pending)
            return;  // a later arming of a delivery that has already run
        m_state->pending = false;
        obj = std::exchange(m_state->obj, nullptr);
        proc = std::move(m_state->proc);
        request = std::exchange(m_state->request, nullptr);
        response = std::exchange(m_state->response, nullptr);
        requestProc = std::move(m_state->requestProc);
        m_state->proc = nullptr;
        m_state->requestProc = nullptr;
    }
    if (requestProc)
        requestProc(this, request, response);
    else if (proc)
        proc(obj);
    else
        freeDistinct({obj, request, response});  // nobody to take them over
    setTag(1);
}

TKwoTimer *NewKwoTimer(QObject *Owner)
{
    return new TKwoTimer(Owner);
}

TKwoTimer *NewReleasedKwoTimer(QObject *Owner)
{
    TKwoTimer *timer = NewKwoTimer(Owner);
    ReleaseManager().Release(timer);
    return timer;
}

} // namespace velmor
