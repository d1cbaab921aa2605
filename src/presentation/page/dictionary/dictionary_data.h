#pragma once

#include "core/models/dictionary_entry.h"
#include "presentation/base/state_data.h"

#include <QMetaType>
#include <QVariant>

#include <optional>

// The dictionary screen's record: the entry shown in the panel, absent until
// the first pick. `isEmpty` is always false.
struct DictionaryData : StateData
{
    Q_GADGET
    Q_PROPERTY(QVariant dictionaryEntry READ dictionaryEntryVariant)

public:
    std::optional<DictionaryEntry> dictionaryEntry;

    QVariant dictionaryEntryVariant() const;
    bool operator==(const DictionaryData &o) const;
};

Q_DECLARE_METATYPE(DictionaryData)
