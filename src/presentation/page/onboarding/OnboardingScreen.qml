import QtQuick
import QtQuick.Controls
import Vesk

// Three introduction pages with their dots, skip and next, and the login
// button on the last page. It stands outside the dashboard, in the window frame.
Screen {
    id: screen
    objectName: "onboardingScreen"
    viewModelType: "HomeViewModel"

    readonly property var contents: [
        { title: "مشاهده و ارزیابی نتایج آزمون", image: "assets/images/onboarding/image.png",
          description: "می توانید نتایج آزمون هایی که در آن شرکت داشته اید و همچنین مسیر پیشرفت خود را مشاهده نمایید" },
        { title: "خود را با نفرات برتر مقایسه کنید", image: "assets/images/onboarding/image2.png",
          description: "می توانید عملکرد خود را با نفرات برتر کشور یا شهر خود مقایسه نمایید" },
        { title: "دریافت اعلان قبل از شروع آزمون", image: "assets/images/onboarding/image3.png",
          description: "می توانید انتخاب کنید که چه اعلان هایی برای شما ارسال شود" }
    ]
    readonly property var colors: ["#DAD3C8", "#FFE5DE", "#DCF6E6"]
    property int currentPage: 0
    readonly property bool lastPage: currentPage === contents.length - 1
    readonly property bool mobile: Responsive.isMobile(width)
    readonly property bool desktop: Responsive.isDesktop(width)

    FrameScaffold {
        id: frame
        objectName: "onboardingFrame"
        anchors.fill: parent
        backgroundColor: screen.colors[screen.currentPage]

        Item {
            anchors.fill: parent

            SwipeView {
                id: pager
                objectName: "onboardingPager"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: parent.height * 3 / 4
                clip: true
                currentIndex: 0
                onCurrentIndexChanged: screen.currentPage = currentIndex

                Repeater {
                    model: screen.contents
                    delegate: Item {
                        required property var modelData
                        Column {
                            anchors.centerIn: parent
                            width: Math.min(parent.width - 40, screen.desktop ? 700 : 480)
                            spacing: screen.desktop ? 24 : 12
                            Image {
                                anchors.horizontalCenter: parent.horizontalCenter
                                height: Math.min(300, pager.height - 160)
                                width: height
                                source: AssetUrl.of(modelData.image)
                                fillMode: Image.PreserveAspectFit
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.title
                                font.pixelSize: screen.desktop ? 30 : 22
                                font.bold: true
                                color: "#1A1C18"
                                wrapMode: Text.WordWrap
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.description
                                font.pixelSize: screen.desktop ? 20 : 15
                                color: "#44483E"
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: pager.bottom
                anchors.bottom: parent.bottom
                anchors.margins: 24

                Row {
                    objectName: "onboardingDots"
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 5
                    Repeater {
                        model: screen.contents.length
                        delegate: Rectangle {
                            required property int index
                            objectName: "onboardingDot" + index
                            height: 10
                            width: index === screen.currentPage ? 20 : 10
                            radius: 5
                            color: "#000000"
                            Behavior on width { NumberAnimation { duration: 200 } }
                        }
                    }
                }

                Button {
                    id: login
                    objectName: "onboardingLogin"
                    visible: screen.lastPage
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: screen.mobile ? parent.width : 300
                    text: "ورود"
                    font.family: "IranSansDn"
                    font.pixelSize: screen.mobile ? 14 : 18
                    onClicked: GlobalProvider.router.go("/auth")
                }

                Item {
                    visible: !screen.lastPage
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: next.height
                    Button {
                        id: skip
                        objectName: "onboardingSkip"
                        flat: true
                        anchors.left: parent.left
                        text: "رد شدن"
                        font.family: "IranSansDn"
                        font.pixelSize: screen.mobile ? 14 : 18
                        // Straight to the last page, without the slide.
                        onClicked: screen.jumpTo(screen.contents.length - 1)
                    }
                    Button {
                        id: next
                        objectName: "onboardingNext"
                        anchors.right: parent.right
                        text: "بعدی"
                        font.family: "IranSansDn"
                        font.pixelSize: screen.mobile ? 14 : 18
                        onClicked: pager.incrementCurrentIndex()
                    }
                }
            }
        }
    }

    // Moves the pager without its animation.
    function jumpTo(index) {
        const list = pager.contentItem
        const duration = list.highlightMoveDuration
        list.highlightMoveDuration = 0
        pager.currentIndex = index
        list.positionViewAtIndex(index, ListView.Beginning)
        list.highlightMoveDuration = duration
    }
}
