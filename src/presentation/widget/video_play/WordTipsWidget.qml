import QtQuick

// The sentence's word tips listed at the side of the video.
Item {
    id: root
    property var tips: []
    property var action // given by the players, not used here

    implicitWidth: (tips && tips.length > 0) ? 800 : 0
    implicitHeight: list.implicitHeight

    Column {
        id: list
        visible: root.tips && root.tips.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Repeater {
            model: root.tips
            SideWordTipWidget {
                required property var modelData
                anchors.right: parent.right
                tip: modelData
            }
        }
    }
}
