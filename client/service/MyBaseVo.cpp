/*
 * Completes a worker's response from its request: copies the id, Context1 and Context2 (Context3
 * stays behind), then stores the body text, or, when it is empty, the no-answer status and text.
 */
#include "MyBaseVo.h"

namespace velmor {

void CompleteResponse(const TBaseRequest &Request, TBaseResponse &Response, const QString &Text)
{
    Response.RequestID = Request.RequestID;
    Response.Context1 = Request.Context1;
    Response.Context2 = Request.Context2;
    if (Text.isEmpty())
        MarkNoAnswer(Response);
    else
        Response.BodyText = Text;
}

void MarkNoAnswer(TBaseResponse &Response)
{
    Response.BodyText = kNoAnswerText;
    Response.status = kStatusNoAnswer;
}

} // namespace velmor
