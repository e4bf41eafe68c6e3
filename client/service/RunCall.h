#pragma once
// One typed way to run a service call: the request is copied into the worker, which owns
// it and the response while the call runs; the answer comes back once on the UI thread
// through a hand-back timer, and never to an owner that is gone.

#include "KwoTimer.h"
#include "MyBaseVo.h"
#include "VelmorLog.h"
#include "uKwoThreadObj.h"

#include <QObject>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmor {

namespace detail {

// A handler takes the answer as `(const Request &, Response &)`, or takes the response over
// as `(const Request &, std::unique_ptr<Response>)` to keep it.
template <class Request, class Response, class Handler>
void deliverAnswer(const Handler &handler, const Request &request, std::unique_ptr<Response> response)
{
    if constexpr (std::is_invocable_v<const Handler &, const Request &, std::unique_ptr<Response>>)
        handler(request, std::move(response));
    else
        handler(request, *response);
}

template <class Request, class Response, class Operation, class Handler>
void runCallThrough(const TKwoTimerRef &handBack, Request request, Operation operation, Handler handler)
{
    static_assert(std::is_base_of_v<TBaseRequest, Request> && std::is_base_of_v<TBaseResponse, Response>);
    auto *ownRequest = new Request(std::move(request));
    ownRequest->ResultTimer = handBack;
    StartWorker(ownRequest, new Response,
                [operation = std::move(operation), handler = std::move(handler), handBack](
                    TWorkerObj *, TBaseRequest *rq, TBaseResponse *rs) {
                    QString text;
                    try {
                        operation(static_cast<const Request &>(*rq), static_cast<Response &>(*rs), text);
                    } catch (const std::exception &error) {
                        qCWarning(lcService) << "service call failed, handled as no answer:" << error.what();
                        text.clear();
                    } catch (...) {
                        qCWarning(lcService) << "service call failed, handled as no answer";
                        text.clear();
                    }
                    CompleteResponse(*rq, *rs, text);
                    handBack.Start(rq, rs, 1, [handler](TKwoTimer *, TBaseRequest *q, TBaseResponse *s) {
                        const std::unique_ptr<Request> doneRequest(static_cast<Request *>(q));
                        deliverAnswer<Request, Response>(handler, *doneRequest,
                                                         std::unique_ptr<Response>(static_cast<Response *>(s)));
                    });
                });
}

// What a worker of RunWorkThrough hands back.
template <class Result>
class TWorkResult : public TRecord
{
public:
    explicit TWorkResult(Result value) : Value(std::move(value)) {}
    Result Value;
};

} // namespace detail

// Runs `operation(const Request &, Response &, QString &text)` on a worker of its own and
// then `handler(const Request &, Response &)` on the UI thread, unless `Owner` was freed
// first (its hand-back timer goes with it and frees both records). An empty answer, or an
// operation that throws, reaches the handler as "-100" / "处理超时。". Call on the UI thread.
// Each call has its own timer, so any number of calls may be in flight at once.
template <class Request, class Response, class Operation, class Handler>
void RunCall(QObject *Owner, Request request, Operation operation, Handler handler)
{
    detail::runCallThrough<Request, Response>(NewReleasedKwoTimer(Owner)->Ref(), std::move(request),
                                              std::move(operation), std::move(handler));
}

// As RunCall, but the answer comes back through `HandBack`, a timer the caller keeps (its
// Tag shows that an answer was handled): an answer still waiting on it when the next one
// arrives is freed unhandled, and nothing is handled once the timer is gone.
template <class Request, class Response, class Operation, class Handler>
void RunCallThrough(TKwoTimer *HandBack, Request request, Operation operation, Handler handler)
{
    detail::runCallThrough<Request, Response>(HandBack->Ref(), std::move(request), std::move(operation),
                                              std::move(handler));
}

// Runs `work()` on a worker of its own and hands what it returns to `handler(Result)` on
// the UI thread through `HandBack` after `IntervalMs`, as RunCallThrough does. A `work`
// that throws hands nothing back.
template <class Work, class Handler>
void RunWorkThrough(TKwoTimer *HandBack, Work work, Handler handler, int IntervalMs = 1)
{
    using Result = std::invoke_result_t<Work &>;
    StartWorker(QString(), [work = std::move(work), handler = std::move(handler), handBack = HandBack->Ref(),
                            IntervalMs](const QString &) mutable {
        handBack.Start(new detail::TWorkResult<Result>(work()), IntervalMs, [handler](TRecord *done) {
            const std::unique_ptr<detail::TWorkResult<Result>> result(static_cast<detail::TWorkResult<Result> *>(done));
            handler(std::move(result->Value));
        });
    });
}

// As RunWorkThrough, through a timer of its own that `Owner` frees (as RunCall's).
template <class Work, class Handler>
void RunWork(QObject *Owner, Work work, Handler handler)
{
    RunWorkThrough(NewReleasedKwoTimer(Owner), std::move(work), std::move(handler));
}

// Runs `operation(const Request &, QString &text)` on a worker of its own for a call whose
// answer nobody waits for; a call that brings no answer is logged under `What`.
template <class Request, class Operation>
void PostCall(const char *What, Request request, Operation operation)
{
    StartWorker(QString(), [What, request = std::move(request), operation = std::move(operation)](const QString &) {
        QString text;
        operation(std::as_const(request), text);
        if (text.isEmpty())
            qCWarning(lcService) << What << "brought no answer";
    });
}

} // namespace velmor
