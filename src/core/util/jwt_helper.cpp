#include "core/util/jwt_helper.h"

#include "core/util/log.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>

std::optional<QJsonObject> JWTHelper::decodePayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts[1].isEmpty())
        return std::nullopt;
    QByteArray encoded = parts[1].toLatin1();
    if (encoded.size() % 4 == 1)
        return std::nullopt;
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(decoded.decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QString> JWTHelper::textClaim(const QString &token, const QString &claim)
{
    const auto payload = decodePayload(token);
    if (!payload)
        return std::nullopt;
    const QJsonValue value = payload->value(claim);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QList<int> JWTHelper::getPermissions(const QString &token)
{
    // The claim is the text of a JSON array of integers.
    const auto text = textClaim(token, QStringLiteral("permissions"));
    if (!text)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<int> permissions;
    for (const QJsonValue &item : doc.array()) {
        const double number = item.toDouble(std::nan(""));
        if (!item.isDouble() || std::floor(number) != number || std::abs(number) > 2147483647.0)
            return {};
        permissions.append(int(number));
    }
    return permissions;
}

bool JWTHelper::isVerified(const QString &token)
{
    const auto payload = decodePayload(token);
    if (!payload || !payload->contains(QStringLiteral("isVerified")))
        return false;
    const QJsonValue claim = payload->value(QStringLiteral("isVerified"));
    QString text;
    if (claim.isBool())
        text = claim.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (claim.isString())
        text = claim.toString();
    else if (claim.isDouble())
        text = QString::number(claim.toDouble());
    else
        text = QStringLiteral("null");
    Log::d(QStringLiteral("isVerified jwt : ") + text);
    const QString lower = text.toLower();
    // Any other text would be a conversion error; it reads as not verified.
    return lower == QLatin1String("true") || lower == QLatin1String("1");
}

std::optional<QString> JWTHelper::getEmail(const QString &token)
{
    return textClaim(token, QStringLiteral("email"));
}

std::optional<QString> JWTHelper::getMobile(const QString &token)
{
    return textClaim(token, QStringLiteral("mobile"));
}

std::optional<QString> JWTHelper::getName(const QString &token)
{
    return textClaim(token, QStringLiteral("name"));
}

std::optional<QString> JWTHelper::getAccountId(const QString &token)
{
    return textClaim(token, QStringLiteral("id"));
}

bool JWTHelper::isExpired(const QString &token, const QDateTime &now)
{
    const auto payload = decodePayload(token);
    if (!payload)
        return true;
    if (!payload->contains(QStringLiteral("exp")))
        return false;
    const QJsonValue exp = payload->value(QStringLiteral("exp"));
    if (!exp.isDouble())
        return true;
    const double expiresAtMs = std::floor(exp.toDouble()) * 1000.0;
    return double(now.toMSecsSinceEpoch()) > expiresAtMs;
}
