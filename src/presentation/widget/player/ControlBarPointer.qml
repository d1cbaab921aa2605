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
    // The player overlay to tell (its pointerEntered, pointerMoved and pointerLeft), if any.
    property var overlay: null
    property point lastPosition: Qt.point(-1, -1)
    onHoveredChanged: {
        if (hovered) {
            root.entered()
            if (overlay) overlay.pointerEntered()
        } else {
            root.left()
            if (overlay) overlay.pointerLeft()
        }
    }
    onPointChanged: {
        const p = point.position
        if (!hovered || (p.x === lastPosition.x && p.y === lastPosition.y))
            return
        lastPosition = p
        root.moved()
        if (overlay) overlay.pointerMoved()
    }
}
