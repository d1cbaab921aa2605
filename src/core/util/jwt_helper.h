#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Static readers of the access token's claims. A token or claim that cannot be
// read counts as absent: the route guard and the interceptor never see an error.
class JWTHelper
{
public:
    static constexpr int kPresenterPermission = 1000101;

    // The payload object, or none when the token is not a well-formed JWT.
    static std::optional<QJsonObject> decodePayload(const QString &token);

    static QList<int> getPermissions(const QString &token);
    static bool isVerified(const QString &token);
    static std::optional<QString> getEmail(const QString &token);
    static std::optional<QString> getMobile(const QString &token);
    static std::optional<QString> getName(const QString &token);
    static std::optional<QString> getAccountId(const QString &token);

    // Expired when `now` is after the "exp" moment (seconds since the epoch). A
    // malformed token counts as expired; a well-formed one without "exp" does not.
    static bool isExpired(const QString &token, const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    static std::optional<QString> textClaim(const QString &token, const QString &claim);
};
