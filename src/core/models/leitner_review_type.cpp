/*
 * Lists the two review modes with their codes, checks plain integers against that list and gives
 * each mode its Persian page title.
 */
#include "core/models/leitner_review_type.h"

const QList<EnumEntry> &EnumMeta<LeitnerReviewType>::entries()
{
    static const QList<EnumEntry> list = {{0, "ReviewLitner"}, {1, "ReviewCategory"}};
    return list;
}

namespace LeitnerReviewTypes {

LeitnerReviewType getByValue(int value)
{
    // With the entries above, 0 and 1 are accepted, while 2 throws a JsonArgumentError that lists
    // "0, 1".
    return enumFromCode<LeitnerReviewType>(value);
}

bool isValue(int value)
{
    return isEnumCode<LeitnerReviewType>(value);
}

QString pageTitle(LeitnerReviewType type)
{
    switch (type) {
    case LeitnerReviewType::ReviewLitner:
        return QStringLiteral("مرور جعبه لایتنر");
    case LeitnerReviewType::ReviewCategory:
        return QStringLiteral("مرور لغات دسته بندی شده");
    }
    // Only a value cast from another integer gets here; its title is empty.
    return QString();
}

} // namespace LeitnerReviewTypes
