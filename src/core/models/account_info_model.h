#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

#include <optional>

// The account information read from the stored access token's claims. The text
// form masks the token.
class AccountInfoModel
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString mobile READ mobileValue)
    Q_PROPERTY(QString email READ emailValue)

public:
    // The empty text when the claim is missing.
    QString name;
    std::optional<QString> mobile;
    std::optional<QString> email;
    // The token itself.
    QString jwtToken;

    AccountInfoModel() = default;
    AccountInfoModel(QString name, std::optional<QString> mobile, std::optional<QString> email, QString jwtToken)
        : name(std::move(name)), mobile(std::move(mobile)), email(std::move(email)), jwtToken(std::move(jwtToken)) {}

    bool operator==(const AccountInfoModel &o) const
    {
        return name == o.name && mobile == o.mobile && email == o.email && jwtToken == o.jwtToken;
    }
    bool operator!=(const AccountInfoModel &o) const { return !(*this == o); }

    JsonValue toJson() const;
    QString toString() const;

    QString mobileValue() const { return mobile.value_or(QString()); }
    QString emailValue() const { return email.value_or(QString()); }
};
