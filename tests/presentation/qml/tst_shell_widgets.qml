import QtQuick
import QtQuick.Window
import QtTest
import Vesk

Item {
    id: root
    width: 900
    height: 680

    Component { id: logMessage; LogMessage { message: "Volume 50" } }
    Component {
        id: counter
        CounterButton {
            property int n: 0
            value: String(n)
            increaseAction: function() { n++ }
            decreaseAction: function() { n-- }
        }
    }
    Component {
        id: page
        ScreenPageScaffold {
            id: pg
            property int taps: 0
            width: 400; height: 300
            title: "Page"
            MouseArea { objectName: "under"; anchors.fill: parent; onClicked: pg.taps++ }
        }
    }
    Component {
        id: scrollingPage
        ScreenPageScaffold {
            width: 400; height: 300
            scrollable: true
            Rectangle { width: 100; height: 2000; color: "red" }
        }
    }
    Component {
        id: dashboard
        DashboardScaffold {
            property var log: []
            onNavigate: function(mode, target) { log.push(mode + " " + target) }
            Rectangle { anchors.fill: parent; color: "#303030" }
        }
    }
    Component { id: outline; OutlineText { text: "Hi"; fontSize: 40; fillColor: "#FFC107"; strokeColor: "black"; strokeWidth: 6 } }
    Component { id: bordered; SmoothRectView { width: 60; height: 60; borderWidth: 4; color: "white"; Item {} } }
    Component {
        id: shapeOnBlack
        Rectangle {
            property alias shape: s
            width: 80; height: 60; color: "black"
            SmoothRectShape { id: s; width: parent.width; height: parent.height; radius: 10; borderColor: "red" }
        }
    }

    Component {
        id: framed
        FrameScaffold {
            property int contentClicks: 0
            width: 900; height: 680
            Rectangle { objectName: "framedContent"; anchors.fill: parent; color: "#303030" }
            MouseArea { anchors.fill: parent; onClicked: contentClicks++ }
        }
    }

    TestCase {
        name: "ShellWidgets"
        when: windowShown

        // As the start-up sequence leaves it.
        function init() { AppWindowState.isDesktopApp = true }
        function cleanup() {
            root.Window.window.visibility = Window.Windowed
            AppWindowState.isFullScreen = false
        }

        function test_logMessageTriggers() {
            const m = createTemporaryObject(logMessage, root, { trigger: 0 })
            verify(m._visible)
            wait(2200)
            verify(m._visible, "no timer runs before the first trigger change")
            m.trigger = 7
            verify(m._visible)
            wait(1200)
            // Restarts the count: the message goes no sooner than 2 s after this
            // (a coarse timer may end up to 5% early), however loaded the machine.
            const restarted = Date.now()
            m.trigger = 9
            verify(m._visible)
            tryCompare(m, "_visible", false, 10000)
            verify(Date.now() - restarted >= 1900, "hidden " + (Date.now() - restarted) + " ms after the restart")
            m.trigger = 7 // the value two changes ago still shows
            verify(m._visible)
        }

        function test_logMessageCreatedWithATrigger() {
            // The player screens create it with a message already set.
            const m = createTemporaryObject(logMessage, root, { trigger: 412 })
            verify(m._visible)
            tryCompare(m, "_visible", false, 10000)
            m.trigger = 5
            verify(m._visible)
        }

        function test_counterTapAndHold() {
            const c = createTemporaryObject(counter, root)
            const plus = findChild(c, "counterPlus")
            const minus = findChild(c, "counterMinus")
            mouseClick(plus)
            compare(c.n, 1)
            const pressed = Date.now()
            mousePress(minus)
            tryVerify(function() { return c.n <= -2 }, 10000, "holding repeats")
            // A loaded machine may repeat later, never sooner (a coarse timer may run a little early).
            const repeats = 1 - c.n
            verify(repeats * 180 <= Date.now() - pressed, repeats + " repeats in " + (Date.now() - pressed) + " ms")
            mouseRelease(minus)
            const after = c.n
            wait(450)
            compare(c.n, after, "stops when released")
        }

        function test_loadingCatchesTapsAndEmptyLiesAbove() {
            const p = createTemporaryObject(page, root, { loading: true, empty: true })
            const loadingW = findChild(p, "pageLoading")
            const emptyW = findChild(p, "pageEmpty")
            verify(loadingW.visible && emptyW.visible)
            verify(emptyW.z >= loadingW.z)
            const body = findChild(p, "pageBody")
            mouseClick(body)
            compare(p.taps, 0)
            p.loading = false
            p.empty = false
            mouseClick(body)
            compare(p.taps, 1)
        }

        function test_scrollableContentScrolls() {
            const p = createTemporaryObject(scrollingPage, root)
            const content = findChild(p, "pageContent")
            verify(content.height >= 2000)
            const fixed = createTemporaryObject(page, root)
            const body = findChild(fixed, "pageBody")
            compare(findChild(fixed, "pageContent").height, body.height)
        }

        function test_dashboardBreakpoint_data() {
            return [ { tag: "849", width: 849, rail: false }, { tag: "850", width: 850, rail: true },
                     { tag: "1200", width: 1200, rail: true } ]
        }
        function test_dashboardBreakpoint(data) {
            const d = createTemporaryObject(dashboard, root, { width: data.width, height: 680, location: "/cinema" })
            compare(findChild(d, "navigationRail").visible, data.rail)
            compare(findChild(d, "navigationBar").visible, !data.rail)
            const body = findChild(d, "dashboardBody")
            if (data.rail)
                verify(body.x >= 80)
            else
                verify(body.y + body.height <= 680 - 72)
        }

        function test_pushFromCinemaReplaceElsewhere_data() {
            return [
                { tag: "cinema dictionary", location: "/cinema", entry: 2, expected: "push /dicionary" },
                { tag: "setting dictionary", location: "/setting", entry: 2, expected: "replace /dicionary" },
                { tag: "cinema sub-page", location: "/cinema/cinema_search", entry: 4, expected: "replace /setting" },
                { tag: "catalogue always goes", location: "/leitner", entry: 0, expected: "go /cinema" },
                { tag: "signed out account from cinema", location: "/cinema", entry: 6, expected: "push /auth" },
                { tag: "signed out account elsewhere", location: "/aboutUs", entry: 6, expected: "replace /auth" },
            ]
        }
        function test_pushFromCinemaReplaceElsewhere(data) {
            const d = createTemporaryObject(dashboard, root, { width: 1200, height: 680, location: data.location })
            mouseClick(findChild(findChild(d, "navigationRail"), "navEntry" + data.entry))
            tryCompare(d.log, "length", 1)
            compare(d.log[0], data.expected)
        }

        // A tap on the entry of the page already shown keeps that page (and what is open on it);
        // a later tap from the catalogue, told after it, shows that it asked for nothing.
        function test_theShownPagesEntryKeepsIt_data() {
            return [
                { tag: "player", location: "/videoPlay", entry: 1 },
                { tag: "player with a query", location: "/videoPlay?from=link", entry: 1 },
                { tag: "dictionary", location: "/dicionary", entry: 2 },
                { tag: "words", location: "/leitner", entry: 3 },
                { tag: "settings", location: "/setting", entry: 4 },
                { tag: "about", location: "/aboutUs", entry: 5 },
                { tag: "signed out account", location: "/auth", entry: 6 },
            ]
        }
        function test_theShownPagesEntryKeepsIt(data) {
            const d = createTemporaryObject(dashboard, root, { width: 1200, height: 680, location: data.location })
            const rail = findChild(d, "navigationRail")
            mouseClick(findChild(rail, "navEntry" + data.entry))
            d.location = "/cinema"
            mouseClick(findChild(rail, "navEntry6"))
            tryVerify(function() { return d.log.indexOf("push /auth") >= 0 })
            compare(d.log, ["push /auth"])
        }
        // Below the entry's own page it still replaces: a review's words entry opens the box.
        function test_aSubPagesEntryStillReplaces() {
            const d = createTemporaryObject(dashboard, root, { width: 1200, height: 680,
                                                               location: "/leitner/leitner_review?reviewType=1" })
            mouseClick(findChild(findChild(d, "navigationRail"), "navEntry3"))
            tryCompare(d.log, "length", 1)
            compare(d.log[0], "replace /leitner")
        }

        function test_activeEntries_data() {
            return [
                { tag: "cinema sub-page", location: "/cinema/cinema_detailes", active: 0 },
                { tag: "auth", location: "/auth", active: 6 },
                { tag: "auth sub-page", location: "/auth/auth_login", active: 6 },
                { tag: "presenter", location: "/presenter", active: 6 },
                { tag: "leitner review", location: "/leitner/leitner_review?reviewType=1", active: 3 },
                { tag: "player", location: "/videoPlay", active: 1 },
            ]
        }
        function test_activeEntries(data) {
            const d = createTemporaryObject(dashboard, root, { width: 1200, height: 680, location: data.location })
            const entries = d.menu.entries
            for (let i = 0; i < entries.length; ++i)
                compare(entries[i].active, i === data.active, "entry " + i)
        }

        // A page change changes the entries' state, not the entries: the rail and the bar keep
        // their items (made and painted once), and the lit entry follows the location.
        function test_entriesStayAcrossPageChanges_data() {
            return [ { tag: "rail", width: 1200, list: "navigationRail" }, { tag: "bar", width: 600, list: "navigationBar" } ]
        }
        function test_entriesStayAcrossPageChanges(data) {
            const d = createTemporaryObject(dashboard, root, { width: data.width, height: 680, location: "/cinema" })
            const list = findChild(d, data.list)
            const before = []
            for (let i = 0; i < 7; ++i)
                before.push(findChild(list, "navEntry" + i))
            verify(before[0].active && !before[4].active)
            const label = before[4].label
            d.location = "/setting"
            for (let i = 0; i < 7; ++i)
                verify(findChild(list, "navEntry" + i) === before[i], "entry " + i + " kept")
            verify(!before[0].active && before[4].active)
            compare(before[4].label, label)
        }

        function test_frameInsetAndBar() {
            const d = createTemporaryObject(dashboard, root, { width: 900, height: 680, location: "/cinema" })
            compare(findChild(d, "frameBody").y, 32)
            verify(findChild(d, "windowTitleBar").visible)
            compare(findChild(d, "windowTitleBar").height, 30)
        }

        function test_frameWithoutDesktopHasNoBar() {
            AppWindowState.isDesktopApp = false
            const f = createTemporaryObject(framed, root)
            compare(findChild(f, "frameBody").y, 0)
            verify(!findChild(f, "windowTitleBar").parent.visible)
        }

        // The window changed from outside (a shortcut of the window manager):
        // the frame follows its real state.
        function test_frameFollowsTheWindowState() {
            const f = createTemporaryObject(framed, root)
            const bar = findChild(f, "windowTitleBar")
            const body = findChild(f, "frameBody")
            const win = root.Window.window
            compare(body.y, 32)
            win.visibility = Window.FullScreen
            tryCompare(AppWindowState, "isFullScreen", true)
            tryCompare(body, "y", 0)
            compare(bar.parent.opacity, 0, "bar hidden in full screen")
            mouseMove(f, 450, 0)
            tryCompare(bar.parent, "opacity", 1, 1000, "the pointer at the top edge shows it")
            mouseMove(f, 450, 20)
            compare(bar.parent.opacity, 1, "it stays under the pointer")
            mouseMove(f, 450, 400)
            tryCompare(bar.parent, "opacity", 0, 1000)
            win.visibility = Window.Windowed
            tryCompare(AppWindowState, "isFullScreen", false)
            tryCompare(body, "y", 32)
            compare(bar.parent.opacity, 1)
            win.visibility = Window.Maximized
            tryCompare(bar, "maximized", true)
            win.visibility = Window.Windowed
            tryCompare(bar, "maximized", false)
        }

        // Hidden in full screen, the bar's strip leaves what lies under it to the
        // pointer: a click there reaches the content, moves no window and shows
        // no bar. Brought back from the top edge, its buttons work.
        function test_hiddenBarTakesNoPointer() {
            const f = createTemporaryObject(framed, root)
            const bar = findChild(f, "windowTitleBar")
            const win = root.Window.window
            win.visibility = Window.FullScreen
            tryCompare(AppWindowState, "isFullScreen", true)
            tryCompare(findChild(f, "frameBody"), "y", 0)
            // As wide as the full-screen window, so the bar's buttons lie in it.
            f.width = win.width
            f.height = win.height
            mouseMove(f, 450, 400)
            for (const y of [4, 15, 28]) {
                mouseMove(f, 450, y)
                mouseClick(f, 450, y)
                compare(bar.parent.opacity, 0, "the strip showed at " + y)
            }
            compare(f.contentClicks, 3, "the clicks reached the content under the strip")
            compare(win.visibility, Window.FullScreen)
            mouseMove(f, 450, 0)
            tryCompare(bar.parent, "opacity", 1, 1000)
            const button = findChild(f, "titleFullscreen")
            mouseMove(button, button.width / 2, button.height / 2)
            mouseClick(button, button.width / 2, button.height / 2)
            tryCompare(AppWindowState, "isFullScreen", false)
            compare(f.contentClicks, 3)
        }

        // The player's full-screen control writes IS_FULLSCREEN; the frames follow it.
        function test_frameFollowsTheFlag() {
            const f = createTemporaryObject(framed, root)
            AppConstants.IS_FULLSCREEN = true
            compare(AppWindowState.isFullScreen, true)
            tryCompare(findChild(f, "frameBody"), "y", 0)
            AppConstants.IS_FULLSCREEN = false
            tryCompare(findChild(f, "frameBody"), "y", 32)
        }

        function test_outlineTextIsARealStroke() {
            const t = createTemporaryObject(outline, root)
            waitForRendering(t)
            const img = grabImage(t)
            // Sample across a glyph edge: a wide stroke leaves several dark pixels in a row.
            let darkRun = 0, best = 0
            const y = Math.floor(t.height / 2)
            for (let x = 0; x < img.width; ++x) {
                const c = img.pixel(x, y)
                if (c.a > 0.5 && c.r < 0.2 && c.g < 0.2) { darkRun++; best = Math.max(best, darkRun) } else darkRun = 0
            }
            verify(best >= 3, "stroke run " + best)
        }

        function test_borderDefaultsToBlack() {
            const v = createTemporaryObject(bordered, root)
            waitForRendering(v)
            const img = grabImage(v)
            const edge = img.pixel(30, 1)
            verify(edge.r < 0.2 && edge.g < 0.2 && edge.b < 0.2, "edge " + edge)
            const mid = img.pixel(30, 30)
            verify(mid.r > 0.9, "inside " + mid)
        }

        // The panels' shape on black: its corners cut, its edge and middle in its colours, and
        // drawn anew when it is resized.
        function test_smoothRectShapeDraws_data() {
            const white = [1, 1, 1], red = [1, 0, 0], black = [0, 0, 0]
            return [
                { tag: "filled", color: "white", borderWidth: 0, edge: white, middle: white },
                { tag: "bordered", color: "white", borderWidth: 4, edge: red, middle: white },
                { tag: "border only", color: "transparent", borderWidth: 4, edge: red, middle: black },
                { tag: "nothing to draw", color: "transparent", borderWidth: 0, edge: black, middle: black },
            ]
        }
        function test_smoothRectShapeDraws(data) {
            const bg = createTemporaryObject(shapeOnBlack, root)
            bg.shape.color = data.color
            bg.shape.borderWidth = data.borderWidth
            waitForRendering(bg)
            const near = (p, rgb) => Math.abs(p.r - rgb[0]) < 0.1 && Math.abs(p.g - rgb[1]) < 0.1 && Math.abs(p.b - rgb[2]) < 0.1
            let img = grabImage(bg)
            verify(near(img.pixel(1, 1), [0, 0, 0]), "corner " + img.pixel(1, 1))
            verify(near(img.pixel(40, 1), data.edge), "edge " + img.pixel(40, 1))
            verify(near(img.pixel(40, 30), data.middle), "middle " + img.pixel(40, 30))
            bg.shape.width = 40
            waitForRendering(bg)
            img = grabImage(bg)
            verify(near(img.pixel(60, 30), [0, 0, 0]), "past the narrowed shape " + img.pixel(60, 30))
            verify(near(img.pixel(20, 30), data.middle), "inside the narrowed shape " + img.pixel(20, 30))
            verify(near(img.pixel(38, 30), data.borderWidth > 0 ? [1, 0, 0] : data.middle),
                   "at its new edge " + img.pixel(38, 30))
        }

        // Every role of the theme is its scheme's colour, the "on" roles too
        // (text drawn on the surface read as black, unreadable on the dark pages).
        function test_themeRolesAreTheSchemes() {
            const roles = Object.keys(AppTheme.colors)
            verify(roles.indexOf("onSurface") >= 0)
            for (const role of roles)
                verify(Qt.colorEqual(AppTheme[role], AppTheme.colors[role]),
                       role + " is " + AppTheme[role] + ", not " + AppTheme.colors[role])
            const text = createTemporaryQmlObject("import QtQuick; import Vesk; Text { color: AppTheme.onSurface }", root)
            verify(Qt.colorEqual(text.color, "#E3E3DC"), "text " + text.color)
        }
    }
}
