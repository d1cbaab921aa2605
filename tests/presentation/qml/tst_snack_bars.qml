import QtQuick
import QtTest
import Vesk

Item {
    id: root
    width: 900
    height: 680

    SnackBarHost { id: host }

    TestCase {
        name: "SnackBars"
        when: windowShown

        function cleanup() {
            while (host.messenger.showing)
                host.messenger.hideCurrent()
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

        function test_errorHidesAfterThreeSecondsAndQueues() {
            host.messenger.show("error", "first")
            host.messenger.show("info", "second")
            compare(findChild(host, "snackBarMessage").text, "first")
            wait(2700)
            compare(findChild(host, "snackBarMessage").text, "first")
            tryCompare(findChild(host, "snackBarMessage"), "text", "second", 1000)
        }

        function test_toastTwoSeconds() {
            host.messenger.show("toast")
            verify(findChild(host, "toast").visible)
            verify(!findChild(host, "snackBarCard").visible)
            wait(1700)
            verify(host.messenger.showing)
            tryCompare(host.messenger, "showing", false, 800)
        }
    }
}
