import QtQuick
import QtQuick.Controls
import Vesk

// The panel with drop-and-pick areas for the video and the two subtitles. A
// tap outside the areas closes it; the areas take their own clicks.
Item {
    id: root
    property string videoPath
    property string englishSubtitlePath
    property string nativeSubtitlePath
    property bool hasEnglishSlot: true
    property bool hasNativeSlot: true
    property string selectFileText: "Select file"
    property string selectEnglishSubtitleText: "Select English subtitle"
    property string selectNativeSubtitleText: "Select native subtitle"
    signal close()
    signal videoSelected(string path)
    signal englishSubtitleSelected(string path)
    signal nativeSubtitleSelected(string path)

    // Taken here, so the picture under the panel does not take the tap as well.
    MouseArea {
        objectName: "panelTap"
        anchors.fill: parent
        onClicked: root.close()
    }

    // The areas in a list that scrolls once the panel is too short for all three (the
    // smallest window), so every area can be reached and read; it stays 18 clear of the
    // panel's top and bottom, so no area slides under what lies above or below it.
    Flickable {
        id: list
        objectName: "slotList"
        anchors { fill: parent; topMargin: 18; bottomMargin: 18 }
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, slots.height)
        readonly property bool scrolls: slots.height > height
        // Moved by the wheel and by its bar, not by a drag: a press on an area stays that
        // area's click.
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: list.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        WheelHandler {
            enabled: list.scrolls
            onWheel: (event) => {
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 2
                list.contentY = Math.max(0, Math.min(list.contentHeight - list.height, list.contentY - step))
            }
        }

        // Beside the areas inside the list a tap closes the panel, as it does outside.
        MouseArea {
            width: list.contentWidth
            height: list.contentHeight
            onClicked: root.close()
        }

        // Placed by bindings (not a positioner), so the areas stand where they are drawn from
        // the panel's first frame on.
        Item {
            id: slots
            x: 70
            y: Math.max(0, (list.height - height) / 2)
            width: Math.max(0, list.width - 140)
            height: nativeSlot.visible ? nativeSlot.y + nativeSlot.height
                                       : englishSlot.visible ? englishSlot.y + englishSlot.height : videoSlot.height
            SelectFileDragDrop {
                id: videoSlot
                objectName: "videoArea"
                width: parent.width
                dragHint: Strings.drag_file_here
                orText: Strings.or_
                buttonText: root.selectFileText
                fileText: root.videoPath
                showsChosenPath: false
                allowedExtensions: PlayerSelectFileChecker.mediaExtensions
                icon: Text { text: "\ue02c"; font.family: AppTheme.iconFont; font.pixelSize: 40; color: "#C4C8BC" }
                onSelected: (path) => { if (PlayerSelectFileChecker.acceptVideo(path)) root.videoSelected(path) }
            }
            SelectFileDragDrop {
                id: englishSlot
                objectName: "englishArea"
                y: videoSlot.height + 10
                visible: root.hasEnglishSlot
                width: parent.width
                dragHint: Strings.drag_file_here
                orText: Strings.or_
                buttonText: root.selectEnglishSubtitleText
                fileText: root.englishSubtitlePath
                showsChosenPath: false
                allowedExtensions: PlayerSelectFileChecker.subtitleExtensions
                icon: Text { text: "\ue048"; font.family: AppTheme.iconFont; font.pixelSize: 40; color: "#C4C8BC" }
                onSelected: (path) => { if (PlayerSelectFileChecker.acceptSubtitle(path)) root.englishSubtitleSelected(path) }
            }
            SelectFileDragDrop {
                id: nativeSlot
                objectName: "nativeArea"
                y: (englishSlot.visible ? englishSlot.y + englishSlot.height : videoSlot.height) + 10
                visible: root.hasNativeSlot
                width: parent.width
                dragHint: Strings.drag_file_here
                orText: Strings.or_
                buttonText: root.selectNativeSubtitleText
                fileText: root.nativeSubtitlePath
                showsChosenPath: false
                allowedExtensions: PlayerSelectFileChecker.subtitleExtensions
                icon: Text { text: "\ue8e2"; font.family: AppTheme.iconFont; font.pixelSize: 40; color: "#C4C8BC" }
                onSelected: (path) => { if (PlayerSelectFileChecker.acceptSubtitle(path)) root.nativeSubtitleSelected(path) }
            }
        }
    }
}
