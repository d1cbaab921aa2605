/*
 * Reads a presenter from a JSON object with short keys and writes it back under the same keys. The
 * key strings appear once in fromJson and once in toJson, so a renamed key must change in both.
 */
#include "core/models/presenter.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

Presenter Presenter::fromJson(const JsonValue &json)
{
    object(json);
    Presenter p;
    p.id = requireInt64(json, QStringLiteral("i"));
    p.ci = requireString(json, QStringLiteral("ci"));
    p.displayName = requireString(json, QStringLiteral("n"));
    p.accountNumber = requireString(json, QStringLiteral("bs"));
    p.accountHolder = requireString(json, QStringLiteral("bn"));
    p.phone = requireString(json, QStringLiteral("m"));
    // The only field read as optional; emailValue() later turns an absent email into the empty
    // text.
    p.email = optionalString(json, QStringLiteral("e"));
    p.transactionCount = requireInt64(json, QStringLiteral("tc"));
    p.te = requireInt64(json, QStringLiteral("te"));
    p.unsettledIncome = requireInt64(json, QStringLiteral("tn"));
    // QDateTime stops at milliseconds, so the microseconds go into a field of their own, which
    // toJson needs to write the time back.
    p.td = requireDateTime(json, QStringLiteral("td"), &p.tdMicroseconds);
    p.discountCodes = requireRecordList<DiscountCode>(json, QStringLiteral("d"));
    return p;
}

JsonValue Presenter::toJson() const
{
    // A `td` that was never set is invalid and is written as null.
    return JsonValue::object({
        {QStringLiteral("i"), id},
        {QStringLiteral("ci"), ci},
        {QStringLiteral("n"), displayName},
        {QStringLiteral("bs"), accountNumber},
        {QStringLiteral("bn"), accountHolder},
        {QStringLiteral("m"), phone},
        {QStringLiteral("e"), email},
        {QStringLiteral("tc"), transactionCount},
        {QStringLiteral("te"), te},
        {QStringLiteral("tn"), unsettledIncome},
        {QStringLiteral("td"), td.isValid() ? JsonValue(isoDateTimeText(td, tdMicroseconds)) : JsonValue()},
        {QStringLiteral("d"), recordArray(discountCodes)},
    });
}

QString Presenter::toString() const
{
    return toJson().toMapText();
}
