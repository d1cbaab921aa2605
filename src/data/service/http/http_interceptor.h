#pragma once

#include "data/service/http/future_support.h"
#include "data/service/http/http_types.h"

#include <QFuture>

// A stage every request of a client passes through. The defaults pass
// everything on unchanged.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;

    virtual QFuture<HttpRequestOptions> onRequest(HttpRequestOptions options)
    {
        return vesk_future::ready(std::move(options));
    }

    virtual QFuture<HttpResponse> onResponse(HttpResponse response)
    {
        return vesk_future::ready(std::move(response));
    }

    // Resolve with a response to answer the caller as if its request had
    // succeeded, or fail (with this error or another HttpError) to pass it on.
    virtual QFuture<HttpResponse> onError(HttpError error)
    {
        return vesk_future::failedWith<HttpResponse>(std::move(error));
    }
};
