/*
 * Encodes the bodies of the account calls. Each toJson() fixes the key names sent, and each
 * toString() renders that same JSON with the secret keys masked, so the two forms cannot drift
 * apart. The key set defined here also serves the account information and the response models.
 */
#include "core/models/account_request_models.h"

const QSet<QString> &secretJsonKeys()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new secret field needs its exact JSON key here, which is why password and
    // newPassword are both listed.
    static const QSet<QString> keys = {QStringLiteral("password"), QStringLiteral("newPassword"),
                                       QStringLiteral("verifyCode"), QStringLiteral("refreshToken"),
                                       QStringLiteral("jwtToken")};
    return keys;
}

JsonValue RequestModelLogin::toJson() const
{
    return JsonValue::object({{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
}

QString RequestModelLogin::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelSignup::toJson() const
{
    // The login type is sent as the caller left it and is not derived from username: an e-mail
    // sign-up must set 102, or the default 101 goes out.
    return JsonValue::object({{QStringLiteral("name"), name},
                              {QStringLiteral("username"), username},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("loginType"), loginType}});
}

QString RequestModelSignup::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelSignupVerify::toJson() const
{
    return JsonValue::object({{QStringLiteral("clientId"), clientId}, {QStringLiteral("verifyCode"), verifyCode}});
}

QString RequestModelSignupVerify::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelResendVerifyCode::toJson() const
{
    return JsonValue::object({{QStringLiteral("clientId"), clientId}});
}

QString RequestModelResendVerifyCode::toString() const
{
    // clientId is not in the key set, so this text shows it in full.
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelForgetPassword::toJson() const
{
    return JsonValue::object({{QStringLiteral("username"), username}});
}

QString RequestModelForgetPassword::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelResetPassword::toJson() const
{
    return JsonValue::object({{QStringLiteral("clientId"), clientId},
                              {QStringLiteral("verifyCode"), verifyCode},
                              {QStringLiteral("newPassword"), newPassword}});
}

QString RequestModelResetPassword::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelLogout::toJson() const
{
    return JsonValue::object({{QStringLiteral("refreshToken"), refreshToken}});
}

QString RequestModelLogout::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}

JsonValue RequestModelRefreshAuthToken::toJson() const
{
    // This key is spelled TypeLogin, unlike loginType in the sign-up body.
    return JsonValue::object({{QStringLiteral("TypeLogin"), typeLogin},
                              {QStringLiteral("id"), id},
                              {QStringLiteral("refreshToken"), refreshToken}});
}

QString RequestModelRefreshAuthToken::toString() const
{
    return toJson().toMapText(secretJsonKeys());
}
