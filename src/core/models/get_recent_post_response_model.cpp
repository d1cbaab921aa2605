/*
 * Reads and writes the five home lists of the catalogue, each under the same one-letter key in
 * both directions. Every list holds the same record type, MediaPost, so only the key tells the
 * kinds apart, and a swapped key would go unnoticed by the compiler.
 */
#include "core/models/get_recent_post_response_model.h"

#include "core/util/json/json_list.h"

using namespace JsonRead;

GetRecentPostResponseModel GetRecentPostResponseModel::fromJson(const JsonValue &json)
{
    object(json);
    GetRecentPostResponseModel r;
    r.movies = optionalRecordList<MediaPost>(json, QStringLiteral("m"));
    r.musics = optionalRecordList<MediaPost>(json, QStringLiteral("u"));
    r.series = optionalRecordList<MediaPost>(json, QStringLiteral("s"));
    // Stories sit under "t", as "s" is taken by the series.
    r.stories = optionalRecordList<MediaPost>(json, QStringLiteral("t"));
    r.demos = optionalRecordList<MediaPost>(json, QStringLiteral("d"));
    return r;
}

JsonValue GetRecentPostResponseModel::toJson() const
{
    auto list = [](const QList<MediaPost> &posts) {
        return recordArray(posts);
    };
    // All five keys are written even when a list is empty, so a key absent on reading is present
    // after re-encoding.
    return JsonValue::object({
        {QStringLiteral("m"), list(movies)},
        {QStringLiteral("u"), list(musics)},
        {QStringLiteral("s"), list(series)},
        {QStringLiteral("t"), list(stories)},
        {QStringLiteral("d"), list(demos)},
    });
}

QString GetRecentPostResponseModel::toString() const
{
    return toJson().toMapText();
}
