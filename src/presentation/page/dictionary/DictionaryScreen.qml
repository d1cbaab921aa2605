import QtQuick
import QtQuick.Controls
import Vesk

// The dictionary: a type-ahead over the offline word forms, the server's
// entry of the picked form with its forms and definitions, and saving it.
Screen {
    id: screen
    objectName: "dictionaryScreen"
    viewModelType: "DictionaryViewModel"

    readonly property var record: viewModel ? viewModel.state : null
    readonly property var entry: record ? record.dictionaryEntry : null
    // The suggestion list is open while the learner types, closed by a pick.
    property bool suggestionsOpen: false
    readonly property bool suggestionsCurrent: viewModel !== null && viewModel.suggestionsText === field.text

    Component.onCompleted: Qt.callLater(() => { if (viewModel) viewModel.init() })

    function pick(row) {
        suggestionsOpen = false
        field.text = row.text
        viewModel.pick(row.entryId, row.text)
    }
    function askAddToLeitner() {
        const shown = screen.entry
        if (!shown)
            return
        DialogHelper.showConfirm(Strings.dialog_save_word_in_leitner, function() {},
                                 function() { screen.viewModel.addEntryToLeitner(shown) },
                                 { title: Strings.are_you_sure })
    }
    function askSaveToCategory() {
        const shown = screen.entry
        if (!shown)
            return
        const form = categoryForm.createObject(screen, { entry: shown, categories: viewModel.savedWordCategories() })
        DialogHelper.showForm(form, Strings.dialog_save_word_in_category,
                              function() { form.save(); return true },
                              function() { form.destroy() })
    }

    Component {
        id: categoryForm
        SelectWordCategoryForm {
            onSaveRequested: (keys, entry) => screen.viewModel.addEntryToSavedWords(keys, entry)
        }
    }

    ScreenPageScaffold {
        anchors.fill: parent
        title: Strings.dictionary
        loading: screen.record ? screen.record.isLoading : false
        scrollable: true

        Column {
            id: content
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            width: parent.width
            topPadding: 16
            bottomPadding: 16
            spacing: 12

            // The one-option language toggle.
            Rectangle {
                objectName: "languageToggle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200; height: 40; radius: 8
                // A green deep enough for its white text.
                color: "#2E7D32"
                Text {
                    anchors.centerIn: parent
                    text: "انگلیسی به فارسی "
                    color: "white"
                    font.pixelSize: 14
                }
            }

            Rectangle {
                id: fieldPanel
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(500, content.width - 32)
                height: 44
                radius: 10
                color: AppTheme.panel
                TextField {
                    id: field
                    objectName: "dictionarySearchField"
                    anchors.fill: parent
                    leftPadding: 10; rightPadding: 10
                    placeholderText: "Search"
                    background: null
                    color: AppTheme.onSurface
                    onTextEdited: {
                        screen.suggestionsOpen = text.length > 0
                        if (screen.viewModel)
                            screen.viewModel.search(text)
                    }
                    Keys.onDownPressed: if (screen.suggestionsCurrent) screen.viewModel.moveHighlight(1)
                    Keys.onUpPressed: if (screen.suggestionsCurrent) screen.viewModel.moveHighlight(-1)
                    // The row drawn as chosen is the one picked.
                    Keys.onReturnPressed: {
                        if (!screen.suggestionsOpen || !screen.suggestionsCurrent)
                            return
                        const row = screen.viewModel.highlightedSuggestion()
                        if (row.text !== undefined)
                            screen.pick(row)
                    }
                    // The open suggestions close on Escape before the page goes back.
                    EscapeTarget {
                        active: screen.suggestionsOpen
                        onEscape: screen.suggestionsOpen = false
                    }
                }
            }

            // Suggestions: a list, a "not found" box, an error box, or a progress circle.
            Rectangle {
                objectName: "suggestionsPanel"
                visible: screen.suggestionsOpen
                anchors.horizontalCenter: parent.horizontalCenter
                width: fieldPanel.width
                height: list.visible ? Math.min(list.contentHeight, 300) : 90
                radius: 8
                color: AppTheme.panel
                BusyIndicator {
                    objectName: "suggestionsLoading"
                    anchors.centerIn: parent
                    visible: !screen.suggestionsCurrent
                    running: visible
                }
                Text {
                    objectName: "suggestionsNotFound"
                    anchors.centerIn: parent
                    visible: screen.suggestionsCurrent && !screen.viewModel.suggestionsError && list.count === 0
                    text: Strings.error_message_not_found_any_item
                    color: AppTheme.onSurface
                }
                Text {
                    objectName: "suggestionsError"
                    anchors.centerIn: parent
                    visible: screen.suggestionsCurrent && !!screen.viewModel.suggestionsError
                    text: Strings.error + " " + (screen.viewModel ? screen.viewModel.suggestionsError : "")
                    color: "#E91E63"
                }
                ListView {
                    id: list
                    objectName: "suggestionsList"
                    anchors.fill: parent
                    clip: true
                    visible: screen.suggestionsCurrent && count > 0
                    model: screen.suggestionsCurrent ? screen.viewModel.suggestions : []
                    currentIndex: screen.viewModel ? screen.viewModel.highlighted : -1
                    delegate: ItemDelegate {
                        required property var modelData
                        required property int index
                        objectName: "suggestion_" + index
                        width: ListView.view.width
                        highlighted: screen.viewModel !== null && index === screen.viewModel.highlighted
                        contentItem: Row {
                            Text {
                                text: modelData.text + " "
                                font.pixelSize: 12; font.weight: Font.Light
                                color: AppTheme.onSurface
                                textFormat: Text.PlainText
                            }
                            Text {
                                text: "(" + modelData.entryText + ")"
                                font.pixelSize: 10; font.weight: Font.Light
                                // A light blue, readable on the list and on the chosen row's highlight.
                                color: "#90CAF9"
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        onClicked: screen.pick(modelData)
                    }
                }
            }

            // The entry panel.
            Rectangle {
                objectName: "entryPanel"
                visible: !!screen.entry
                anchors.horizontalCenter: parent.horizontalCenter
                width: fieldPanel.width
                height: entryColumn.implicitHeight + 16
                radius: 10
                color: AppTheme.panel
                Column {
                    id: entryColumn
                    x: 8; y: 8
                    width: parent.width - 16
                    spacing: 8
                    Item {
                        width: parent.width
                        height: 40
                        Row {
                            spacing: 4
                            anchors.verticalCenter: parent.verticalCenter
                            ToolButton {
                                objectName: "saveToCategoryButton"
                                contentItem: VeskIcon { glyph: "\ue03b"; size: 22; color: "#B388FF" }
                                onClicked: screen.askSaveToCategory()
                            }
                            ToolButton {
                                objectName: "addToLeitnerButton"
                                contentItem: VeskIcon { glyph: "\ue168"; size: 22; color: "#2196F3" }
                                onClicked: screen.askAddToLeitner()
                            }
                        }
                        Text {
                            objectName: "entryTitle"
                            anchors.centerIn: parent
                            text: screen.entry ? screen.entry.t : ""
                            textFormat: Text.PlainText
                            color: "#4CAF50"
                            font.pixelSize: 18
                            font.bold: true
                        }
                    }
                    CentredFlow {
                        objectName: "formChips"
                        width: parent.width
                        height: implicitHeight
                        mirrored: LayoutMirroring.enabled
                        spacing: 6
                        Repeater {
                            model: screen.entry && screen.entry.st ? screen.entry.st : []
                            Rectangle {
                                required property var modelData
                                readonly property bool typed: modelData.t === field.text
                                objectName: "formChip_" + modelData.t
                                width: chipText.implicitWidth + 16
                                height: 26
                                radius: 13
                                color: typed ? "#FF9800" : Qt.rgba(1, 1, 1, 0.12)
                                // Half-transparent, yet readable.
                                opacity: typed ? 1 : 0.6
                                Text {
                                    id: chipText
                                    anchors.centerIn: parent
                                    text: modelData.t
                                    textFormat: Text.PlainText
                                    // Dark on the orange, which white cannot be read on.
                                    color: parent.typed ? "#1A1C18" : "white"
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                visible: !!screen.entry
                anchors.horizontalCenter: parent.horizontalCenter
                width: fieldPanel.width
                height: Math.max(300, definitions.implicitHeight)
                radius: 10
                color: AppTheme.panel
                WordTipEntryWidget {
                    id: definitions
                    objectName: "entryDefinitions"
                    width: parent.width
                    pageHeight: 400
                    entry: screen.entry
                }
            }
        }
    }
}
