/*
 * Compares catalogue records by content: the record's operator== goes through samePosts for the
 * five lists and samePost for the selection.
 */
#include "cinema_data.h"

// Different ids settle the matter before any JSON is built.
bool samePost(const MediaPost &a, const MediaPost &b) { return a.id == b.id && a.toJson() == b.toJson(); }

bool samePosts(const QList<MediaPost> &a, const QList<MediaPost> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!samePost(a[i], b[i]))
            return false;
    return true;
}

bool CinemaData::operator==(const CinemaData &o) const
{
    // Two absent selections count as equal; the order of the tests keeps an empty optional from
    // being read.
    const bool sameSelection = selectedItem.has_value() == o.selectedItem.has_value()
                               && (!selectedItem || samePost(*selectedItem, *o.selectedItem));
    return sameFlags(o) && selectedCategory == o.selectedCategory && searchedText == o.searchedText && sameSelection
           && samePosts(movies, o.movies) && samePosts(series, o.series) && samePosts(musics, o.musics)
           && samePosts(stories, o.stories) && samePosts(demos, o.demos);
}
