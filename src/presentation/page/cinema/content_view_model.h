#pragma once

#include "core/models/episode_content_type.h"
#include "core/models/media_post.h"
#include "presentation/base/state_data.h"
#include "presentation/base/view_model.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Which part of the content view shows.
enum class ContentViewState { Main };

// "ContentViewState." followed by the value's name.
inline QString toString(ContentViewState state)
{
    switch (state) {
    case ContentViewState::Main: return QStringLiteral("ContentViewState.Main");
    }
    return {};
}

// The content view's record: five lists, a selection, its view state, a kind and a flag.
struct ContentData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(contentData)
public:
    QList<MediaPost> movies;
    QList<MediaPost> series;
    QList<MediaPost> musics;
    QList<MediaPost> stories;
    QList<MediaPost> demos;
    std::optional<MediaPost> selectedItem;
    ContentViewState viewState = ContentViewState::Main;
    EpisodeContentType contentType = EpisodeContentType::Movie;
    bool flag = false;

    bool operator==(const ContentData &o) const;
};

// Registered with the container; it has no operations and no screen of its own.
class ContentViewModel : public ViewModel<ContentData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    explicit ContentViewModel(ContentData initial = {}, QObject *parent = nullptr)
        : ViewModel<ContentData>(std::move(initial), parent) {}
};
