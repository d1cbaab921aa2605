#pragma once

#include "core/models/discount_code.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The presenter panel's data. Compares by value over all twelve fields.
class Presenter
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString accountNumber MEMBER accountNumber)
    Q_PROPERTY(QString accountHolder MEMBER accountHolder)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString email READ emailValue)
    Q_PROPERTY(qint64 transactionCount MEMBER transactionCount)
    Q_PROPERTY(qint64 unsettledIncome MEMBER unsettledIncome)
    Q_PROPERTY(QList<DiscountCode> discountCodes MEMBER discountCodes)

public:
    qint64 id = 0;
    // Carried and re-encoded unchanged.
    QString ci;
    QString displayName;
    // Bank account number.
    QString accountNumber;
    QString accountHolder;
    QString phone;
    std::optional<QString> email;
    qint64 transactionCount = 0;
    // Carried and re-encoded unchanged.
    qint64 te = 0;
    // Income not yet paid out, in toman.
    qint64 unsettledIncome = 0;
    // Not shown; re-encoded with the microseconds it came with.
    QDateTime td;
    int tdMicroseconds = 0;
    QList<DiscountCode> discountCodes;

    bool operator==(const Presenter &o) const
    {
        return id == o.id && ci == o.ci && displayName == o.displayName && accountNumber == o.accountNumber
               && accountHolder == o.accountHolder && phone == o.phone && email == o.email
               && transactionCount == o.transactionCount && te == o.te && unsettledIncome == o.unsettledIncome
               && td == o.td && tdMicroseconds == o.tdMicroseconds && discountCodes == o.discountCodes;
    }
    bool operator!=(const Presenter &o) const { return !(*this == o); }

    static Presenter fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    QString emailValue() const { return email.value_or(QString()); }
};
