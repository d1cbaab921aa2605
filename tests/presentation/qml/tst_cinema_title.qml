import QtQuick
import QtTest
import Vesk

Item {
    id: root
    width: 600
    height: 200

    property int taps: 0

    CinemaCategoryTitleWidget {
        id: withMore
        y: 0
        width: 500
        title: "Films"
        color: "#FF9800"
        icon: 60519
        showMore: true
        onTap: root.taps++
    }
    CinemaCategoryTitleWidget {
        id: withoutMore
        y: 80
        width: 500
        title: "Words"
        color: "#4CAF50"
        icon: "\ue8e2"
        showMore: false
        onTap: root.taps++
    }

    TestCase {
        name: "CinemaCategoryTitle"
        when: windowShown

        function init() { root.taps = 0 }

        function test_bothButtonsTap() {
            mouseClick(findChild(withMore, "categoryTitleButton"))
            compare(root.taps, 1)
            const more = findChild(withMore, "categoryMoreButton")
            verify(more.visible)
            mouseClick(more)
            compare(root.taps, 2)
        }

        function test_moreHiddenWithoutShowMore() {
            verify(!findChild(withoutMore, "categoryMoreButton").visible)
            mouseClick(findChild(withoutMore, "categoryTitleButton"))
            compare(root.taps, 1)
        }

        function test_titleTextAndColour() {
            const t = findChild(withMore, "categoryTitleText")
            compare(t.text, "Films")
            compare(t.textFormat, Text.PlainText)
            verify(Qt.colorEqual(t.color, "#FF9800"))
            // A number is a code point of the icon table, a text a glyph as it stands.
            const numbered = findChild(withMore, "categoryTitleIcon")
            compare(numbered.drawnText, Icons.glyph(60519))
            compare(numbered.drawnFamily, Icons.family(60519))
            verify(numbered.drawnText !== String.fromCodePoint(60519))
            compare(findChild(withoutMore, "categoryTitleIcon").drawnText, "\ue8e2")
        }
    }
}
