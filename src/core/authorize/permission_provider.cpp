/*
 * Answers questions about the signed-in user from the claims in the stored token, keeping no token
 * between calls. Each question goes through currentToken, which reads the store with _read and,
 * for an expired token, runs the refresh and reads once more. Results travel through promises
 * settled in continuations bound to this object, so those run in its thread. A store failure
 * passes down the same chain to the caller, while a missing token becomes false or none only at
 * the last step.
 */
#include "core/authorize/permission_provider.h"

#include "core/util/jwt_helper.h"
#include "core/util/log.h"

#include <QPromise>

#include <exception>
#include <memory>

namespace {
template <class T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    // A QPromise destroyed before finish cancels its future, so this must come before the return.
    promise.finish();
    return future;
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

PermissionProvider::PermissionProvider(ReadToken readToken, Refresh refresh, QObject *parent)
    : QObject(parent), _readToken(std::move(readToken)), _refresh(std::move(refresh))
{
}

QFuture<std::optional<QString>> PermissionProvider::_read()
{
    using Token = std::optional<QString>;
    // QPromise can only be moved, so settle and unreadable share one through the pointer; exactly
    // one of them finishes it.
    auto promise = std::make_shared<QPromise<Token>>();
    QFuture<Token> result = promise->future();
    promise->start();
    auto settle = [promise](Token token) {
        promise->addResult(std::move(token));
        promise->finish();
    };
    // Nothing is remembered of a failed read: the next one asks the store again.
    auto unreadable = [promise](std::exception_ptr error) {
        const QString reason = describe(error);
        Log::e(QStringLiteral("Stored token unreadable: ") + reason);
        promise->setException(std::make_exception_ptr(StoredSignInUnreadable(reason.toStdString())));
        promise->finish();
    };
    QFuture<Token> read;
    try {
        read = _readToken ? _readToken() : readyFuture(Token());
    } catch (...) {
        unreadable(std::current_exception());
        return result;
    }
    read.then(this, [settle, unreadable](QFuture<Token> done) {
            Token token;
            try {
                // Rethrows the read's error. A failed future also counts as cancelled, so without
                // this call the check below would take a failure for a missing token.
                done.waitForFinished();
                if (!done.isCanceled() && done.resultCount() > 0)
                    token = done.result();
            } catch (...) {
                unreadable(std::current_exception());
                return;
            }
            // An empty text is no token either.
            if (token && token->isEmpty())
                token.reset();
            // A read cancelled without an error skips the step above; onCanceled then answers with
            // no token, or the caller would never get a result.
            settle(std::move(token));
        }).onCanceled(this, [settle] { settle(std::nullopt); });
    return result;
}

QFuture<std::optional<QString>> PermissionProvider::currentToken()
{
    using Token = std::optional<QString>;
    auto promise = std::make_shared<QPromise<Token>>();
    QFuture<Token> result = promise->future();
    promise->start();
    // A read's token, or its failure, is the answer.
    auto pass = [promise](QFuture<Token> read) {
        try {
            promise->addResult(read.result());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    _read().then(this, [this, pass](QFuture<Token> read) {
        Token token;
        try {
            token = read.result();
        } catch (...) {
            pass(read);
            return;
        }
        // Without a token there is nothing to refresh, so the first read is already the answer.
        if (!token || !JWTHelper::isExpired(*token)) {
            pass(read);
            return;
        }
        QFuture<void> refreshed;
        try {
            if (!_refresh)
                throw std::runtime_error("no token refresh is installed");
            refreshed = _refresh();
        } catch (...) {
            Log::e(QStringLiteral("Token refresh failed to start: ") + describe(std::current_exception()));
            // A refresh that cannot start is replaced by a finished one, so the second read still
            // runs and the kept token can answer.
            QPromise<void> done;
            refreshed = done.future();
            done.start();
            done.finish();
        }
        // Whatever the refresh did, the store now holds what counts.
        auto again = [this, pass] { _read().then(this, pass); };
        // Success and failure go through then, cancellation through onCanceled. The second read is
        // passed on without another expiry check, so one call refreshes at most once.
        refreshed.then(this, [again](QFuture<void>) { again(); }).onCanceled(this, again);
    });
    return result;
}

QFuture<bool> PermissionProvider::isAuthorized()
{
    // The continuation takes the value, not the future, so a failed read skips it and reaches the
    // caller as an error instead of false.
    return currentToken().then(this, [](const std::optional<QString> &token) {
        return token && JWTHelper::isVerified(*token);
    });
}

QFuture<bool> PermissionProvider::guarantees(int permission)
{
    return currentToken().then(this, [permission](const std::optional<QString> &token) {
        return token && JWTHelper::getPermissions(*token).contains(permission);
    });
}

QFuture<std::optional<AccountInfoModel>> PermissionProvider::getAccountInfo()
{
    return currentToken().then(this, [](const std::optional<QString> &token) -> std::optional<AccountInfoModel> {
        if (!token)
            return std::nullopt;
        // A token without a name still gives an account, with an empty name.
        return AccountInfoModel(JWTHelper::getName(*token).value_or(QString()), JWTHelper::getMobile(*token),
                                JWTHelper::getEmail(*token), *token);
    });
}
