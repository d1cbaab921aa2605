import QtQuick
import QtQuick.Controls
import Vesk

// A catalogue image from the image host: a progress circle while it loads and
// the error icon when it fails or has no address (then nothing is requested).
Item {
    id: root
    property string source: ""
    property real progressSize: 100
    property int fillMode: Image.PreserveAspectCrop
    // Shown in place of the image when it fails.
    property Component errorComponent: Component {
        VeskIcon { glyph: "\ue000"; size: 40; color: AppTheme.error }
    }
    readonly property bool failed: source === "" || image.status === Image.Error
    readonly property bool loading: source !== "" && image.status === Image.Loading

    Image {
        id: image
        objectName: "networkImage"
        anchors.fill: parent
        source: root.source
        asynchronous: true
        cache: true
        fillMode: root.fillMode
        visible: status === Image.Ready
    }
    Item {
        anchors.centerIn: parent
        width: root.progressSize
        height: root.progressSize
        visible: root.loading
        BusyIndicator {
            anchors.fill: parent
            running: root.loading
        }
        Text {
            anchors.centerIn: parent
            visible: image.progress > 0 && image.progress < 1
            text: Math.round(image.progress * 100) + "%"
            color: AppTheme.onSurface
            font.pixelSize: 12
        }
    }
    Loader {
        objectName: "imageErrorIcon"
        anchors.centerIn: parent
        active: root.failed
        sourceComponent: root.errorComponent
    }
}
