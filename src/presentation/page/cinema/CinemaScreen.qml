import QtQuick
import QtQuick.Controls
import Vesk

// The catalogue home: the search field, then a titled card row per kind that
// has items. Each selection opens its page with the record that holds it.
Screen {
    id: screen
    objectName: "cinemaScreen"
    viewModelType: "CinemaViewModel"

    readonly property var record: viewModel ? viewModel.state : null

    Component.onCompleted: Qt.callLater(function() { if (screen.viewModel) screen.viewModel.init() })

    readonly property var rows: viewModel ? [
        { key: "movies", title: Strings.category_movie, color: "#FF9800", icon: 60519, code: 1, cards: viewModel.movieCards },
        { key: "series", title: Strings.category_series, color: "#4CAF50", icon: 60513, code: 5, cards: viewModel.seriesCards },
        { key: "musics", title: Strings.category_music, color: "#00BCD4", icon: 60232, code: 2, cards: viewModel.musicCards },
        { key: "stories", title: Strings.category_story, color: "#9C27B0", icon: 59752, code: 3, cards: viewModel.storyCards },
        { key: "demos", title: Strings.category_demo, color: "#BCAAA4", icon: 60036, code: 6, cards: viewModel.demoCards }
    ].filter(function(r) { return r.cards.length > 0 }) : []

    ScreenPageScaffold {
        anchors.fill: parent
        title: "فیلم و سریال های آموزشی"
        loading: screen.record ? screen.record.isLoading : false
        empty: screen.record ? (!screen.record.isLoading && screen.record.isEmpty) : false

        ListView {
            id: list
            objectName: "cinemaHomeList"
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            spacing: 8
            // All five rows stay built, so a row scrolled out of view and back
            // keeps its sideways position.
            cacheBuffer: 2000
            boundsBehavior: Flickable.DragOverBounds
            header: Item {
                width: list.width
                height: search.implicitHeight + 12
                SearchMovieInput {
                    id: search
                    objectName: "cinemaSearchInput"
                    width: parent.width
                    initialText: ""
                    onSearch: function(text) { screen.viewModel.openSearch(text) }
                }
            }
            model: screen.rows
            delegate: Column {
                required property var modelData
                objectName: "cinemaRow_" + modelData.key
                width: list.width
                spacing: 4
                CinemaCategoryTitleWidget {
                    objectName: "cinemaRowTitle_" + parent.modelData.key
                    width: parent.width
                    title: parent.modelData.title
                    color: parent.modelData.color
                    icon: parent.modelData.icon
                    showMore: true
                    onTap: screen.viewModel.openCategory(parent.modelData.code)
                }
                CinemaCategoryItemsWidget {
                    width: parent.width
                    height: 300
                    items: parent.modelData.cards
                    onTap: function(post) { screen.viewModel.openDetails(post) }
                }
            }
            // Pull to refresh: a pull past the top starts a new request; the
            // loading overlay shows its progress.
            property bool pulled: false
            onContentYChanged: if (contentY - originY < -70 && dragging) pulled = true
            onDraggingChanged: if (!dragging && pulled) { pulled = false; screen.viewModel.refresh() }
            BusyIndicator {
                objectName: "pullIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                width: 32; height: 32
                visible: list.pulled
                running: visible
            }
        }
    }
}
