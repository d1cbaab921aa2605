/*
 * Decides whether two content records are equal, using samePost and samePosts for the selection
 * and the lists.
 */
#include "content_view_model.h"

#include "cinema_data.h"

bool ContentData::operator==(const ContentData &o) const
{
    // Presence is compared first, so both selections are dereferenced only when both exist.
    const bool sameSelection = selectedItem.has_value() == o.selectedItem.has_value()
                               && (!selectedItem || samePost(*selectedItem, *o.selectedItem));
    return sameFlags(o) && viewState == o.viewState && contentType == o.contentType && flag == o.flag && sameSelection
           && samePosts(movies, o.movies) && samePosts(series, o.series) && samePosts(musics, o.musics)
           && samePosts(stories, o.stories) && samePosts(demos, o.demos);
}
