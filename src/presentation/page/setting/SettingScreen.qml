import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vesk

// The settings: the two languages, the voice with its test sentence, and the
// movie-source server with its check.
Screen {
    id: screen
    objectName: "settingScreen"
    viewModelType: "SettingViewModel"

    readonly property var record: viewModel ? viewModel.state : null
    readonly property color panelColor: AppTheme.secondaryContainer

    onViewModelChanged: if (viewModel) Qt.callLater(function() { if (screen.viewModel) screen.viewModel.start() })

    component SectionDivider: RowLayout {
        property string title: ""
        width: parent ? parent.width : 0
        spacing: 10
        Rectangle { Layout.preferredWidth: 20; height: 1; color: AppTheme.outline }
        Text { text: parent.title; color: AppTheme.onBackground; font.pixelSize: 14; font.bold: true }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.outline }
    }

    component SettingDropDown: ComboBox {
        id: dropDown
        implicitWidth: 180
        textRole: "name"
        popup.height: Math.min(popup.contentItem.implicitHeight + 10, 350)
        // A row is a text on a highlight: the style's menu row (its check and arrow images looked
        // up and loaded for each row) made the list of voices slow to open.
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : implicitWidth
            highlighted: dropDown.highlightedIndex === index
            // The whole name, on two lines if need be: voices differ only at their ends.
            implicitHeight: Math.max(36, rowText.implicitHeight + 12)
            contentItem: Text {
                id: rowText
                leftPadding: 6
                text: parent.modelData && parent.modelData.name !== undefined ? parent.modelData.name : ""
                font: dropDown.font
                color: parent.highlighted ? dropDown.palette.highlightedText : dropDown.palette.text
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
            background: Rectangle { color: parent.highlighted ? dropDown.palette.highlight : "transparent" }
        }
        background: Rectangle { radius: 10; color: screen.panelColor }
        contentItem: Text {
            leftPadding: 12
            rightPadding: 30
            text: parent.displayText
            color: AppTheme.onSecondaryContainer
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    ScreenPageScaffold {
        anchors.fill: parent
        title: Strings.settings
        loading: screen.record ? screen.record.isLoading : false
        scrollable: true
        backButton: false

        Column {
            width: parent.width
            padding: 16
            spacing: 10

            Item { width: 1; height: 10 }
            SectionDivider { width: parent.width - 32; title: Strings.translation }

            Row {
                spacing: 20
                Text { text: Strings.learning_language + " : "; color: AppTheme.onBackground; anchors.verticalCenter: parent.verticalCenter }
                SettingDropDown {
                    id: learningDropDown
                    objectName: "learningLanguageDropDown"
                    model: screen.viewModel ? screen.viewModel.learningLanguages() : []
                    displayText: screen.record ? screen.record.learningLanguageName : ""
                    onActivated: function(index) { screen.viewModel.chooseLearningLanguage(model[index].code) }
                }
            }
            Row {
                spacing: 20
                Text { text: Strings.native_language + " : "; color: AppTheme.onBackground; anchors.verticalCenter: parent.verticalCenter }
                SettingDropDown {
                    id: nativeDropDown
                    objectName: "nativeLanguageDropDown"
                    model: screen.viewModel ? screen.viewModel.nativeLanguages() : []
                    displayText: screen.record ? screen.record.nativeLanguageName : ""
                    onActivated: function(index) { screen.viewModel.chooseNativeLanguage(model[index].code) }
                }
            }
            Item { width: 1; height: 10 }

            SectionDivider { width: parent.width - 32; title: Strings.text_to_speech }
            Row {
                spacing: 20
                Text { text: Strings.voice + " : "; color: AppTheme.onBackground; anchors.verticalCenter: parent.verticalCenter }
                SettingDropDown {
                    id: voiceDropDown
                    objectName: "voiceDropDown"
                    // Wide enough for a voice's whole name, the open list wider still when the
                    // page has the room.
                    implicitWidth: Math.min(320, screen.width - 140)
                    popup.width: Math.max(width, Math.min(420, screen.width - 140))
                    model: screen.viewModel ? screen.viewModel.voices : []
                    displayText: screen.record && screen.record.hasTtsVoice ? screen.record.ttsVoiceName : ""
                    // The voices are asked of the engine when the list opens.
                    onPressedChanged: if (pressed && screen.viewModel) screen.viewModel.loadVoices()
                    onActivated: function(index) { screen.viewModel.chooseVoice(index) }
                    // The list opens on the voice in use, not on its first row.
                    function showVoiceInUse() { currentIndex = screen.viewModel ? screen.viewModel.voiceIndex : -1 }
                    onCountChanged: showVoiceInUse()
                    Connections {
                        target: screen.viewModel
                        function onVoiceIndexChanged() { voiceDropDown.showVoiceInUse() }
                    }
                    // The engine is still listing its voices: the list fills in when they are known.
                    BusyIndicator {
                        objectName: "voicesLoading"
                        visible: screen.viewModel ? screen.viewModel.voicesLoading : false
                        running: visible
                        width: 20
                        height: 20
                        anchors.right: parent.right
                        anchors.rightMargin: 28
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Row {
                spacing: 10
                Text { text: Strings.test + " : "; color: AppTheme.onBackground; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "This text is for text-to-speech engine testing"
                    color: AppTheme.onBackground
                    anchors.verticalCenter: parent.verticalCenter
                }
                SmoothRectView {
                    objectName: "testSpeechButton"
                    width: 30
                    height: 30
                    radius: 4
                    color: AppTheme.primaryContainer
                    tapAction: function() { screen.viewModel.speakTest() }
                    VeskIcon { anchors.centerIn: parent; glyph: "\ue050"; size: 12; color: AppTheme.onPrimaryContainer }
                }
            }
            Item { width: 1; height: 10 }

            SectionDivider { width: parent.width - 32; title: Strings.movie_source }
            // Three lines high, the label in their middle (a line height would
            // leave all the room below the text).
            Text {
                objectName: "movieSourceLabel"
                width: parent.width - 32
                horizontalAlignment: Text.AlignLeft
                text: Strings.movie_source_address + " : "
                color: AppTheme.onBackground
                height: 3 * fontInfo.pixelSize
                verticalAlignment: Text.AlignVCenter
            }
            Flow {
                width: parent.width - 32
                spacing: 8
                Rectangle {
                    width: Math.max(200, parent.width - 158 - 20)
                    height: 44
                    radius: 10
                    color: screen.panelColor
                    TextField {
                        id: addressField
                        objectName: "makhzanAddressField"
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        background: null
                        color: AppTheme.onSecondaryContainer
                        placeholderText: Strings.movie_source_address_hint
                        text: screen.viewModel ? screen.viewModel.address : ""
                        onTextEdited: if (screen.viewModel) screen.viewModel.address = text
                        // Left to right even in the Persian layout: it is a web address.
                        horizontalAlignment: TextInput.AlignLeft
                    }
                }
                Button {
                    id: checkButton
                    objectName: "makhzanCheckButton"
                    width: 150
                    height: 44
                    onClicked: screen.viewModel.check(addressField.text)
                    // The button places its content item at its padding; the
                    // label row is centred inside it.
                    contentItem: Item {
                        Row {
                            spacing: 16
                            anchors.centerIn: parent
                            BusyIndicator {
                                objectName: "makhzanCheckSpinner"
                                visible: screen.record ? screen.record.checkingMakhzan : false
                                running: visible
                                width: 16
                                height: 16
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: Strings.check
                                font.pixelSize: 16
                                color: AppTheme.onPrimaryContainer
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    background: Rectangle { radius: 10; color: AppTheme.primaryContainer }
                }
            }
            Text {
                objectName: "makhzanSavedAddress"
                // The address came with a login answer: outside input, shown as it is.
                textFormat: Text.PlainText
                visible: screen.record ? screen.record.makhzanServerAddress !== "" : false
                // The address is isolated left to right, so that in a Persian
                // line its slashes stay where they are written.
                text: Strings.movie_source_address + " : \u2066" + (screen.record ? screen.record.makhzanServerAddress : "") + "\u2069"
                // A light blue, readable on the dark page.
                color: "#64B5F6"
                width: parent.width - 32
                wrapMode: Text.WrapAnywhere
            }
            Item { width: 1; height: 20 }
        }
    }
}
