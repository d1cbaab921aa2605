#pragma once

#include <QFuture>
#include <QString>

#include <QtGlobal>

#include <optional>

// The account keys of the secure store, as the token stage and the account
// repositories use them. Writing none deletes the key. A read the store cannot
// answer fails (SecureStoreUnavailable); it never reads as an absent value.
class TokenStorage
{
public:
    virtual ~TokenStorage() = default;
    virtual QFuture<std::optional<QString>> jwtToken() = 0;
    virtual QFuture<std::optional<QString>> refreshToken() = 0;
    virtual QFuture<std::optional<QString>> userId() = 0;
    virtual QFuture<void> setJwtToken(const std::optional<QString> &token) = 0;
    virtual QFuture<void> setRefreshToken(const std::optional<QString> &token) = 0;
    virtual QFuture<void> setUserId(const std::optional<QString> &id) = 0;
    // Deletes the access and then the refresh token; keeps the user identifier.
    virtual QFuture<void> clearAuthToken() = 0;

    // The session the stored tokens belong to. It moves on when a session ends
    // (logout, a refused refresh) or another begins (a login), all on the UI
    // thread; an answer that was under way stores only while the session it
    // started from still holds, so an ended session is never brought back.
    quint64 session() const { return _session; }
    void nextSession() { ++_session; }
    // Ends the session: the next one begins, and the tokens are deleted.
    QFuture<void> endSession()
    {
        nextSession();
        return clearAuthToken();
    }

private:
    quint64 _session = 0;
};
