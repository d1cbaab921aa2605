import QtQuick
import QtQuick.Controls
import Vesk

// The page frame of the screens: header with an optional back button and the
// title, then the body with its loading overlay and empty notice.
Rectangle {
    id: root

    property bool loading: false
    property bool empty: false
    property string title: ""
    property bool backButton: false
    property bool scrollable: false
    default property alias content: contentHolder.data
    // The back button pops the current page of the router.
    property var backAction: function() { GlobalProvider.router.pop() }
    // Back to the top of a scrollable page (a page whose content is replaced).
    function scrollToTop() { flick.contentY = 0 }

    color: AppTheme.surface

    // The header and the body are smooth-cornered panels of the surface colour, made only where
    // they show: on a page of that same colour they would be painted, and drawn over the whole
    // page, for nothing at every page.
    readonly property bool panelsShow: !Qt.colorEqual(root.color, AppTheme.surface)
    Component {
        id: panel
        SmoothRectView { radius: 10; color: AppTheme.surface }
    }

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        Item {
            width: parent.width
            height: 48
            Loader { anchors.fill: parent; active: root.panelsShow; sourceComponent: panel }
            Item {
                anchors.fill: parent
                SmoothRectView {
                    id: back
                    objectName: "pageBackButton"
                    visible: root.backButton
                    width: visible ? 40 : 0
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    radius: 10
                    color: "transparent"
                    tapAction: function() { if (typeof root.backAction === "function") root.backAction() }
                    VeskIcon { anchors.centerIn: parent; glyph: "\ue5c4"; size: 22; color: AppTheme.onSurface }
                }
                Text {
                    objectName: "pageTitle"
                    anchors.left: back.right
                    anchors.right: parent.right
                    anchors.rightMargin: back.width
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: root.title
                    color: AppTheme.primary
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
        }
    }

    Item {
        id: body
        objectName: "pageBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        Loader { anchors.fill: parent; active: root.panelsShow; sourceComponent: panel }
        Item {
            anchors.fill: parent
            clip: true
            Flickable {
                id: flick
                anchors.fill: parent
                visible: root.scrollable
                contentWidth: width
                contentHeight: root.scrollable ? contentHolder.childrenRect.height : 0
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }
                // Content that grows shorter (the review's last card answered)
                // never leaves the view scrolled past its end.
                onContentHeightChanged: {
                    const end = Math.max(0, contentHeight - height)
                    if (contentY > end)
                        contentY = end
                }
            }
            Item {
                id: staticSlot
                anchors.fill: parent
                visible: !root.scrollable
            }
            Item {
                id: contentHolder
                objectName: "pageContent"
                parent: root.scrollable ? flick.contentItem : staticSlot
                width: parent ? parent.width : 0
                height: root.scrollable ? childrenRect.height : (parent ? parent.height : 0)
            }
            SimpleLoadingWidget { objectName: "pageLoading"; visible: root.loading }
            EmptyContentWidget { objectName: "pageEmpty"; visible: root.empty }
        }
    }
}
