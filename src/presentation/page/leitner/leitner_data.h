#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/leitner_word.h"
#include "core/models/saved_word_category.h"
#include "presentation/base/state_data.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

#include <memory>
#include <optional>

// The record shared by the Leitner screen and its review page. The words and
// categories are the box's own objects (by handle), so the review page's
// answers reach the very words the screen listed; the lists compare by the
// identity of their objects. `isEmpty` is always false.
struct LeitnerData : StateData
{
    Q_GADGET
    Q_PROPERTY(int reviewingLeitnerBoxStepNumber MEMBER reviewingLeitnerBoxStepNumber)
    Q_PROPERTY(qint64 reviewingSavedWordsCategoryKey MEMBER reviewingSavedWordsCategoryKey)
    Q_PROPERTY(int leitnerWordCount READ leitnerWordCount)
    Q_PROPERTY(int savedWordCategoryCount READ savedWordCategoryCount)

public:
    QList<std::shared_ptr<SavedWordCategory>> savedWordCategories;
    QList<std::shared_ptr<LeitnerWord>> leitnerWords;
    int reviewingLeitnerBoxStepNumber = 0;
    std::shared_ptr<LeitnerWord> reviewingLeitnerWord; // null when absent
    std::optional<DictionaryEntry> reviewingDictionaryEntry;
    qint64 reviewingSavedWordsCategoryKey = 0;

    int leitnerWordCount() const { return int(leitnerWords.size()); }
    int savedWordCategoryCount() const { return int(savedWordCategories.size()); }

    bool operator==(const LeitnerData &o) const;
};

Q_DECLARE_METATYPE(LeitnerData)
