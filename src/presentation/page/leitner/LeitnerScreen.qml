import QtQuick
import QtQuick.Controls
import Vesk

// The Leitner box: the five boxes and the learned box with their word and due
// counts, and the word categories with add and delete. Counts come from C++.
Screen {
    id: screen
    objectName: "leitnerScreen"
    viewModelType: "LeitnerViewModel"

    readonly property var record: viewModel ? viewModel.state : null
    // A change of the words (the box cards) or of the state (the categories) gives new lists: the
    // repeaters below are given their lengths, and their cards read their rows here, so a change of
    // counts changes the cards instead of making (and painting) all of them anew.
    readonly property var boxCards: viewModel ? viewModel.boxCards : []
    readonly property var categoryCards: viewModel ? viewModel.categoryCards : []

    Component.onCompleted: Qt.callLater(() => { if (viewModel) viewModel.init() })
    // Back from the review page: the words are read again, so the answers given there show in the counts.
    property bool reviewing: false
    Connections {
        target: GlobalProvider.router
        function onLocationChanged() {
            const here = GlobalProvider.router.topKey === screen.routeKey
            if (here && screen.reviewing && screen.viewModel)
                screen.viewModel.init()
            screen.reviewing = !here
        }
    }

    function askAddCategory() {
        const form = addForm.createObject(screen)
        DialogHelper.showForm(form, "", function() {
            if (!form.validate())
                return false
            screen.viewModel.addCategory(form.name)
            return true
        }, function() { form.destroy() })
    }

    Component {
        id: addForm
        AddWordsCategoryForm { }
    }

    ScreenPageScaffold {
        anchors.fill: parent
        title: Strings.words
        loading: screen.record ? screen.record.isLoading : false
        scrollable: true

        Column {
            width: parent.width
            padding: 16
            spacing: 8

            // Across the column and aligned to its start, so Persian puts it on the right.
            Text {
                objectName: "leitnerBoxHeading"
                width: parent.width - 32
                horizontalAlignment: Text.AlignLeft
                text: Strings.leitner_box; color: AppTheme.onSurface; font.pixelSize: 16; font.bold: true
            }
            // Every card is made (no lazy list): six boxes; the categories' cards below as well,
            // made over a few frames.
            MirroredRowFlickable {
                objectName: "leitnerBoxRow"
                width: parent.width - 32
                height: 200
                row: boxRow
                Row {
                    id: boxRow
                    spacing: 12
                    Repeater {
                        model: screen.boxCards.length
                        LeitnerBoxItemWidget {
                            required property int index
                            card: screen.boxCards[index] || ({})
                            onOpen: screen.viewModel.selectLeitnerBox(card.step)
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "savedWordsHeading"
                width: parent.width - 32
                horizontalAlignment: Text.AlignLeft
                text: Strings.saved_words; color: AppTheme.onSurface; font.pixelSize: 16; font.bold: true
            }
            MirroredRowFlickable {
                objectName: "categoryRow"
                width: parent.width - 32
                height: 200
                row: categoryLoader.item
                // A learner may keep many categories: their cards are made over the frames after
                // the page shows, not all in the frame that opens it.
                Loader {
                    id: categoryLoader
                    asynchronous: true
                    sourceComponent: categoryRowComponent
                }
            }
        }
    }

    Component {
        id: categoryRowComponent
        Row {
            spacing: 12
            Repeater {
                model: screen.categoryCards.length
                SavedWordsCategoryItemWidget {
                    required property int index
                    category: screen.categoryCards[index] || ({})
                    onOpen: screen.viewModel.selectWordCategory(category.key)
                    onRemove: screen.viewModel.deleteCategory(category.key)
                }
            }
            // The add card.
            Item {
                width: 90; height: 200
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 90
                    spacing: 6
                    RoundButton {
                        objectName: "addCategoryButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64; height: 64
                        background: Rectangle {
                            radius: 32; color: "transparent"
                            border.color: AppTheme.outline; border.width: 2
                        }
                        contentItem: VeskIcon { glyph: "\ue145"; size: 36; color: AppTheme.onSurface }
                        onClicked: screen.askAddCategory()
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Strings.add_category
                        color: AppTheme.onSurface
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
