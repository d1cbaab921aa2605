import QtQuick
import QtQuick.Controls
import Vesk

// The review of one box's due words or of one category's words. The page's
// fresh view model holds the Leitner screen's record (the route's extra); the
// strip of words is computed once when the review starts.
Screen {
    id: screen
    objectName: "leitnerReviewPage"
    viewModelType: "LeitnerViewModel"

    readonly property var record: viewModel ? viewModel.state : null
    readonly property int reviewType: parseInt(query.reviewType)
    readonly property bool boxMode: reviewType === 0
    readonly property bool loading: record ? record.isLoading : false
    readonly property var entry: viewModel ? viewModel.reviewingEntry : null
    readonly property var word: viewModel && boxMode ? viewModel.reviewingWord : null

    Component.onCompleted: Qt.callLater(() => { if (viewModel) viewModel.startReview(reviewType) })
    // Each new card, and the notice after the last, is read from the top.
    onWordChanged: scaffold.scrollToTop()
    onEntryChanged: scaffold.scrollToTop()

    ScreenPageScaffold {
        id: scaffold
        anchors.fill: parent
        title: screen.viewModel ? screen.viewModel.reviewPageTitle(screen.reviewType) : ""
        backButton: true
        loading: screen.loading
        scrollable: true

        Column {
            width: parent.width
            padding: 16
            spacing: 12

            // In blue with the box icon; its tap does nothing.
            CinemaCategoryTitleWidget {
                objectName: "reviewTitle"
                width: parent.width - 32
                color: "#2196F3"
                icon: "\ue1a1"
                showMore: false
                title: screen.boxMode
                       ? Strings.box + " " + (screen.record ? screen.record.reviewingLeitnerBoxStepNumber : "")
                       : Strings.saved_words
            }

            Rectangle {
                objectName: "reviewStrip"
                width: parent.width - 32
                height: 60
                radius: 10
                color: AppTheme.panel
                ListView {
                    id: strip
                    anchors.fill: parent
                    anchors.margins: 10
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: screen.viewModel ? screen.viewModel.reviewItems : []
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: "reviewChip_" + index
                        width: chipText.implicitWidth + 20
                        height: 40
                        radius: 20
                        color: "transparent"
                        border.color: Qt.rgba(1, 1, 1, 0.6)
                        border.width: 1
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: AppTheme.onSurface
                        }
                        TapHandler { onTapped: screen.viewModel.showEntry(modelData.id) }
                    }
                }
                EmptyContentWidget { objectName: "reviewStripEmpty"; visible: strip.count === 0 }
            }

            // A new word's card is made afresh, so its definitions start blurred again. It is
            // named by its file and made over the frames after its entry comes: its type (and the
            // effects library it draws with) is then loaded off the UI thread instead of with the
            // page, and its making does not hold the window for a frame.
            Loader {
                id: cardLoader
                objectName: "reviewCardLoader"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(550, parent.width - 32)
                active: !screen.loading && (!!screen.entry || !!screen.word)
                // A Loader keeps the size of its last card once unloaded: hidden,
                // it gives the column back its room (the notice moves up).
                visible: active
                asynchronous: true
                source: "LeitnerReviewDictionaryWordWidget.qml"
                onLoaded: {
                    item.answer.connect(known => screen.viewModel.answer(known))
                    item.retry.connect(() => screen.viewModel.retryReviewingEntry())
                }
                Binding { target: cardLoader.item; property: "width"; value: cardLoader.width; when: !!cardLoader.item }
                Binding { target: cardLoader.item; property: "entry"; value: screen.entry; when: !!cardLoader.item }
                Binding { target: cardLoader.item; property: "word"; value: screen.word; when: !!cardLoader.item }
            }

            LeitnerWordEmptyBoxWidget {
                objectName: "emptyBoxNotice"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: screen.boxMode && !screen.loading && !screen.word
            }
        }
    }
}
