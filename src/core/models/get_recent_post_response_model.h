#pragma once

#include "core/models/media_post.h"

#include <QList>

// The catalogue home lists, by kind. Absent or null lists give empty lists.
class GetRecentPostResponseModel
{
public:
    QList<MediaPost> movies;
    QList<MediaPost> musics;
    QList<MediaPost> series;
    QList<MediaPost> stories;
    QList<MediaPost> demos;

    static GetRecentPostResponseModel fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;
};
