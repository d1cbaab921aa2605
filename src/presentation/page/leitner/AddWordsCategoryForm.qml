import QtQuick
import QtQuick.Controls
import Vesk

// The add-category form: one required name of at most 20 characters.
Column {
    id: root
    objectName: "addWordsCategoryForm"
    property string name: ""
    property string errorText: ""
    readonly property alias field: field
    width: 300
    spacing: 4

    Row {
        spacing: 6
        width: parent.width
        VeskIcon { glyph: "\ue2c7"; size: 22; color: field.palette.text; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: field
            objectName: "categoryNameField"
            width: parent.width - 28
            maximumLength: 20
            placeholderText: Strings.category_name
            // The dialog's card is light: its hint takes the light scheme's, as its text does.
            placeholderTextColor: AppTheme.light.onSurfaceVariant
            onTextEdited: root.errorText = ""
        }
    }
    Text {
        objectName: "categoryNameError"
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        visible: root.errorText.length > 0
        text: root.errorText
        // On the light card: the light scheme's error colour.
        color: AppTheme.light.error
        font.pixelSize: 12
    }

    // Required: an empty name shows the message and keeps the dialog open.
    function validate() {
        if (field.text.length === 0) {
            errorText = Strings.required_field
            return false
        }
        name = field.text
        return true
    }
}
