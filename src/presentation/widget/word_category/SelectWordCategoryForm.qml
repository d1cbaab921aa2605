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

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 12
    color: "#1E1E1E"
    radius: 6

    Column {
        id: column
        x: 6; y: 6
        width: parent.width - 12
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

    function save() {
        const keys = []
        for (const c of categories)
            if (checked[c.key] === true)
                keys.push(c.key)
        saveRequested(keys, entry)
    }
}
