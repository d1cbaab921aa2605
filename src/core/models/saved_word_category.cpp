/*
 * Writes a category as JSON with its words nested in an array; toString prints that whole tree,
 * words included.
 */
#include "core/models/saved_word_category.h"

#include "core/util/json/json_list.h"

JsonValue SavedWordCategory::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("words"), recordArray(words)},
        {QStringLiteral("viewOrder"), viewOrder},
    });
}

QString SavedWordCategory::toString() const
{
    return toJson().toMapText();
}
