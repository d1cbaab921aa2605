#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `DictionaryEntry` under type id 0.
class DictionaryEntryAdapter final : public RecordAdapter<DictionaryEntry>
{
public:
    static constexpr int kTypeId = 0;
    // Fields written per record.
    static constexpr int kFieldCount = 4;
    // The field of the word forms.
    static constexpr int kSteamsField = 3;

    DictionaryEntryAdapter() : RecordAdapter(kTypeId) {}

    DictionaryEntry read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const DictionaryEntry &e) override;

    // The texts of the word forms of one stored entry value (its type byte first), stepping over
    // the other fields without building them; none for a null value.
    static QStringList readWordForms(BinaryReader &reader);
};
