import QtQuick
import QtQuick.Controls
import Vesk

// All items of the chosen kind in a grid that loads page after page.
Screen {
    id: screen
    objectName: "cinemaCategoryPage"
    viewModelType: "CinemaViewModel"

    readonly property var paging: viewModel ? viewModel.pagingController : null
    readonly property int status: paging ? paging.status : CinemaPagingController.Idle

    ScreenPageScaffold {
        anchors.fill: parent
        backButton: true
        title: screen.viewModel ? screen.viewModel.categoryTitle : ""

        GridView {
            id: grid
            objectName: "categoryGrid"
            anchors.fill: parent
            anchors.margins: 5
            // The window's width, not the page's: the rail and margins take no column.
            readonly property int columns: screen.viewModel ? screen.viewModel.gridColumns(screen.Window.width) : 1
            cellWidth: width / columns
            cellHeight: cellWidth / 0.7
            // Cards are built only as they come into view, so that the next
            // page is asked for near the end of what is shown.
            cacheBuffer: 0
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            model: screen.paging ? screen.paging.items : null
            Component.onCompleted: if (screen.paging) screen.paging.start()
            delegate: Item {
                required property var card
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                CinemaItemWidget {
                    anchors.fill: parent
                    anchors.margins: 5
                    card: parent.card
                    onTap: function(post) { screen.viewModel.openDetails(post) }
                }
                Component.onCompleted: screen.paging.itemShown(index)
            }
            footer: Item {
                width: grid.width
                height: screen.status === CinemaPagingController.LoadingNextPage
                        || screen.status === CinemaPagingController.NextPageError ? 64 : 0
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: screen.status === CinemaPagingController.LoadingNextPage
                    running: visible
                }
                Button {
                    objectName: "nextPageRetry"
                    anchors.centerIn: parent
                    visible: screen.status === CinemaPagingController.NextPageError
                    text: Strings.error + " — ↻"
                    onClicked: screen.paging.retry()
                }
            }
        }

        BusyIndicator {
            objectName: "firstPageProgress"
            anchors.centerIn: parent
            visible: screen.status === CinemaPagingController.LoadingFirstPage
            running: visible
        }
        Column {
            objectName: "firstPageError"
            anchors.centerIn: parent
            spacing: 8
            visible: screen.status === CinemaPagingController.FirstPageError
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.error
                color: AppTheme.onSurface
                textFormat: Text.PlainText
            }
            Button {
                objectName: "firstPageRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "↻"
                onClicked: screen.paging.retry()
            }
        }
        EmptyContentWidget {
            objectName: "noItems"
            visible: screen.status === CinemaPagingController.NoItems
        }
    }
}
