import QtQuick
import QtQuick.Controls
import Vesk

// The presenter panel: what the server grants this presenter, once per visit.
Screen {
    id: page
    viewModelType: "PresenterViewModel"
    readonly property var record: viewModel ? viewModel.state : null
    readonly property var view: record && record.hasPresenter ? record.view : ({})
    // The labels beside the values: quieter than the values, readable on the cards.
    readonly property color labelColor: AppTheme.onSurfaceVariant

    Component.onCompleted: Qt.callLater(function() { if (page.viewModel) page.viewModel.init() })

    // One row of the details or of a code card: icon, label and the value's box.
    component ValueRow: Item {
        id: row
        property int icon: 0
        property string label: ""
        property string value: ""
        property bool leftToRight: false
        property bool copyable: false
        width: parent ? parent.width : 300
        height: 34
        VeskIcon {
            id: rowIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            color: page.labelColor
            code: row.icon
        }
        Text {
            id: rowLabel
            anchors.left: rowIcon.right
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: page.labelColor
            font.pixelSize: 12
        }
        SmoothRectView {
            objectName: "value_" + row.label
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(60, Math.min(parent.width - rowLabel.width - rowIcon.width - 20, valueText.implicitWidth + (row.copyable ? 40 : 20)))
            height: 30
            radius: 8
            color: AppTheme.panel
            tapAction: row.copyable ? function() { page.viewModel.copy(row.value) } : null
            Item {
                anchors.fill: parent
                LayoutMirroring.enabled: row.leftToRight ? false : Strings.isRtl
                LayoutMirroring.childrenInherit: true
                VeskIcon {
                    visible: row.copyable
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    size: 12
                    color: page.labelColor
                    code: 59882
                }
                Text {
                    id: valueText
                    objectName: "valueText"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: row.value
                    color: page.labelColor
                    font.pixelSize: 12
                }
            }
        }
    }

    component SummaryCard: SmoothRectView {
        id: card
        property int icon: 0
        property string label: ""
        property string value: ""
        property string unit: ""
        radius: 12
        color: AppTheme.background
        Column {
            anchors.centerIn: parent
            spacing: 6
            VeskIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 36
                code: card.icon
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.label
                color: page.labelColor
                font.pixelSize: 10
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    objectName: "summaryValue"
                    text: " " + card.value + " "
                    color: AppTheme.onSurface
                    font.pixelSize: 16
                    font.bold: true
                }
                Text {
                    anchors.baseline: parent.children[0].baseline
                    text: card.unit
                    color: page.labelColor
                    font.pixelSize: 10
                }
            }
        }
    }

    ScreenPageScaffold {
        anchors.fill: parent
        title: Strings.presenter_panel
        backButton: true
        scrollable: true
        loading: page.record ? page.record.isLoading : false

        Column {
            width: parent.width
            topPadding: 20
            bottomPadding: 20

            Text {
                objectName: "presenterError"
                visible: page.record ? (!page.record.hasPresenter && page.record.errorMessage !== "") : false
                width: Math.min(parent.width - 40, 500)
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: page.record ? page.record.errorMessage : ""
                color: AppTheme.error
                font.pixelSize: 14
            }

            Column {
                objectName: "presenterContent"
                visible: page.record ? page.record.hasPresenter : false
                width: Math.min(parent.width - 40, 500)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16

                Row {
                    width: parent.width
                    spacing: 12
                    SummaryCard {
                        objectName: "transactionsCard"
                        width: (parent.width - 12) / 2
                        height: 120
                        icon: 59816
                        label: "تراکنش ها"
                        value: page.view.transactionCount || "0"
                        unit: "مورد"
                    }
                    SummaryCard {
                        objectName: "incomeCard"
                        width: (parent.width - 12) / 2
                        height: 120
                        icon: 59868
                        label: "درآمد تسویه نشده"
                        value: page.view.unsettledIncome || ""
                        unit: Strings.toman
                    }
                }

                Text {
                    objectName: "payoutNote"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: page.view.payoutNote || ""
                    color: AppTheme.onSurface
                    font.pixelSize: 10
                }

                SmoothRectView {
                    width: parent.width
                    height: details.implicitHeight + 24
                    radius: 12
                    color: AppTheme.surfaceVariant
                    Column {
                        id: details
                        objectName: "presenterDetails"
                        x: 12; y: 12
                        width: parent.width - 24
                        spacing: 10
                        Text { width: parent.width; horizontalAlignment: Text.AlignLeft; text: "مشخصات"; color: AppTheme.onSurface; font.pixelSize: 12 }
                        ValueRow { icon: 60505; label: "نام نمایشی"; value: page.view.displayName || "" }
                        ValueRow { icon: 59824; label: "شماره حساب"; value: page.view.accountNumber || ""; leftToRight: true }
                        ValueRow { icon: 60506; label: "نام صاحب حساب"; value: page.view.accountHolder || "" }
                        ValueRow { icon: 60196; label: "شماره تماس"; value: page.view.phone || ""; leftToRight: true }
                        ValueRow { icon: 60425; label: "ایمیل"; value: page.view.email || ""; leftToRight: true }
                    }
                }

                Item { width: 1; height: 4 }

                // Across the column and aligned to its start, so Persian puts it on the right.
                Text { objectName: "codesHeading"; width: parent.width; horizontalAlignment: Text.AlignLeft; text: "کد های تخفیف"; color: AppTheme.onSurface; font.pixelSize: 10 }

                Column {
                    objectName: "codeCards"
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: page.view.codes || []
                        delegate: SmoothRectView {
                            required property var modelData
                            objectName: "codeCard_" + modelData.code
                            width: parent.width
                            height: cardRows.implicitHeight + 24
                            radius: 12
                            color: AppTheme.surfaceVariant
                            Column {
                                id: cardRows
                                x: 12; y: 12
                                width: parent.width - 24
                                spacing: 10
                                ValueRow { icon: 60102; label: "کد معرف / تخفیف"; value: modelData.code; leftToRight: true; copyable: true }
                                ValueRow { icon: 60044; label: "سهم معرف"; value: modelData.presenterShare + " درصد " }
                                ValueRow { icon: 60034; label: "تخفیف مشتری"; value: modelData.customerDiscount + " درصد " }
                                ValueRow { icon: 60519; label: "آدرس مخزن فیلم"; value: modelData.movieSourceAddress; leftToRight: true; copyable: true }
                            }
                        }
                    }
                }
            }
        }
    }
}
