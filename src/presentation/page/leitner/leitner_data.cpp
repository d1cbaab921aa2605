#include "leitner_data.h"

namespace {

bool sameWord(const std::shared_ptr<LeitnerWord> &a, const std::shared_ptr<LeitnerWord> &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->id == b->id && a->step == b->step && a->wrongCount == b->wrongCount && a->entryTitle == b->entryTitle
           && a->dateEnterStep == b->dateEnterStep && a->entryId == b->entryId;
}

bool sameCategory(const std::shared_ptr<SavedWordCategory> &a, const std::shared_ptr<SavedWordCategory> &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->toJson() == b->toJson();
}

template<class T, class F>
bool sameList(const QList<T> &a, const QList<T> &b, F same)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

} // namespace

bool LeitnerData::operator==(const LeitnerData &o) const
{
    const bool sameEntry = reviewingDictionaryEntry.has_value() == o.reviewingDictionaryEntry.has_value()
                           && (!reviewingDictionaryEntry
                               || reviewingDictionaryEntry->toJson() == o.reviewingDictionaryEntry->toJson());
    return sameFlags(o) && sameList(savedWordCategories, o.savedWordCategories, sameCategory)
           && sameList(leitnerWords, o.leitnerWords, sameWord)
           && reviewingLeitnerBoxStepNumber == o.reviewingLeitnerBoxStepNumber
           && sameWord(reviewingLeitnerWord, o.reviewingLeitnerWord) && sameEntry
           && reviewingSavedWordsCategoryKey == o.reviewingSavedWordsCategoryKey;
}
