#pragma once
// One typed way to run a service call: the request is copied into the worker, which owns
// it and the response while the call runs; the answer comes back once on the UI thread
// through a hand-back timer of its own, and never to an owner that is gone.

#include "KwoTimer.h"
#include "MyBaseVo.h"
#include "uKwoThreadObj.h"

#include <QObject>

#include <memory>
#include <type_traits>
#include <utility>

namespace velmor {

// Runs `operation(const Request &, Response &, QString &text)` on a worker of its own and
// then `handler(const Request &, Response &)` on the UI thread, unless `Owner` was freed
// first (its hand-back timer goes with it and frees both records). An empty answer, or an
// operation that throws, reaches the handler as "-100" / "处理超时。". Call on the UI thread.
// Each call has its own timer, so any number of calls may be in flight at once.
template <class Request, class Response, class Operation, class Handler>
void RunCall(QObject *Owner, Request request, Operation operation, Handler handler)
{
    static_assert(std::is_base_of_v<TBaseRequest, Request> && std::is_base_of_v<TBaseResponse, Response>);
    const TKwoTimerRef handBack = NewReleasedKwoTimer(Owner)->Ref();
    auto *ownRequest = new Request(std::move(request));
    ownRequest->ResultTimer = handBack;
    StartWorker(ownRequest, new Response,
                [operation = std::move(operation), handler = std::move(handler), handBack](
                    TWorkerObj *, TBaseRequest *rq, TBaseResponse *rs) {
                    QString text;
                    try {
                        operation(static_cast<const Request &>(*rq), static_cast<Response &>(*rs), text);
                    } catch (...) {
                        text.clear();  // reported to the handler as no answer
                    }
                    CompleteResponse(*rq, *rs, text);
                    handBack.Start(rq, rs, 1, [handler](TKwoTimer *, TBaseRequest *q, TBaseResponse *s) {
                        const std::unique_ptr<Request> doneRequest(static_cast<Request *>(q));
                        const std::unique_ptr<Response> doneResponse(static_cast<Response *>(s));
                        handler(std::as_const(*doneRequest), *doneResponse);
                    });
                });
}

} // namespace velmor
