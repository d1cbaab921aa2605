#pragma once

#include "core/models/episode_content_type.h"
#include "core/models/media_post.h"
#include "presentation/base/state_data.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state record of every catalogue page: the home's five rows and the
// selection that travels from one page to the next inside the record.
// `isEmpty` is true exactly when the five lists are empty and nothing loads.
struct CinemaData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(cinemaData)
    Q_PROPERTY(bool hasSelectedItem READ hasSelectedItem)
    Q_PROPERTY(int selectedCategoryCode READ selectedCategoryCode)
    Q_PROPERTY(QString searchedText MEMBER searchedText)

public:
    QList<MediaPost> movies;
    QList<MediaPost> series;
    QList<MediaPost> musics;
    QList<MediaPost> stories;
    QList<MediaPost> demos;
    std::optional<MediaPost> selectedItem;
    EpisodeContentType selectedCategory = EpisodeContentType::Movie;
    QString searchedText;

    bool hasSelectedItem() const { return selectedItem.has_value(); }
    int selectedCategoryCode() const { return enumCode(selectedCategory); }
    bool allListsEmpty() const
    {
        return movies.isEmpty() && series.isEmpty() && musics.isEmpty() && stories.isEmpty() && demos.isEmpty();
    }

    bool operator==(const CinemaData &o) const;
};

// MediaPost is a plain record; catalogue records compare by their JSON form.
bool samePost(const MediaPost &a, const MediaPost &b);
bool samePosts(const QList<MediaPost> &a, const QList<MediaPost> &b);
