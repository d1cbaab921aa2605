import QtQuick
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

    Column {
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 140)
        spacing: 10
        SelectFileDragDrop {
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
            objectName: "englishArea"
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
            objectName: "nativeArea"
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
