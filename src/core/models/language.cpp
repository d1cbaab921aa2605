/*
 * Provides the two selectable languages as shared constants and builds the lookup and the lists
 * from them. The native and learning lists come as futures that are already finished, so a caller
 * can take the result at once.
 */
#include "core/models/language.h"

#include "core/util/json/json_value.h"

#include <QFuture>

QString Language::toString() const
{
    return JsonValue::object({{QStringLiteral("id"), id},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("locale"), locale},
                              {QStringLiteral("isRtl"), isRtl}})
        .toMapText();
}

const Language &Languages::persian()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const Language fa(1, QStringLiteral("fa"), QStringLiteral("فارسی"), QStringLiteral("fa-IR"), true);
    return fa;
}

const Language &Languages::english()
{
    static const Language en(2, QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("en-US"), false);
    return en;
}

QList<Language> Languages::getAll()
{
    return {persian(), english()};
}

std::optional<Language> Languages::getByLanguageCode(const QString &code)
{
    // The loop runs over a temporary list, and the match is copied into the result, so nothing
    // refers to that list after the return.
    for (const Language &l : getAll()) {
        if (l.code == code)
            return l;
    }
    return std::nullopt;
}

QFuture<QList<Language>> Languages::getNatives()
{
    return QtFuture::makeReadyFuture(QList<Language>{persian()});
}

QFuture<QList<Language>> Languages::getLearnings()
{
    return QtFuture::makeReadyFuture(QList<Language>{english()});
}
