import QtQuick
import QtTest
import Vesk

Item {
    id: root
    width: 900
    height: 680

    // A page under the dialogs whose own Escape shortcut must not fire while one is open.
    property int pagePops: 0
    Shortcut { sequence: "Escape"; onActivated: root.pagePops++ }

    DialogHost { id: host }

    Component {
        id: formComponent
        Rectangle { width: 300; height: 60; color: "lightgrey"; objectName: "theForm" }
    }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function cleanup() {
            while (host.presenter.count > 0) {
                host.presenter.top().dismiss()
            }
            wait(0)
        }

        function card() {
            tryVerify(function() { return host.presenter.count > 0 })
            const c = findChild(host, "artDialog")
            verify(c !== null)
            return c
        }

        function visibleButtons(c) {
            const row = findChild(c, "dialogButtons")
            const out = []
            for (let i = 0; i < row.children.length; ++i) {
                const b = row.children[i]
                if (b.visible && b.label !== undefined)
                    out.push(b.label)
            }
            return out
        }

        function tapButton(c, name) {
            const b = findChild(c, name)
            verify(b !== null && b.visible, name)
            tryVerify(function() { return c.scale > 0.99 }, 2000)
            mouseClick(b)
        }

        function test_buttonsInOrder_data() {
            const nop = function() {}
            return [
                { tag: "error alone", open: function() { DialogHelper.showError("m") }, buttons: ["OK"] },
                { tag: "error with deny and cancel",
                  open: function() { DialogHelper.showError("m", { onCancel: nop, onDeny: nop }) },
                  buttons: ["OK", "Cancel", "Close"] },
                { tag: "error with own labels",
                  open: function() { DialogHelper.showError("m", { confirmText: "A", denyText: "B", cancelText: "C", onCancel: nop, onDeny: nop }) },
                  buttons: ["A", "B", "C"] },
                { tag: "success", open: function() { DialogHelper.showSuccess("m", { onCancel: nop }) }, buttons: ["OK", "Close"] },
                { tag: "confirm", open: function() { DialogHelper.showConfirm("m", nop, nop) }, buttons: ["OK", "Close"] },
                { tag: "question", open: function() { DialogHelper.showQuestion(nop, nop, nop) },
                  buttons: ["English", "Translated", "Don't use"] },
                { tag: "form", open: function() { DialogHelper.showForm(formComponent, "m", function() { return true }) }, buttons: ["OK"] },
                { tag: "image", open: function() { DialogHelper.showImageDialog("", "m", nop, "t") }, buttons: ["تایید"] },
            ]
        }

        function test_buttonsInOrder(data) {
            data.open()
            const c = card()
            compare(visibleButtons(c), data.buttons)
        }

        function test_errorConfirmClosesAndRunsNothingElse() {
            let calls = []
            DialogHelper.showError("boom", { onConfirm: function() { calls.push("confirm") },
                                             onClose: function() { calls.push("close") } })
            const c = card()
            compare(findChild(c, "dialogText").text, "boom")
            tapButton(c, "confirmButton")
            tryCompare(host.presenter, "count", 0)
            compare(calls, ["confirm", "close"])
        }

        function test_barrierAndEscape_data() {
            return [
                { tag: "dismissible barrier", dismissible: true, how: "barrier", closes: true },
                { tag: "dismissible escape", dismissible: true, how: "escape", closes: true },
                { tag: "fixed barrier", dismissible: false, how: "barrier", closes: false },
                { tag: "fixed escape", dismissible: false, how: "escape", closes: false },
            ]
        }

        function test_barrierAndEscape(data) {
            let disposed = 0
            root.pagePops = 0
            DialogHelper.showError("m", { dismissible: data.dismissible, onClose: function() { disposed++ } })
            card()
            if (data.how === "barrier")
                mouseClick(root, 10, 10)
            else
                keyClick(Qt.Key_Escape)
            wait(50)
            compare(host.presenter.count, data.closes ? 0 : 1)
            compare(disposed, data.closes ? 1 : 0)
            compare(root.pagePops, 0, "Escape must not reach the page under a dialog")
            if (!data.closes) {
                // A second try changes nothing; a button still closes it, disposing once.
                keyClick(Qt.Key_Escape)
                mouseClick(root, 10, 10)
                compare(host.presenter.count, 1)
                tapButton(card(), "confirmButton")
                tryCompare(host.presenter, "count", 0)
                compare(disposed, 1)
            }
        }

        function test_escapeReachesPageWhenNoDialog() {
            root.pagePops = 0
            root.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(root.pagePops, 1)
        }

        function test_formPredicate() {
            let allow = false
            let closed = 0
            DialogHelper.showForm(formComponent, "", function() { return allow }, function() { closed++ })
            const c = card()
            verify(findChild(c, "theForm") !== null)
            tapButton(c, "confirmButton")
            wait(20)
            compare(host.presenter.count, 1)
            compare(closed, 0)
            allow = true
            tapButton(c, "confirmButton")
            tryCompare(host.presenter, "count", 0)
            tryCompare(root, "width", 900) // let the continuation run
            tryVerify(function() { return closed === 1 })
        }

        function test_imageDialogBarrierRunsClose() {
            let closed = 0
            DialogHelper.showImageDialog("", "hello", function() { closed++ })
            card()
            mouseClick(root, 5, 5)
            tryCompare(host.presenter, "count", 0)
            compare(closed, 1)
        }

        function test_denyRunsDenyOnly() {
            let calls = []
            DialogHelper.showQuestion(function() { calls.push("cancel") }, function() { calls.push("confirm") },
                                      function() { calls.push("deny") })
            const c = card()
            verify(findChild(c, "dialogTitle").visible === false)
            tapButton(c, "denyButton")
            tryCompare(host.presenter, "count", 0)
            compare(calls, ["deny"])
        }

        function test_stackedDialogsEscapeTopFirst() {
            DialogHelper.showError("under")
            DialogHelper.showError("over", { dismissible: false })
            tryCompare(host.presenter, "count", 2)
            keyClick(Qt.Key_Escape)
            compare(host.presenter.count, 2)
            host.presenter.top().confirm()
            tryCompare(host.presenter, "count", 1)
            keyClick(Qt.Key_Escape)
            tryCompare(host.presenter, "count", 0)
        }
    }
}
