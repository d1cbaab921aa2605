#pragma once

#include "core/models/account_info_model.h"
#include "presentation/base/state_data.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The account screen's record. `isEmpty` is always false. QML reads the name
// and the contact (the mobile number, else the e-mail address), never the token,
// and whether the secure store could not be read (the sign-in is then kept
// as it is, unknown).
struct AccountData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(accountData)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString contact READ contact)
    Q_PROPERTY(bool signInUnreadable MEMBER signInUnreadable)
public:
    std::optional<AccountInfoModel> accountInfo;
    bool signInUnreadable = false;

    QString name() const { return accountInfo ? accountInfo->name : QString(); }
    QString contact() const
    {
        if (!accountInfo)
            return {};
        if (accountInfo->mobile && !accountInfo->mobile->isEmpty())
            return *accountInfo->mobile;
        return accountInfo->emailValue();
    }

    bool operator==(const AccountData &o) const
    {
        return accountInfo == o.accountInfo && signInUnreadable == o.signInUnreadable && sameFlags(o);
    }
};
Q_DECLARE_METATYPE(AccountData)
