/*
 * Converts the look-up record to the variant form its properties expose and compares two records
 * by value, using the entries' JSON form for both.
 */
#include "widget/video_play/lookup/player_english_subtitle_data.h"

#include <QJsonValue>

namespace {
// Order counts: the same entries in another order make the lists differ.
bool sameEntries(const QList<DictionaryEntry> &a, const QList<DictionaryEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i].toJson() == b[i].toJson()))
            return false;
    return true;
}
} // namespace

QVariantMap PlayerEnglishSubtitleData::entryVariant(const DictionaryEntry &entry)
{
    return entry.toJson().toQJsonValue().toVariant().toMap();
}

QVariantList PlayerEnglishSubtitleData::dbDictionaryEntriesVariant() const
{
    QVariantList out;
    for (const DictionaryEntry &entry : dbDictionaryEntries)
        out.append(entryVariant(entry));
    return out;
}

QVariant PlayerEnglishSubtitleData::searchedDictionaryEntryVariant() const
{
    // An invalid QVariant stands for no entry.
    return searchedDictionaryEntry ? QVariant(entryVariant(*searchedDictionaryEntry)) : QVariant();
}

bool PlayerEnglishSubtitleData::operator==(const PlayerEnglishSubtitleData &o) const
{
    // The has_value() comparison comes first, so past it both records hold an entry or neither
    // does. That is why testing this side alone is enough before both are dereferenced.
    const bool sameSearched = searchedDictionaryEntry.has_value() == o.searchedDictionaryEntry.has_value()
                              && (!searchedDictionaryEntry
                                  || searchedDictionaryEntry->toJson() == o.searchedDictionaryEntry->toJson());
    return sameFlags(o) && searchingInDictionary == o.searchingInDictionary && translatedText == o.translatedText
           && translationError == o.translationError && sameEntries(dbDictionaryEntries, o.dbDictionaryEntries)
           && sameSearched && searchingInRemoteDictionary == o.searchingInRemoteDictionary;
}
