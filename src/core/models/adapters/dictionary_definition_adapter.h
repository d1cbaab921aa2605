/*
 * Ties dictionary definitions to their binary record form.
 */
#pragma once

#include "core/models/dictionary_definition.h"
#include "core/models/adapters/record_adapter.h"

// Stores a `DictionaryDefinition` under type id 1.
class DictionaryDefinitionAdapter final : public RecordAdapter<DictionaryDefinition>
{
public:
    // Stored values carry this id plus 32 as their type byte, here 33, so changing it makes
    // existing data unreadable.
    static constexpr int kTypeId = 1;
    // Fields written per record.
    static constexpr int kFieldCount = 3;

    DictionaryDefinitionAdapter() : RecordAdapter(kTypeId) {}

    DictionaryDefinition read(BinaryReader &reader) override;
    void write(BinaryWriter &writer, const DictionaryDefinition &d) override;
};
