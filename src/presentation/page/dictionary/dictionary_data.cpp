/*
 * Hands the picked entry to QML as a variant and compares records by the entry's JSON form.
 */
#include "dictionary_data.h"

#include "widget/video_play/lookup/player_english_subtitle_data.h"

QVariant DictionaryData::dictionaryEntryVariant() const
{
    return dictionaryEntry ? QVariant(PlayerEnglishSubtitleData::entryVariant(*dictionaryEntry)) : QVariant();
}

bool DictionaryData::operator==(const DictionaryData &o) const
{
    // Presence is compared first, so neither entry is dereferenced when absent.
    return sameFlags(o) && dictionaryEntry.has_value() == o.dictionaryEntry.has_value()
           && (!dictionaryEntry || dictionaryEntry->toJson() == o.dictionaryEntry->toJson());
}
