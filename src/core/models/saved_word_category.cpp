#include "core/models/saved_word_category.h"

JsonValue SavedWordCategory::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("words"), JsonValue::arrayOf(words, [](const SavedWord &w) { return w.toJson(); })},
        {QStringLiteral("viewOrder"), viewOrder},
    });
}

QString SavedWordCategory::toString() const
{
    return toJson().toMapText();
}
