/*
 * Runs account calls against the server and keeps the resulting identifier and tokens in the token
 * storage. Login, verification and password reset end in storeLogin, which opens a new session;
 * signup and forgetPassword store just the user identifier, which the code-based calls read back
 * later. Token refresh runs one at a time and compares the storage's session number again after
 * its waits, so a login or logout that happens meanwhile wins. Both classes therefore have to be
 * given the same TokenStorage.
 */
#include "data/repository/auth_repository_impl.h"

#include "data/repository/repository_support.h"

using namespace repository_support;
using namespace vesk_future;

namespace {

// Thrown when a stored value or the value of a successful answer is absent. It is raised inside
// the guarded calls, so it travels the same error path as a failed request.
class MissingValueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An absent text and an empty one both count as missing, so the refresh never sends a request with
// a blank identifier or token.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote,
                                       std::shared_ptr<TokenStorage> storage, CheckMovieSource checkMovieSource,
                                       QObject *parent)
    : QObject(parent)
    , _remote(std::move(remote))
    , _storage(std::move(storage))
    , _checkMovieSource(std::move(checkMovieSource))
{
}

// Turns an absent identifier into an error, so the continuations of signupVerify, resendVerifyCode
// and resetPassword run with a real value and need no check of their own. The identifier comes
// from an earlier storeUserId or storeLogin.
QFuture<QString> AuthRepositoryImpl::requireUserId()
{
    return _storage->userId().then(this, [](const std::optional<QString> &id) {
        if (!id)
            throw MissingValueError("no user identifier is stored");
        return *id;
    });
}

// Writes one value after another, each started from the previous write's future, and yields the
// server's answer once the chain is through. An unsuccessful answer is passed on before anything
// is touched, so a wrong password leaves the current session and its tokens as they were.
QFuture<Result<ResponseModelLogin>> AuthRepositoryImpl::storeLogin(Result<ResponseModelLogin> answer,
                                                                   bool checkMovieSource)
{
    using R = Result<ResponseModelLogin>;
    if (!answer.isSuccess)
        return ready(answer);
    // Checked before nextSession, so a success without a value does not end the session that is
    // running.
    if (!answer.value)
        throw MissingValueError("the account answer carries no value");
    const ResponseModelLogin value = *answer.value;
    // A new session begins: a refresh of the one before, still under way, stores nothing.
    _storage->nextSession();
    QFuture<void> stored = _storage->setUserId(value.id);
    // An account that is not verified yet gets its identifier stored but no tokens. For example, a
    // login answered with isNotVerified set leaves the identifier for signupVerify, whose own
    // answer then brings the tokens through this same method.
    if (!value.isNotVerified) {
        stored = thenAsync<void>(stored, this, [this, value] { return _storage->setJwtToken(value.jwtToken); });
        stored = thenAsync<void>(stored, this, [this, value] { return _storage->setRefreshToken(value.refreshToken); });
    }
    // Needs all three: a caller that asks for the check, an address in the answer and a callback
    // that is set. signupVerify passes false, so it skips the check even when the answer has an
    // address.
    if (checkMovieSource && value.movieSourceAddress && _checkMovieSource) {
        const QString address = *value.movieSourceAddress;
        stored = thenAsync<void>(stored, this, [this, address] {
            // The check's outcome is not examined; its failure does not fail the login.
            auto promise = startedPromise<void>();
            // The handler finishes the promise without reading the check's future, which is how an
            // error in it gets dropped. The login still waits for the check to end, however it
            // ends.
            whenDone(guarded<void>([&] { return _checkMovieSource(address); }), this,
                     [promise](QFuture<void>) { promise->finish(); });
            return promise->future();
        });
    }
    return thenAsync<R>(stored, this, [answer] { return ready(answer); });
}

