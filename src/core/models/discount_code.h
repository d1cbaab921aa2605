/*
 * Holds a discount code as a value type with writable properties, conversion to and from JSON, and
 * comparison by content.
 */
#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

// A presenter's referral and discount code. Compares by value over all fields.
class DiscountCode
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(int presenterShare MEMBER presenterShare)
    Q_PROPERTY(int customerDiscount MEMBER customerDiscount)
    Q_PROPERTY(QString movieSourceAddress MEMBER movieSourceAddress)
    Q_PROPERTY(int p MEMBER p)
    Q_PROPERTY(bool e MEMBER e)

public:
    qint64 id = 0;
    QString code;
    // Percent.
    int presenterShare = 0;
    // Percent.
    int customerDiscount = 0;
    // Handed to customers.
    QString movieSourceAddress;
    // Carried and re-encoded unchanged.
    int p = 0;
    bool e = false;

    // The fields are compared by hand, so a new field must be added here too; otherwise two codes
    // that differ only in it would count as equal. The id takes part, so the same code text under
    // two ids is unequal.
    bool operator==(const DiscountCode &o) const
    {
        return id == o.id && code == o.code && presenterShare == o.presenterShare
               && customerDiscount == o.customerDiscount && movieSourceAddress == o.movieSourceAddress && p == o.p
               && e == o.e;
    }
    bool operator!=(const DiscountCode &o) const { return !(*this == o); }

    static DiscountCode fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};
