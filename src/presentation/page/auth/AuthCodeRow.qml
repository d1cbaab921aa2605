import QtQuick
import QtQuick.Controls
import Vesk

// The six code boxes, left to right: one digit each (Latin or Persian), the
// focus moving on to the next box when one is filled and back when one is
// emptied; a tap on a filled box clears it.
Item {
    id: root
    // Indexes of the boxes the last check found empty (red border).
    property var invalid: []
    // The boxes' texts in reading order.
    property var digits: ["", "", "", "", "", ""]
    readonly property Item firstBox: boxes.count > 0 ? boxes.itemAt(0) : null

    width: parent ? parent.width : 360
    height: 60
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Repeater {
        id: boxes
        model: 6
        delegate: TextField {
            id: box
            required property int index
            readonly property color onSurface: AppTheme.onSurface
            objectName: "codeBox" + index
            width: (root.width - 5 * 10) / 6
            height: 56
            x: index * (width + 10)
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.onSurface
            maximumLength: 1
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9۰-۹]/ }
            cursorDelegate: Component { Item { } }
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: box.activeFocus ? 2 : 1
                border.color: root.invalid.indexOf(box.index) >= 0 && box.text === "" ? AppTheme.error
                            : box.activeFocus ? AppTheme.primary
                            : Qt.rgba(box.onSurface.r, box.onSurface.g, box.onSurface.b, 0.2)
            }
            onPressed: if (text !== "") clear()
            onTextChanged: {
                const next = root.digits.slice()
                next[index] = text
                root.digits = next
            }
            onTextEdited: {
                console.log("onChanged " + text)
                if (text.length === 1 && index < 5)
                    boxes.itemAt(index + 1).forceActiveFocus()
                else if (text.length === 0 && index > 0)
                    boxes.itemAt(index - 1).forceActiveFocus()
            }
        }
    }
}