// Stores the identifier that the following verification step needs. It opens no new session and
// leaves the tokens alone, since neither a signup nor a forgotten password logs the user in.
QFuture<Result<ResponseModelSignup>> AuthRepositoryImpl::storeUserId(Result<ResponseModelSignup> answer)
{
    using R = Result<ResponseModelSignup>;
    if (!answer.isSuccess)
        return ready(answer);
    if (!answer.value)
        throw MissingValueError("the account answer carries no value");
    return thenAsync<R>(_storage->setUserId(answer.value->id), this, [answer] { return ready(answer); });
}

QFuture<Result<ResponseModelLogin>> AuthRepositoryImpl::login(const QString &username, const QString &password)
{
    using R = Result<ResponseModelLogin>;
    // The body captures the parameters by reference, so guardCall has to run it before this method
    // returns. Continuations that run later capture what they need by value.
    return guardCall<ResponseModelLogin>(this, OnError::Standard, [&] {
        RequestModelLogin request;
        request.username = username;
        request.password = password;
        return thenAsync<R>(_remote->login(request), this, [this](R answer) { return storeLogin(answer, true); });
    });
}

QFuture<Result<ResponseModelSignup>> AuthRepositoryImpl::signup(const QString &name, const QString &username,
                                                                const QString &password, int loginType)
{
    using R = Result<ResponseModelSignup>;
    return guardCall<ResponseModelSignup>(this, OnError::Standard, [&] {
        RequestModelSignup request;
        request.name = name;
        request.username = username;
        request.password = password;
        request.loginType = loginType;
        return thenAsync<R>(_remote->signup(request), this, [this](R answer) { return storeUserId(answer); });
    });
}

QFuture<Result<ResponseModelLogin>> AuthRepositoryImpl::signupVerify(const QString &verifyCode)
{
    using R = Result<ResponseModelLogin>;
    return guardCall<ResponseModelLogin>(this, OnError::Standard, [&] {
        // verifyCode is copied into this continuation because the caller's string may be gone by
        // the time the stored identifier has been read.
        return thenAsync<R>(requireUserId(), this, [this, verifyCode](const QString &id) {
            RequestModelSignupVerify request;
            request.clientId = id;
            request.verifyCode = verifyCode;
            return thenAsync<R>(_remote->signupVerify(request), this,
                                [this](R answer) { return storeLogin(answer, false); });
        });
    });
}

QFuture<Result<Empty>> AuthRepositoryImpl::resendVerifyCode()
{
    using R = Result<Empty>;
    return guardCall<Empty>(this, OnError::Standard, [&] {
        return thenAsync<R>(requireUserId(), this, [this](const QString &id) {
            RequestModelResendVerifyCode request;
            request.clientId = id;
            return _remote->resendVerifyCode(request);
        });
    });
}

QFuture<Result<ResponseModelSignup>> AuthRepositoryImpl::forgetPassword(const QString &username)
{
    using R = Result<ResponseModelSignup>;
    return guardCall<ResponseModelSignup>(this, OnError::Standard, [&] {
        RequestModelForgetPassword request;
        request.username = username;
        return thenAsync<R>(_remote->forgetPassword(request), this, [this](R answer) { return storeUserId(answer); });
    });
}

// The answer is handled like a login: the new tokens replace the stored ones and the movie-source
// check runs, so the user need not log in again with the new password.
QFuture<Result<ResponseModelLogin>> AuthRepositoryImpl::resetPassword(const QString &verifyCode,
                                                                      const QString &newPassword)
{
    using R = Result<ResponseModelLogin>;
    return guardCall<ResponseModelLogin>(this, OnError::Standard, [&] {
        return thenAsync<R>(requireUserId(), this, [this, verifyCode, newPassword](const QString &id) {
            RequestModelResetPassword request;
            request.clientId = id;
            request.verifyCode = verifyCode;
            request.newPassword = newPassword;
            return thenAsync<R>(_remote->resetPassword(request), this,
                                [this](R answer) { return storeLogin(answer, true); });
        });
    });
}

