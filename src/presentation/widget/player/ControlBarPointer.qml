import QtQuick

// Follows the pointer for the control bar: it enters, really moves, leaves.
// The scene re-sends hover to a resting pointer whenever it changes (every
// video frame), so only a new position counts as a move.
//
// A hovered item stacked above a sibling takes the hover from the sibling's
// whole subtree, so a screen whose own panel lies over the picture follows
// the pointer with this at its root, above both, and hands it to the bar.
HoverHandler {
    id: root
    signal entered()
    signal moved()
    signal left()
    property point lastPosition: Qt.point(-1, -1)
    onHoveredChanged: hovered ? root.entered() : root.left()
    onPointChanged: {
        const p = point.position
        if (!hovered || (p.x === lastPosition.x && p.y === lastPosition.y))
            return
        lastPosition = p
        root.moved()
    }
}
