import QtQuick
import QtQuick.Controls
import Vesk

// The subtitle links of an item: one expandable panel per season (the first
// open), one green button per subtitle. `panels` comes from CinemaFormat::details.
Column {
    id: root
    property var panels: []
    signal select(var subtitle)

    property var expandedFlags: []
    // The same panels handed again (the page's record changed elsewhere) keep
    // their open and closed state.
    property string _shape: ""
    onPanelsChanged: reset()
    Component.onCompleted: reset()
    function reset() {
        const shape = JSON.stringify(panels.map(function(p) { return [p.header, p.subtitles.length] }))
        if (shape === _shape)
            return
        _shape = shape
        const flags = []
        for (let i = 0; i < panels.length; ++i)
            flags.push(i === 0)
        expandedFlags = flags
    }
    function toggle(i) {
        const flags = expandedFlags.slice()
        flags[i] = !flags[i]
        expandedFlags = flags
    }

    spacing: 6
    Repeater {
        model: root.panels
        delegate: Column {
            id: panel
            required property var modelData
            required property int index
            readonly property bool open: root.expandedFlags[index] === true
            objectName: "linksPanel_" + index
            width: root.width
            spacing: 4
            Item {
                objectName: "linksHeader"
                width: parent.width
                height: 24
                Text {
                    anchors.centerIn: parent
                    text: panel.modelData.header
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font.pixelSize: 14
                }
                VeskIcon {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: panel.open ? "\ue5ce" : "\ue5cf"
                    size: 20
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.toggle(panel.index) }
            }
            Column {
                objectName: "linksBody"
                width: parent.width
                spacing: 6
                visible: panel.open
                height: panel.open ? implicitHeight : 0
                clip: true
                Behavior on height { NumberAnimation { duration: 200 } }
                Repeater {
                    model: panel.modelData.subtitles
                    delegate: SmoothRectButton {
                        required property var modelData
                        objectName: "subtitleButton"
                        property string label: modelData.text
                        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                        width: Math.max(250, content.implicitWidth + 24)
                        height: 40
                        color: "#15803D"
                        tapAction: function() { root.select(modelData.subtitle) }
                        Row {
                            id: content
                            spacing: 6
                            VeskIcon { code: 60277; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: modelData.text
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 13
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
