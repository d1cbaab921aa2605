import QtQuick
import QtQuick.Controls
import Vesk

// One catalogue item: poster and facts, actors, and its subtitles, whose
// choice leads to the player.
Screen {
    id: screen
    objectName: "cinemaDetailsPage"
    viewModelType: "CinemaViewModel"

    readonly property var record: viewModel ? viewModel.state : null
    readonly property var info: viewModel ? viewModel.details : ({})

    onViewModelChanged: if (viewModel) viewModel.videoChoiceComponent = videoChoices
    Component.onCompleted: {
        if (viewModel)
            viewModel.videoChoiceComponent = videoChoices
        console.info("child init state")
        console.info("child2 init state")
    }

    // The link buttons of the video choice dialog.
    Component {
        id: videoChoices
        Column {
            objectName: "videoChoices"
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.select_media
                color: "black"
                textFormat: Text.PlainText
            }
            Repeater {
                model: screen.viewModel ? screen.viewModel.videoChoices : []
                delegate: Button {
                    required property var modelData
                    required property int index
                    objectName: "videoChoice_" + index
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.text
                    font.pixelSize: 12
                    palette.button: "#2196F3"
                    // Dark letters: the style draws the blue lighter still.
                    palette.buttonText: "#0A1929"
                    onClicked: screen.viewModel.chooseVideo(index)
                }
            }
        }
    }

    // Each row stands on the start side of the facts' column, the right in Persian.
    component Fact: Row {
        anchors.left: parent ? parent.left : undefined
        property int glyph: 0
        property string label: ""
        property string value: ""
        spacing: 6
        VeskIcon { code: parent.glyph; size: 18; color: AppTheme.secondary; anchors.verticalCenter: parent.verticalCenter }
        Text { text: parent.label + " :"; textFormat: Text.PlainText; color: AppTheme.secondary; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
        Text { text: parent.value; textFormat: Text.PlainText; color: AppTheme.onSurface; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
    }

    ScreenPageScaffold {
        anchors.fill: parent
        backButton: true
        scrollable: true
        title: screen.info.title || ""
        loading: screen.record ? screen.record.isLoading : false

        Column {
            width: parent.width
            spacing: 12
            topPadding: 8
            bottomPadding: 16

            // The poster and the facts side by side, or one under the other, centred in both layout directions.
            CentredFlow {
                objectName: "detailsRow"
                width: parent.width
                height: implicitHeight
                mirrored: LayoutMirroring.enabled
                spacing: 16
                SmoothRectView {
                    id: posterPanel
                    objectName: "detailsPoster"
                    width: 214
                    height: 317
                    color: AppTheme.panel
                    CinemaNetworkImage {
                        anchors.fill: parent
                        source: screen.info.posterUrl || ""
                    }
                }
                Column {
                    id: facts
                    objectName: "detailsFacts"
                    spacing: 6
                    Text {
                        objectName: "detailsTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: screen.info.title || ""
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font.pixelSize: 24
                    }
                    Fact { glyph: 65043; label: Strings.rate; value: screen.info.scoreText || "" }
                    Fact { glyph: 64649; label: Strings.country; value: (screen.info.countries || []).join("  ") }
                    Fact { glyph: 64720; label: Strings.language; value: screen.info.languageText || "" }
                    Fact {
                        objectName: "detailsDirector"
                        visible: screen.info.hasDirector === true
                        glyph: 64934
                        label: screen.info.directorLabel || ""
                        value: screen.info.directorName || ""
                    }
                    Fact { glyph: 64372; label: Strings.contenttype; value: screen.info.kindText || "" }
                    Fact { glyph: 64645; label: Strings.mpaa; value: screen.info.ratingText || "" }
                    Fact { glyph: 64459; label: Strings.duration; value: screen.info.durationText || "" }
                    Fact { glyph: 64405; label: Strings.year_released; value: screen.info.yearText || "" }
                    Fact { glyph: 64441; label: Strings.genre; value: (screen.info.genres || []).join("  ") }
                }
            }

            SmoothRectView {
                objectName: "actorsHeading"
                visible: (screen.info.actors || []).length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                padding: 8
                Text { text: Strings.actors; textFormat: Text.PlainText; color: AppTheme.primary; font.pixelSize: 16 }
            }
            ListView {
                objectName: "actorsList"
                visible: (screen.info.actors || []).length > 0
                width: Math.min(parent.width, contentWidth)
                height: visible ? 150 : 0
                anchors.horizontalCenter: parent.horizontalCenter
                orientation: ListView.Horizontal
                spacing: 10
                model: screen.info.actors || []
                delegate: Column {
                    required property var modelData
                    width: 100
                    spacing: 4
                    CinemaNetworkImage {
                        width: 100
                        height: 100
                        progressSize: 40
                        source: modelData.imageUrl
                        errorComponent: Component {
                            Rectangle {
                                width: 100; height: 100; color: "white"
                                VeskIcon { anchors.centerIn: parent; code: 65110; size: 100; color: Qt.rgba(0, 0, 0, 0.26) }
                            }
                        }
                    }
                    Text {
                        width: 100
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: modelData.name
                        textFormat: Text.PlainText
                        color: AppTheme.secondary
                        font.pixelSize: 12
                    }
                }
            }

            SmoothRectView {
                objectName: "linksPanel"
                visible: (screen.info.panels || []).length > 0
                width: Math.min(parent.width - 16, 600)
                height: links.implicitHeight + 16
                anchors.horizontalCenter: parent.horizontalCenter
                color: AppTheme.panel
                CinemaItemLinksWidget {
                    id: links
                    x: 8; y: 8
                    width: parent.width - 16
                    panels: screen.info.panels || []
                    onSelect: function(subtitle) { screen.viewModel.selectSubtitle(subtitle) }
                }
            }
        }
    }
}