// Works in a fixed order: end the session, read the refresh token, clear the stored values, then
// tell the server. The token has to be read before the clearing, because the request still needs
// it afterwards.
QFuture<Result<Empty>> AuthRepositoryImpl::logout()
{
    using R = Result<Empty>;
    // The session ends now: a refresh answered after this stores nothing.
    _storage->nextSession();
    return guardCall<Empty>(this, OnError::LogOnly, [&] {
        // A store that cannot be read still lets the user out: the stored values
        // go, and the logout fails with the store's error (no request is sent).
        auto read = startedPromise<std::pair<std::optional<QString>, std::exception_ptr>>();
        whenDone(guarded<std::optional<QString>>([&] { return _storage->refreshToken(); }), this,
                 [read](QFuture<std::optional<QString>> done) {
                     try {
                         read->addResult(std::make_pair(takeResult(done), std::exception_ptr()));
                     } catch (...) {
                         // The error is carried as a value beside an empty token instead of
                         // failing the future, so the clearing below still runs. It is thrown
                         // again once the values are gone.
                         read->addResult(std::make_pair(std::optional<QString>(), std::current_exception()));
                     }
                     read->finish();
                 });
        using Read = std::pair<std::optional<QString>, std::exception_ptr>;
        return thenAsync<R>(read->future(), this, [this](const Read &stored) {
            // The stored values go whatever the server answers.
            QFuture<void> cleared = _storage->setUserId(std::nullopt);
            cleared = thenAsync<void>(cleared, this, [this] { return _storage->setJwtToken(std::nullopt); });
            cleared = thenAsync<void>(cleared, this, [this] { return _storage->setRefreshToken(std::nullopt); });
            // stored is captured by value: it now holds the last copy of the refresh token, the
            // storage having just been cleared.
            return thenAsync<R>(cleared, this, [this, stored] {
                if (stored.second)
                    std::rethrow_exception(stored.second);
                if (!stored.first)
                    throw MissingValueError("logout: no refresh token is stored");
                RequestModelLogout request;
                request.refreshToken = *stored.first;
                return _remote->logout(request);
            });
        });
    });
}

AuthTokenRepositoryImpl::AuthTokenRepositoryImpl(std::shared_ptr<AuthTokenRemoteDataSource> remote,
                                                 std::shared_ptr<TokenStorage> storage, QObject *parent)
    : QObject(parent)
    , _remote(std::move(remote))
    , _storage(std::move(storage))
{
}

// Every caller gets its own promise, and the one that finds the list otherwise empty starts the
// work. With three calls in a row, the first sees a size of 1 and starts the refresh, while the
// second and third see 2 and 3 and just wait. No lock guards the list, so calls must come from the
// thread on which the completion runs.
QFuture<RefreshAuthTokenEither> AuthTokenRepositoryImpl::refreshAuthToken()
{
    // The server spends a refresh token once: a second refresh started before
    // the first has stored its new pair would send the spent token, and its
    // refusal would delete the user's tokens. Callers meanwhile share one.
    using E = RefreshAuthTokenEither;
    auto promise = startedPromise<E>();
    QFuture<E> result = promise->future();
    _waiting.push_back(promise);
    if (_waiting.size() > 1)
        return result;
    whenDone(_refreshOnce(), this, [this](QFuture<E> done) {
        // Preset to a failure, so an error thrown by the refresh still gives the waiting callers
        // an answer.
        E outcome = E::left(std::make_shared<UnExpectedFailure>());
        try {
            outcome = takeResult(done);
        } catch (...) {
        }
        // The list is emptied before any promise is finished. A caller that reacts by asking for
        // another refresh then finds it empty and starts a new one; otherwise it would join a run
        // that is already over and wait for good.
        const auto waiting = std::exchange(_waiting, {});
        for (const auto &p : waiting) {
            p->addResult(outcome);
            p->finish();
        }
    });
    return result;
}

