import QtQuick

// A row of cards flicked sideways that opens at the reading start: in a right
// to left layout the row lies against the right edge and shows its first
// cards there, where a plain Flickable would show its last ones.
Flickable {
    id: root
    property Item row: null
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property real rowWidth: row ? row.implicitWidth : 0

    contentWidth: Math.max(width, rowWidth)
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    Binding {
        target: root.row
        when: root.row !== null
        property: "x"
        value: root.mirrored ? root.contentWidth - root.rowWidth : 0
    }

    function toStart() {
        if (mirrored)
            contentX = Math.max(0, contentWidth - width)
    }
    onContentWidthChanged: toStart()
    onWidthChanged: toStart()
    onMirroredChanged: contentX = mirrored ? Math.max(0, contentWidth - width) : 0
}
