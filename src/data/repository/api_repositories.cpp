/*
 * Runs the remote calls of the cinema, discount and app repositories and settles how each one's
 * failures are handled. Cinema calls pass through guarded and then confirmed, which rebuilds the
 * answer; the other two go straight to guardCall. The OnError value differs by call: Standard for
 * cinema, LogAndErrorSnackbar for the presenter and LogMessageOnly for the remote configuration.
 */
#include "data/repository/api_repositories.h"

#include "data/repository/repository_support.h"

using namespace repository_support;

namespace {

// The continuation runs in the thread of the context object, which here is the repository itself.
template<typename T>
QFuture<Result<T>> confirmed(QObject *context, QFuture<Result<T>> answer)
{
    return guardResult<T>(context, answer.then(context, [](const Result<T> &result) {
        // Both tests are needed: a success without a value must not be dereferenced, so it takes
        // the failure branch below.
        if (result.isSuccess && result.value)
            return Result<T>::succeeded(*result.value);
        return Result<T>::failedFrom(result);
    }),
                          OnError::Standard);
}

} // namespace

QFuture<Result<QList<MediaPost>>> CinemaRepositoryImpl::search(const QString &text)
{
    // The lambda holds text by reference, so it has to run before search returns.
    return confirmed<QList<MediaPost>>(this, vesk_future::guarded<Result<QList<MediaPost>>>([&] { return _remote->search(text); }));
}

QFuture<Result<GetRecentPostResponseModel>> CinemaRepositoryImpl::getRecentPosts()
{
    return confirmed<GetRecentPostResponseModel>(
        this, vesk_future::guarded<Result<GetRecentPostResponseModel>>([&] { return _remote->getRecentPosts(); }));
}

QFuture<Result<QList<MediaPost>>> CinemaRepositoryImpl::getPagedPosts(EpisodeContentType type, int page)
{
    return confirmed<QList<MediaPost>>(
        this, vesk_future::guarded<Result<QList<MediaPost>>>([&] { return _remote->getPagedPosts(type, page); }));
}

QFuture<Result<VeskSubtitle>> CinemaRepositoryImpl::getSubtitle(qint64 id)
{
    return confirmed<VeskSubtitle>(this, vesk_future::guarded<Result<VeskSubtitle>>([&] { return _remote->getSubtitle(id); }));
}

QFuture<Result<Presenter>> DiscountRepositoryImpl::getPresenterInfo()
{
    return guardCall<Presenter>(this, OnError::LogAndErrorSnackbar, [&] { return _remote->getPresenterInfo(); });
}

QFuture<Result<RemoteConfigModel>> AppRepositoryImpl::getRemoteConfig()
{
    return guardCall<RemoteConfigModel>(this, OnError::LogMessageOnly, [&] { return _service->getRemoteConfig(); });
}
