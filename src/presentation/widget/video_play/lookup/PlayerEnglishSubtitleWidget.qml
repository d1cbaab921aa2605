import QtQuick
import QtQuick.Controls
import Vesk

// The English line with its look-up: the translation strip, the entries popup,
// the full-entry popup, and (unless showLine is off) the selectable sentence.
PlayerEnglishSubtitleWidgetState {
    id: root
    objectName: "playerEnglishSubtitleWidget"

    // Pass-through of the sentence's words to the line.
    property string text: sentence.text
    property var tips: []
    property real maxWidth: 1000
    property bool showLine: true
    readonly property alias line: subtitle
    readonly property alias liteTooltip: litePopup
    readonly property alias entryTooltip: entryPopup

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    onLiteTooltipRequested: Qt.callLater(() => {
        console.debug("hala show tip")
        if (root.record.dbDictionaryEntries.length > 0)
            litePopup.open()
    })
    onEntryTooltipRequested: Qt.callLater(() => {
        if (root.record.searchedDictionaryEntry)
            entryPopup.open()
    })

    // Add to Leitner: asked first; cancelling adds nothing.
    function askAddToLeitner(entry) {
        litePopup.close()
        entryPopup.close()
        DialogHelper.showConfirm(Strings.dialog_save_word_in_leitner, function() {},
                                 function() { root.lookup.addEntryToLeitner(entry) },
                                 { title: Strings.are_you_sure })
    }
    function askSaveToCategory(entry) {
        litePopup.close()
        entryPopup.close()
        const form = categoryForm.createObject(root, { entry: entry, categories: root.lookup.savedWordCategories() })
        DialogHelper.showForm(form, Strings.dialog_save_word_in_category,
                              function() { form.save(); return true },
                              function() { form.destroy() })
    }

    Component {
        id: categoryForm
        SelectWordCategoryForm {
            onSaveRequested: (keys, entry) => root.lookup.addEntryToSavedWords(keys, entry)
        }
    }

    Column {
        id: column
        width: Math.max(subtitle.visible ? subtitle.implicitWidth : 0, strip.visible ? strip.implicitWidth : 0, 200)
        spacing: 4
        LayoutMirroring.enabled: false

        // 1. The translation strip.
        TranslationWordWidget {
            id: strip
            objectName: "translationStrip"
            visible: root.showTranslationStrip
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.maxWidth)
            source: root.record.translatedSource
            translation: root.record.translation
            pending: root.record.translationPending
            error: root.record.translationError
            canned: root.record.translationCanned
        }

        // 2. The entries popup, anchored to an empty point and opening upwards.
        Item {
            id: liteAnchor
            width: 1; height: 0
            anchors.horizontalCenter: parent.horizontalCenter
            Popup {
                id: litePopup
                objectName: "entriesPopup"
                readonly property bool hasEntries: root.record.dbDictionaryEntries.length > 0
                onHasEntriesChanged: if (!hasEntries) close()
                x: -width / 2
                y: -height - 4
                width: Math.min(500, root.Window.window ? root.Window.window.width - 20 : 500)
                height: Math.min(400, implicitHeight)
                padding: 0
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle { color: "#2E7D32"; radius: 8 }
                contentItem: WordLiteTranslationTooltipWidget {
                    selectedText: root.selectedText
                    entries: root.record.dbDictionaryEntries
                    linesOf: entry => root.definitionLines(entry)
                    onDetails: id => root.showDetails(id)
                    onAddToLeitner: entry => root.askAddToLeitner(entry)
                    onSaveToCategory: entry => root.askSaveToCategory(entry)
                }
            }
        }

        // 3. The wait for the server's full entry.
        BusyIndicator {
            objectName: "remoteProgress"
            visible: root.record.searchingInRemoteDictionary
            running: visible
            width: 28; height: 28
            anchors.horizontalCenter: parent.horizontalCenter
        }

        // 4. The full-entry popup.
        Item {
            id: entryAnchor
            width: 1; height: 0
            anchors.horizontalCenter: parent.horizontalCenter
            Popup {
                id: entryPopup
                objectName: "entryPopup"
                readonly property bool hasEntry: !!root.record.searchedDictionaryEntry
                onHasEntryChanged: if (!hasEntry) close()
                x: -width / 2
                y: -height - 4
                width: Math.min(500, root.Window.window ? root.Window.window.width - 20 : 500)
                padding: 0
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                background: Rectangle { color: "#2E7D32"; radius: 8 }
                contentItem: EntryTooltipWidget {
                    entry: root.record.searchedDictionaryEntry
                    onAddToLeitner: entry => root.askAddToLeitner(entry)
                    onSaveToCategory: entry => root.askSaveToCategory(entry)
                }
            }
        }

        // 5. The sentence.
        SubtitleWidget {
            id: subtitle
            objectName: "lookupLine"
            visible: root.showLine && !root.sentence.isEmptySentence
            anchors.horizontalCenter: parent.horizontalCenter
            maxWidth: root.maxWidth
            text: root.text
            tips: root.tips
            onSelect: text => root.select(text)
        }
    }
}
