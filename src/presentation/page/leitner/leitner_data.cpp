#include "leitner_data.h"

namespace {

// Words and categories are the box's objects, compared by identity: an answer
// changes a listed word in place once it is stored, so a value comparison would
// find the words read again afterwards equal to the changed ones and publish nothing.
template<class T>
bool sameObject(const std::shared_ptr<T> &a, const std::shared_ptr<T> &b)
{
    return a == b;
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
    return sameFlags(o) && sameList(savedWordCategories, o.savedWordCategories, sameObject<SavedWordCategory>)
           && sameList(leitnerWords, o.leitnerWords, sameObject<LeitnerWord>)
           && reviewingLeitnerBoxStepNumber == o.reviewingLeitnerBoxStepNumber
           && reviewingLeitnerWord == o.reviewingLeitnerWord && sameEntry
           && reviewingSavedWordsCategoryKey == o.reviewingSavedWordsCategoryKey;
}
