import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vesk

// The first screen: the logo with a spinner while the application gets ready,
// the dictionary import's progress on the first run, and the error that stays
// when the dictionary cannot be made ready.
StartupScreenState {
    id: screen
    objectName: "startupScreen"
    viewModelType: "StartupViewModel"
    focus: true

    readonly property var record: viewModel ? viewModel.state : null
    readonly property bool loading: record ? record.isLoading : false
    readonly property int importProgress: record ? record.importProgress : -1

    FrameScaffold {
        anchors.fill: parent

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            spacing: 0

            Item {
                id: logoBox
                objectName: "startupLogo"
                width: 100
                height: 100
                anchors.horizontalCenter: parent.horizontalCenter

                Image {
                    anchors.fill: parent
                    anchors.margins: 16
                    source: AssetUrl.of("assets/images/logo/logo_v1.svg")
                    sourceSize: Qt.size(136, 136)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }

                // The circular indicator over the logo: it follows the import
                // while one runs and turns on its own otherwise.
                Shape {
                    id: ring
                    objectName: "startupSpinner"
                    anchors.fill: parent
                    visible: screen.loading
                    layer.enabled: true
                    layer.samples: 4
                    readonly property bool determinate: screen.importProgress >= 0
                    ShapePath {
                        strokeColor: AppTheme.surfaceVariant
                        strokeWidth: 4
                        fillColor: "transparent"
                        PathAngleArc { centerX: 50; centerY: 50; radiusX: 48; radiusY: 48; startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        strokeColor: AppTheme.primary
                        strokeWidth: 4
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: 50; centerY: 50; radiusX: 48; radiusY: 48
                            startAngle: ring.determinate ? -90 : spin.angle
                            sweepAngle: ring.determinate ? Math.max(4, 3.6 * screen.importProgress) : 90
                        }
                    }
                    QtObject {
                        id: spin
                        property real angle: 0
                    }
                    NumberAnimation {
                        target: spin
                        property: "angle"
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                        running: ring.visible && !ring.determinate
                    }
                }
            }

            Item { width: 1; height: 16 }

            Text {
                objectName: "startupLoadingText"
                width: parent.width
                visible: screen.loading
                text: Strings.loading
                color: AppTheme.onSurface
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
            }

            // The dictionary import of the first run.
            Column {
                objectName: "startupImport"
                width: parent.width
                visible: screen.importProgress >= 0
                spacing: 6
                topPadding: 12

                ProgressBar {
                    id: bar
                    objectName: "startupImportBar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 240
                    from: 0
                    to: 100
                    value: Math.max(0, screen.importProgress)
                    background: Rectangle {
                        implicitWidth: 240
                        implicitHeight: 6
                        radius: 3
                        color: AppTheme.surfaceVariant
                    }
                    contentItem: Item {
                        implicitWidth: 240
                        implicitHeight: 6
                        // Filled from the start edge, the right one in Persian
                        // (visualPosition alone would fill the rest from the left).
                        Rectangle {
                            width: bar.position * parent.width
                            x: bar.mirrored ? parent.width - width : 0
                            height: parent.height
                            radius: 3
                            color: AppTheme.primary
                            Behavior on width { NumberAnimation { duration: 150 } }
                        }
                    }
                }
                Text {
                    objectName: "startupImportPercent"
                    width: parent.width
                    text: Math.max(0, screen.importProgress) + "%"
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            Item { width: 1; height: 16 }

            Text {
                objectName: "startupError"
                width: parent.width
                visible: screen.errorText.length > 0
                text: Strings.error + " : " + screen.errorText
                color: AppTheme.error
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
