import QtQuick
import Vesk

// The search page: the handed text is searched at once; its field searches again.
Screen {
    id: screen
    objectName: "cinemaSearchPage"
    viewModelType: "CinemaViewModel"

    readonly property var record: viewModel ? viewModel.state : null

    Component.onCompleted: if (viewModel) viewModel.search(record.searchedText)

    ScreenPageScaffold {
        anchors.fill: parent
        backButton: true
        title: Strings.search
        loading: screen.record ? screen.record.isLoading : false
        empty: screen.viewModel ? screen.viewModel.searchFoundNothing : false

        Column {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8
            SearchMovieInput {
                id: search
                objectName: "searchPageInput"
                width: parent.width
                initialText: screen.record ? screen.record.searchedText : ""
                onSearch: function(text) { screen.viewModel.search(text) }
            }
            GridView {
                id: grid
                objectName: "searchGrid"
                width: parent.width
                height: parent.height - search.height - parent.spacing
                visible: screen.viewModel && screen.viewModel.hasSearchResult && screen.viewModel.searchResults.count > 0
                // The window's width, not the page's: the rail and margins take no column.
                readonly property int columns: screen.viewModel ? screen.viewModel.gridColumns(screen.Window.width) : 1
                cellWidth: width / columns
                cellHeight: cellWidth / 0.7
                clip: true
                model: screen.viewModel ? screen.viewModel.searchResults : null
                delegate: Item {
                    required property var card
                    width: grid.cellWidth
                    height: grid.cellHeight
                    CinemaItemWidget {
                        anchors.fill: parent
                        card: parent.card
                        onTap: function(post) { screen.viewModel.openDetails(post) }
                    }
                }
            }
        }
    }
}
