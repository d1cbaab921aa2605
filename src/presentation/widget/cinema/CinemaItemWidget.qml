import QtQuick
import QtQuick.Controls
import Vesk

// The catalogue card, 210 by 300, always laid out left to right: the poster,
// the title on top and the facts below. `card` is a map of CinemaFormat::card.
Item {
    id: root
    property var card: ({})
    signal tap(var post)

    implicitWidth: 210
    implicitHeight: 300
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    function tapped() { root.tap(root.card.post) }

    SmoothRectView {
        id: poster
        objectName: "cardPoster"
        anchors.fill: parent
        color: AppTheme.panel
        tapAction: function() { root.tapped() }
        CinemaNetworkImage {
            objectName: "cardImage"
            anchors.fill: parent
            source: root.card.posterUrl || ""
        }
    }

    Rectangle {
        objectName: "cardTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: titleText.childrenRect.height + 8
        color: Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, 0.85)
        radius: 6
        Column {
            id: titleText
            anchors.fill: parent
            anchors.margins: 4
            Text {
                objectName: "cardTitleText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: (root.card.title || "") + " "
                color: AppTheme.onSurface
                font.pixelSize: 12
            }
            Text {
                objectName: "cardYearText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: text !== ""
                textFormat: Text.PlainText
                text: root.card.yearText || ""
                color: Qt.rgba(1, 1, 1, 0.54)
                font.pixelSize: 10
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.tapped() }
    }


    Rectangle {
        objectName: "cardFacts"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: facts.implicitHeight + 8
        color: Qt.rgba(AppTheme.surface.r, AppTheme.surface.g, AppTheme.surface.b, 0.85)
        radius: 6
        Column {
            id: facts
            anchors.fill: parent
            anchors.margins: 4
            spacing: 2
            Item {
                width: parent.width
                height: Math.max(scoreEntry.implicitHeight, durationEntry.implicitHeight)
                CinemaFactEntry {
                    id: scoreEntry
                    objectName: "cardScore"
                    anchors.left: parent.left
                    glyph: 60430
                    text: root.card.scoreText || ""
                    tip: Strings.imdb_rate
                }
                CinemaFactEntry {
                    id: durationEntry
                    objectName: "cardDuration"
                    anchors.right: parent.right
                    rightToLeft: true
                    glyph: 59846
                    text: root.card.durationText || ""
                    tip: Strings.duration
                }
            }
            Item {
                width: parent.width
                height: Math.max(kindEntry.implicitHeight, ratingEntry.implicitHeight)
                CinemaFactEntry {
                    id: kindEntry
                    objectName: "cardKind"
                    anchors.left: parent.left
                    glyph: 60061
                    text: root.card.kindText || ""
                    color: root.card.kindColor || AppTheme.onSurface
                    tip: Strings.category
                }
                CinemaFactEntry {
                    id: ratingEntry
                    objectName: "cardRating"
                    anchors.right: parent.right
                    rightToLeft: true
                    visible: root.card.showRating === true
                    glyph: 60033
                    text: root.card.ratingText || ""
                    tip: Strings.mpaa
                }
            }
        }
    }
}
