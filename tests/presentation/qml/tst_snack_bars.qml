import QtQuick
import QtTest
import Vesk

Item {
    id: root
    width: 900
    height: 680

    // Mirrored as the Persian interface lays it out.
    property bool rightToLeft: false
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: root.rightToLeft
        LayoutMirroring.childrenInherit: true
        SnackBarHost { id: host }
    }

    TestCase {
        name: "SnackBars"
        when: windowShown

        function cleanup() {
            while (host.messenger.showing)
                host.messenger.hideCurrent()
            root.rightToLeft = false
        }

        // The icon sits on the interface's start side and the text column
        // beside it, never under it; the texts start on the same side.
        function test_layoutFollowsTheInterfaceDirection_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_layoutFollowsTheInterfaceDirection(data) {
            root.rightToLeft = data.mirrored
            const h = host
            h.messenger.show("error", "پیام بلندی که باید در چند خط بشکند و هرگز زیر نماد نرود، پیام بلندی که باید در چند خط بشکند")
            const card = findChild(h, "snackBarCard")
            const icon = findChild(h, "snackBarIcon")
            const column = findChild(h, "snackBarTextColumn")
            const i = icon.mapToItem(card, 0, 0)
            const c = column.mapToItem(card, 0, 0)
            if (data.mirrored) {
                compare(card.width - (i.x + icon.width), 14)
                verify(c.x + column.width <= i.x, "text column ends before the icon")
                compare(c.x, 20)
            } else {
                compare(i.x, 14)
                verify(c.x >= i.x + icon.width, "text column starts after the icon")
                compare(card.width - (c.x + column.width), 20)
            }
            const expected = data.mirrored ? Text.AlignRight : Text.AlignLeft
            compare(findChild(h, "snackBarTitle").effectiveHorizontalAlignment, expected)
            compare(findChild(h, "snackBarMessage").effectiveHorizontalAlignment, expected)
        }

        function test_kinds_data() {
            return [
                { tag: "error", kind: "error", title: "Something went wrong!", color: "#c72c41" },
                { tag: "success", kind: "success", title: "Well done!", color: "#0c7040" },
                { tag: "info", kind: "info", title: "Attention!", color: "#3282b8" },
            ]
        }
        function test_kinds(data) {
            host.messenger.show(data.kind, "")
            verify(host.messenger.showing)
            compare(findChild(host, "snackBarTitle").text, data.title)
            compare(String(host.messenger.current.color), data.color)
            verify(findChild(host, "snackBarCard").visible)
        }

        // How long a message stays is read as "not sooner than": a loaded machine
        // may let it stay a little longer, and a coarse timer may end up to 5% early.
        function test_errorHidesAfterThreeSecondsAndQueues() {
            const shown = Date.now()
            host.messenger.show("error", "first")
            host.messenger.show("info", "second")
            compare(findChild(host, "snackBarMessage").text, "first")
            tryCompare(findChild(host, "snackBarMessage"), "text", "second", 10000)
            verify(Date.now() - shown >= 2850, "the first went after " + (Date.now() - shown) + " ms")
        }

        function test_toastTwoSeconds() {
            const shown = Date.now()
            host.messenger.show("toast")
            verify(findChild(host, "toast").visible)
            verify(!findChild(host, "snackBarCard").visible)
            tryCompare(host.messenger, "showing", false, 10000)
            verify(Date.now() - shown >= 1900, "the toast went after " + (Date.now() - shown) + " ms")
        }
    }
}
