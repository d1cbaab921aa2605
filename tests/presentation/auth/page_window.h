#pragma once

// A real window showing the router's shell pages, for the account screens'
// tests: pages are found by their route key and driven with real key and
// mouse events.

#include "support/future_wait.h"

#include "core/navigation/app_router.h"
#include "presentation/base/screen_state.h"
#include "support/quick_items.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <memory>

namespace account_test {

class PageWindow
{
public:
    explicit PageWindow(std::shared_ptr<AppRouter> router) : _router(std::move(router))
    {
        _engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&_engine);
        component.setData(R"(
import QtQuick
import Vesk
Window {
    width: 900; height: 1000
    color: AppTheme.background
    PageHost { anchors.fill: parent; shellPages: true }
}
)",
                          QUrl(QStringLiteral("qrc:/account_test/Root.qml")));
        _window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!_window)
            throw std::runtime_error(component.errorString().toStdString());
        // Counted on the render thread, where the threaded render loop swaps.
        QObject::connect(_window.get(), &QQuickWindow::frameSwapped, _window.get(), [this] { ++_frames; },
                         Qt::DirectConnection);
        _window->show();
        _window->requestActivate();
        (void)QTest::qWaitForWindowExposed(_window.get());
    }

    QQuickWindow *window() const { return _window.get(); }

    // The screen of the page on top, once it is loaded.
    ScreenState *top() const
    {
        return find(_window->contentItem(), _router->topKey());
    }
    // Pages hang in the item tree under the router's page host.
    static ScreenState *find(QQuickItem *item, int key)
    {
        if (!item)
            return nullptr;
        if (auto *s = qobject_cast<ScreenState *>(item); s && s->routeKey() == key)
            return s;
        for (QQuickItem *child : item->childItems())
            if (ScreenState *s = find(child, key))
                return s;
        return nullptr;
    }
    // An item of the page on top by its name, searched through the item tree.
    static QQuickItem *named(QQuickItem *item, const QString &name) { return findNamed(item, name); }
    // Waits for the page of a location to be on top, loaded and laid out: its items have
    // their places only once a frame has been drawn after it came (the columns and lists
    // place their children when the frame is prepared), and a click before that lands
    // wherever the unplaced item happens to be.
    ScreenState *waitForPage(const QString &location, int ms = 20000) const
    {
        ScreenState *found = nullptr;
        waitUntil([&] {
            found = _router->location() == location ? top() : nullptr;
            return found && found->viewModel();
        }, ms);
        if (found && !waitForFrame(ms))
            return nullptr;
        return found;
    }
    // Waits until a frame drawn from now on has been shown.
    bool waitForFrame(int ms = 20000) const
    {
        const int before = _frames;
        _window->update();
        return waitUntil([&] { return _frames > before; }, ms);
    }

    QQuickItem *item(const char *objectName) const
    {
        return named(top(), QString::fromLatin1(objectName));
    }

    // A real click at the item's centre; the window is made active first, and waited for, as
    // the shared display may have handed the focus elsewhere (a click into an inactive window
    // gives its item no active focus).
    void click(QQuickItem *item) const
    {
        if (!item)
            throw std::runtime_error("no item to click");
        if (!_window->isActive()) {
            _window->requestActivate();
            (void)QTest::qWaitForWindowActive(_window.get(), 2000);
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Clicks until the predicate holds: on a loaded machine the page may still
    // be laying itself out when the first click comes.
    template <class F>
    bool clickUntil(QQuickItem *item, F done, int attempts = 5) const
    {
        for (int i = 0; i < attempts; ++i) {
            QCoreApplication::processEvents();
            click(item);
            if (waitUntil(done, 2000))
                return true;
        }
        return false;
    }

    // Each character as a key press and release carrying its text (Persian digits too).
    void type(const QString &text) const
    {
        // Another test's window on the shared display may have taken the
        // activation, and an inactive window gives its keys to no item.
        if (!_window->isActive()) {
            _window->requestActivate();
            (void)QTest::qWaitForWindowActive(_window.get(), 2000);
        }
        for (const QChar ch : text) {
            const Qt::Key code = ch.isDigit() && ch.unicode() < 128 ? Qt::Key(Qt::Key_0 + ch.digitValue())
                : ch.isLetter() && ch.unicode() < 128          ? Qt::Key(Qt::Key_A + (ch.toUpper().unicode() - 'A'))
                                                               : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, _window.get(), code, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, _window.get(), code, QString(ch), Qt::NoModifier);
        }
    }
    void key(Qt::Key key) const { QTest::keyClick(_window.get(), key); }

    // The item holding the keyboard focus, also while another test's window has
    // the display's activation.
    // Types into a field until it holds the text: on a loaded machine a click may come before the
    // page is laid out, or another test's window may take the keys, and they then reach no field.
    // The same length is awaited, as a field may show digits converted as they are typed.
    bool fill(QQuickItem *input, const QString &text) const
    {
        if (!input)
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            input->setProperty("text", QString());
            click(input);
            if (!waitUntil([&] { return focused() == input || input->hasActiveFocus(); }, 5000))
                continue;
            type(text);
            if (waitUntil([&] { return input->property("text").toString().size() == text.size(); }, 5000))
                return true;
        }
        return false;
    }

    QQuickItem *focused() const
    {
        if (QQuickItem *item = _window->activeFocusItem())
            return item;
        if (!_window->isActive())
            _window->requestActivate();
        return _window->activeFocusItem();
    }

private:
    std::shared_ptr<AppRouter> _router;
    QQmlEngine _engine;
    std::unique_ptr<QQuickWindow> _window;
    std::atomic<int> _frames = 0;
};

} // namespace account_test
