/*
 * Offers one press of Escape to a chain of takers and stops at the first that accepts it. Targets
 * put themselves in a process-wide list as they turn active, so press() finds them through top()
 * without knowing the page. That list has no lock, so targets belong on the UI thread. The window,
 * dialog host and router are held weakly and may vanish between presses.
 */
#include "presentation/base/escape_key.h"

#include "core/navigation/app_router.h"
#include "presentation/base/global_provider.h"
#include "widget/_base/frame_controller.h"
#include "widget/common/dialog/dialog_presenter.h"

#include <QQuickItem>

#include <algorithm>

namespace {

// The popup close policy's flag for Escape (QQuickPopup::CloseOnEscape).
constexpr int kCloseOnEscape = 0x10;

// Matches by class name through the meta-object, so the overlay's type need not be declared here.
// None when the window is null or has no overlay among its content item's children.
QQuickItem *overlayOf(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    const auto children = window->contentItem()->childItems();
    for (QQuickItem *child : children)
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}

// The active targets, the last made active at the end.
QList<QPointer<EscapeTarget>> &activeTargets()
{
    static QList<QPointer<EscapeTarget>> targets;
    return targets;
}

} // namespace

EscapeTarget::EscapeTarget(QObject *parent) : QObject(parent) {}

EscapeTarget::~EscapeTarget()
{
    // The QPointers still point here at this stage, since QObject's destructor is what clears
    // them, so the match by address works.
    activeTargets().removeAll(this);
}

void EscapeTarget::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    // Taken out before it is appended, so a target is listed once and at the end. With A and B
    // active, turning A off and on again gives B, A, and A goes first.
    activeTargets().removeAll(this);
    if (active)
        activeTargets().append(this);
    emit activeChanged();
}

EscapeTarget *EscapeTarget::top()
{
    auto &targets = activeTargets();
    // Drops pointers cleared by a target's destruction, so the loop can dereference each entry.
    targets.removeAll(nullptr);
    for (auto it = targets.crbegin(); it != targets.crend(); ++it) {
        auto *item = qobject_cast<QQuickItem *>((*it)->parent());
        // A target whose parent is no item counts as shown. A hidden one is passed over but stays
        // listed, so it gets its turn again once visible.
        if (!item || item->isVisible())
            return it->data();
    }
    return nullptr;
}

EscapeKey::EscapeKey(QObject *parent) : QObject(parent) {}

void EscapeKey::setWindow(QQuickWindow *window)
{
    if (window == _window)
        return;
    _window = window;
    emit windowChanged();
}

DialogPresenter *EscapeKey::dialogs() const
{
    return qobject_cast<DialogPresenter *>(_dialogs.data());
}

void EscapeKey::setDialogs(DialogPresenter *dialogs)
{
    if (dialogs == _dialogs)
        return;
    _dialogs = dialogs;
    emit dialogsChanged();
}

AppRouter *EscapeKey::router() const
{
    // A router that was set and has since been destroyed reads as null here, so the application's
    // one takes over again.
    return _router ? _router.data() : GlobalProvider::appRouter().get();
}

void EscapeKey::setRouter(AppRouter *router)
{
    if (router == _router)
        return;
    _router = router;
    emit routerChanged();
}

QObject *EscapeKey::topPopup(QQuickWindow *window)
{
    QQuickItem *overlay = overlayOf(window);
    if (!overlay)
        return nullptr;
    // The overlay draws its children by z, then in their order: the last one is on top.
    QList<QQuickItem *> items = overlay->childItems();
    // Stable, so equal z keeps the child order: A, B, C with z 0, 1, 0 become A, C, B, and the
    // search from the end tries B, then C, then A.
    std::stable_sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        QQuickItem *item = *it;
        if (!item->isVisible() || !item->inherits("QQuickPopupItem"))
            continue;
        QObject *popup = item->parent();
        // A tooltip is no place the learner is in.
        if (popup && popup->inherits("QQuickPopup") && !popup->inherits("QQuickToolTip"))
            return popup;
    }
    return nullptr;
}

EscapeKey::Outcome EscapeKey::press()
{
    if (QObject *popup = topPopup(_window)) {
        // The policy is a set of flags, so one bit is tested: 0x11 & 0x10 is non-zero and closes,
        // 0x01 & 0x10 is 0 and does not.
        const int policy = popup->property("closePolicy").toInt();
        if (policy & kCloseOnEscape) {
            // A dialog is rejected, as its own Escape does: its owner hears of the cancel.
            if (popup->inherits("QQuickDialog"))
                QMetaObject::invokeMethod(popup, "reject");
            else
                QMetaObject::invokeMethod(popup, "close");
            return ClosedPopup;
        }
        // A popup that is neither modal nor closed by Escape lets the press fall through to the
        // dialogs and the page below.
        if (popup->property("modal").toBool())
            return HeldByPopup;
    }
    if (DialogPresenter *host = dialogs(); host && host->escape())
        return ClosedDialog;
    if (EscapeTarget *target = EscapeTarget::top()) {
        // The target is told and stays active; closing and deactivating are up to whoever handles
        // the signal.
        emit target->escape();
        return ClosedPanel;
    }
    AppWindowState *windowState = AppWindowState::instance();
    if (windowState->isFullScreen()) {
        windowState->showFullScreen(_window, false);
        return LeftFullScreen;
    }
    AppRouter *r = router();
    return r && r->back() ? WentBack : Nothing;
}