QFuture<RefreshAuthTokenEither> AuthTokenRepositoryImpl::_refreshOnce()
{
    using E = RefreshAuthTokenEither;
    // The session this refresh serves. A logout or a login while the answer is
    // under way moves it on: then the answer neither stores a pair (that would
    // bring an ended session back, or overwrite the newer login's) nor deletes
    // the tokens (they are no longer the ones it was refused for).
    const quint64 session = _storage->session();
    // Compares the number taken at the start with the storage's present one. If the refresh began
    // in session 4 and a logout has moved the storage to 5, this is false from then on.
    auto current = [this, session] { return _storage->session() == session; };
    // Has a code of its own, so callers can tell a refresh overtaken by a login or logout from one
    // the server refused.
    auto superseded = [] { return E::left(std::make_shared<LogicalFailure>(LogicalFailure::kSessionEndedCode)); };
    auto endSession = [this] {
        // Started, not awaited.
        guarded<void>([&] { return _storage->endSession(); });
    };
    auto refreshFlow = [&]() -> QFuture<E> {
        // Reads the refresh token and then the identifier, and joins them in a pair so that the
        // next step sees both at once.
        auto both = thenAsync<std::pair<std::optional<QString>, std::optional<QString>>>(
            _storage->refreshToken(), this, [this](const std::optional<QString> &refresh) {
                return _storage->userId().then(this, [refresh](const std::optional<QString> &id) {
                    return std::make_pair(refresh, id);
                });
            });
        return thenAsync<E>(both, this, [=, this](const std::pair<std::optional<QString>, std::optional<QString>> &stored) {
            const auto &[refresh, id] = stored;
            // Tested before the values are: a logout during the reads may have cleared them, and
            // that should count as an ended session, not as missing credentials that call for
            // endSession.
            if (!current())
                return ready(superseded());
            if (!present(refresh) || !present(id)) {
                endSession();
                return ready(E::left(std::make_shared<LogicalFailure>(LogicalFailure::kNoStoredCredentialsCode)));
            }
            RequestModelRefreshAuthToken request;
            request.id = *id;
            request.refreshToken = *refresh;
            return thenAsync<E>(_remote->refreshAuthToken(request), this,
                                [=, this](const Result<ResponseModelRefreshAuthToken> &answer) {
                                    if (!current())
                                        return ready(superseded());
                                    // The server answered but gave no new pair, so the stored
                                    // token is taken as refused: the session ends and the answer's
                                    // code goes to the callers.
                                    if (!answer.isSuccess || !answer.value) {
                                        endSession();
                                        return ready(E::left(std::make_shared<LogicalFailure>(answer.code)));
                                    }
                                    const ResponseModelRefreshAuthToken tokens = *answer.value;
                                    auto stored = thenAsync<void>(_storage->setJwtToken(tokens.jwtToken), this,
                                                                  [=, this] {
                                                                      // A logout begun meanwhile deletes the
                                                                      // token just written; this one stays out.
                                                                      if (!current())
                                                                          return readyVoid();
                                                                      return _storage->setRefreshToken(tokens.refreshToken);
                                                                  });
                                    return thenAsync<E>(stored, this, [=] {
                                        // Tested once more after the writes, so callers are not
                                        // handed a pair whose session ended while it was being
                                        // stored.
                                        return ready(current() ? E::right(tokens) : superseded());
                                    });
                                });
        });
    };
    auto promise = startedPromise<E>();
    QFuture<E> result = promise->future();
    // Turns whatever the flow throws into a Left value, so the returned future carries a result
    // and not an exception. A status of 401 ends the session, while 500 gives an UnExpectedFailure
    // and keeps the stored tokens for a later try.
    whenDone(guarded<E>(refreshFlow), this, [promise, current, superseded, endSession](QFuture<E> done) {
        try {
            promise->addResult(takeResult(done));
        } catch (const HttpError &error) {
            // A refresh the server refuses with 401 or 403 ends the session too.
            if (!current()) {
                promise->addResult(superseded());
            } else if (error.statusCode() == 401 || error.statusCode() == 403) {
                endSession();
                promise->addResult(E::left(std::make_shared<LogicalFailure>(error.statusCode())));
            } else {
                promise->addResult(E::left(std::make_shared<UnExpectedFailure>()));
            }
        } catch (...) {
            // A store that cannot be read lands here too: the session is kept.
            promise->addResult(E::left(std::make_shared<UnExpectedFailure>()));
        }
        promise->finish();
    });
    return result;
}
