import QtQuick
import Vesk

// A dashed rounded outline over its parent's area. Painted on the canvas's own thread: a page of
// a learner's twenty categories has a card (and an outline) for each, and painting them all on
// the UI thread held the page's opening.
Canvas {
    id: root
    renderStrategy: Canvas.Threaded
    property real radius: 12
    property color color: AppTheme.outline
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = root.color
        ctx.lineWidth = 1.5
        if (typeof ctx.setLineDash === "function")
            ctx.setLineDash([4, 3])
        const r = Math.min(root.radius, width / 2, height / 2)
        ctx.beginPath()
        ctx.roundedRect(1, 1, width - 2, height - 2, r, r)
        ctx.stroke()
    }
}
