#pragma once
// The one-shot hand-back timer: a worker arms it with its answer, and the handler runs
// once on the UI thread at the timer's next tick.

#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace velmor {

class TRecord;
class TBaseRequest;
class TBaseResponse;
class TKwoTimer;
struct KwoTimerState;

// A window method that takes one argument (an object; for text workers see uKwoThreadObj).
using TWorkerProc = std::function<void(TRecord *Obj)>;
// The request handler of the second `Start` form.
using TKwoTimerRequestProc =
    std::function<void(TKwoTimer *Sender, TBaseRequest *Request, TBaseResponse *Response)>;

// A reference to a hand-back timer that a worker may hold and arm safely while the
// timer's owner can be freed on the UI thread: arming a timer that is gone does nothing
// (and frees what it would have carried).
class TKwoTimerRef
{
public:
    TKwoTimerRef() = default;

    bool isNull() const { return !m_state; }
    // Both return false when the timer no longer exists.
    bool Start(TRecord *Obj, int Interval, TWorkerProc Proc) const;
    bool Start(TBaseRequest *Request, TBaseResponse *Response, int Interval,
               TKwoTimerRequestProc Proc) const;

private:
    friend class TKwoTimer;
    explicit TKwoTimerRef(std::shared_ptr<KwoTimerState> state) : m_state(std::move(state)) {}

    std::shared_ptr<KwoTimerState> m_state;
};

class TKwoTimer : public QTimer
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
public:
    // Disabled until `Start`; freed with its owner (a window) when it has one.
    explicit TKwoTimer(QObject *Owner = nullptr);
    ~TKwoTimer() override;

    // Both forms are safe from any thread. The timer owns what it carries until its
    // handler runs: the handler takes it over. A second `Start` before the timer fired
    // replaces the first (whose records are freed); a timer freed before it fired frees
    // what it carries and runs nothing.
    void Start(TRecord *Obj, int Interval, TWorkerProc Proc);
    void Start(TBaseRequest *Request, TBaseResponse *Response, int Interval,
               TKwoTimerRequestProc Proc);

    // For workers that may outlive this timer's owner.
    TKwoTimerRef Ref() const { return TKwoTimerRef(m_state); }

    // 1 once the timer has fired and its handler has run.
    int Tag() const { return m_tag.load(); }
    void setTag(int value) { m_tag.store(value); }

private Q_SLOTS:
    void startArmed();

private:
    void fire();

    std::shared_ptr<KwoTimerState> m_state;
    std::atomic<int> m_tag{0};
};

// A disabled hand-back timer owned by `Owner` (or by nobody). Call on the UI thread.
TKwoTimer *NewKwoTimer(QObject *Owner);
// A per-request hand-back timer: as NewKwoTimer, and handed to the release manager, which
// frees it at its first sweep after the timer fired. Call on the UI thread.
TKwoTimer *NewReleasedKwoTimer(QObject *Owner);

} // namespace velmor
