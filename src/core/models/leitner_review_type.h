#pragma once

#include "core/models/enum_meta.h"

#include <QString>

// The two modes of the Leitner review page: the due words of one box, or the
// words of one saved-word category.
enum class LeitnerReviewType {
    ReviewLitner = 0,
    ReviewCategory = 1,
};

template<>
struct EnumMeta<LeitnerReviewType>
{
    static const char *typeName() { return "LeitnerReviewType"; }
    static const QList<EnumEntry> &entries();
};

namespace LeitnerReviewTypes {
// The first member with that value; a value without a member raises an argument error.
LeitnerReviewType getByValue(int value);
bool isValue(int value);
// The review page's title for the mode.
QString pageTitle(LeitnerReviewType type);
} // namespace LeitnerReviewTypes
