import QtQuick
import QtQuick.Controls
import Vesk

// The category dialog's form: one box per category, none ticked; saving
// hands over the ticked keys in list order.
Rectangle {
    id: root
    objectName: "selectWordCategoryForm"
    property var entry
    property var categories: []
    property var checked: ({})
    signal saveRequested(var keys, var entry)

    // The room the dialog holding the form leaves it: a longer list scrolls inside it, so the
    // dialog's message and button stay in sight.
    property real maxHeight: Infinity

    implicitWidth: 320
    implicitHeight: Math.min(column.implicitHeight + 12, maxHeight)
    // The dialog's card is light: its list takes the light scheme's panel, on which the boxes'
    // names (the card's palette) are read.
    color: AppTheme.light.panel
    radius: 6

    Flickable {
        id: list
        objectName: "categoryList"
        anchors.fill: parent
        anchors.margins: 6
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar { policy: list.interactive ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: column
            // Clear of the scroll bar, which stands at the end side.
            x: list.interactive && LayoutMirroring.enabled ? 10 : 0
            width: list.width - (list.interactive ? 10 : 0)
            Repeater {
                model: root.categories
                CheckBox {
                    required property var modelData
                    objectName: "category_" + modelData.key
                    // A name stands by its own direction: in the Persian interface a Latin name's row
                    // runs left to right, its box before it.
                    LayoutMirroring.enabled: Strings.isRtl && modelData.rightToLeft === true
                    width: column.width
                    text: modelData.name
                    checked: root.checked[modelData.key] === true
                    onToggled: { const c = root.checked; c[modelData.key] = checked; root.checked = c }
                }
            }
        }
    }

    function save() {
        const keys = []
        for (const c of categories)
            if (checked[c.key] === true)
                keys.push(c.key)
        saveRequested(keys, entry)
    }
}
