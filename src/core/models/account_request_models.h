#pragma once

#include "core/util/json/json_value.h"

#include <QSet>
#include <QString>

// The JSON bodies of the account calls. Only encoded; their text forms mask the
// secret values.

// Keys whose values a text form never shows.
const QSet<QString> &secretJsonKeys();

class RequestModelLogin
{
public:
    QString username;
    QString password;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelSignup
{
public:
    // "loginType" of a user name that is a mobile number / an e-mail address.
    static constexpr int kMobileLoginType = 101;
    static constexpr int kEmailLoginType = 102;

    QString name;
    QString username;
    QString password;
    int loginType = kMobileLoginType;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelSignupVerify
{
public:
    QString clientId;
    QString verifyCode;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelResendVerifyCode
{
public:
    QString clientId;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelForgetPassword
{
public:
    QString username;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelResetPassword
{
public:
    QString clientId;
    QString verifyCode;
    QString newPassword;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelLogout
{
public:
    QString refreshToken;

    JsonValue toJson() const;
    QString toString() const;
};

class RequestModelRefreshAuthToken
{
public:
    // Always 101, whatever way the user logged in.
    int typeLogin = 101;
    QString id;
    QString refreshToken;

    JsonValue toJson() const;
    QString toString() const;
};
