#include "data/repository/repository_support.h"
#include "data/service/http/future_support.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPromise>

using namespace vesk_future;

namespace {

// A future whose source went away without an answer, as a dropped job's does: cancelled, no result.
template <class T>
QFuture<T> cancelledFuture()
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    return future; // the promise ends here unfinished: the future is cancelled
}

template <class T>
bool failsCancelled(QFuture<T> future)
{
    try {
        takeResult(future);
    } catch (const FutureCancelled &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

// Each helper turns a cancelled source into an error its caller sees; none reads the missing result.
TEST(FutureSupport, ACancelledSourceIsAnErrorUnderEveryHelper)
{
    QObject context;
    struct Case
    {
        const char *name;
        std::function<bool()> run; // true when the cancellation came out as the helper's error
    };
    const Case cases[] = {
        {"takeResult", [] { return failsCancelled(cancelledFuture<int>()); }},
        {"takeResult, void", [] { return failsCancelled(cancelledFuture<void>()); }},
        {"whenDone",
         [&] {
             int calls = 0;
             bool cancelled = false;
             whenDone(cancelledFuture<int>(), &context, [&](QFuture<int> done) {
                 ++calls;
                 cancelled = failsCancelled(done);
             });
             return waitUntil([&] { return calls > 0; }, 20000) && cancelled && calls == 1;
         }},
        {"thenAsync",
         [&] {
             bool stepRan = false;
             auto next = thenAsync<int>(cancelledFuture<int>(), &context, [&](int v) {
                 stepRan = true;
                 return ready(v);
             });
             return waitFor(next, 20000) && failsCancelled(next) && !stepRan;
         }},
        {"thenOrElse",
         [&] {
             std::exception_ptr seen;
             auto next = thenOrElse<int>(
                 cancelledFuture<QString>(), &context, [](const QString &) { return 1; },
                 [&](const std::exception_ptr &error) {
                     seen = error;
                     return -1;
                 });
             return waitFor(next, 20000) && takeResult(next) == -1 && failsCancelled(failed<int>(seen));
         }},
        {"thenOrElse, void",
         [&] {
             bool failedOnce = false;
             auto next = thenOrElse<void>(
                 cancelledFuture<void>(), &context, [] {}, [&](const std::exception_ptr &) { failedOnce = true; });
             return waitFor(next, 20000) && failedOnce;
         }},
        {"guardResult",
         [&] {
             auto guarded = repository_support::guardResult<int>(&context, cancelledFuture<Result<int>>(),
                                                                 repository_support::OnError::LogOnly);
             return waitFor(guarded, 20000) && !takeResult(guarded).isSuccess && takeResult(guarded).code == 601;
         }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.run()) << c.name;
}

// What the error handed to thenOrElse is: the cancellation by its own type.
TEST(FutureSupport, ThenOrElseHandsOnTheCancellationAndTheSourcesOwnError)
{
    QObject context;
    auto kindOf = [&](QFuture<int> source) {
        auto next = thenOrElse<QString>(
            source, &context, [](int v) { return QString::number(v); },
            [](const std::exception_ptr &error) -> QString {
                try {
                    std::rethrow_exception(error);
                } catch (const FutureCancelled &) {
                    return QStringLiteral("cancelled");
                } catch (const std::runtime_error &e) {
                    return QString::fromUtf8(e.what());
                }
            });
        EXPECT_TRUE(waitFor(next, 20000));
        return takeResult(next);
    };
    EXPECT_EQ(kindOf(cancelledFuture<int>()), QStringLiteral("cancelled"));
    EXPECT_EQ(kindOf(failedWith<int>(std::runtime_error("refused"))), QStringLiteral("refused"));
    EXPECT_EQ(kindOf(ready(7)), QStringLiteral("7"));
}
