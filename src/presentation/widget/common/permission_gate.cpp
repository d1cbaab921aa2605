/*
 * Publishes whether a permission is granted, asking the provider asynchronously. Each check()
 * takes a new serial, resets the answer to pending, and lets a reply through only while its serial
 * is the latest.
 */
#include "permission_gate.h"

#include "core/authorize/permission_provider.h"
#include "core/di/service_locator.h"
#include "data/service/http/future_support.h"

#include <QTimer>

PermissionGate::PermissionGate(QObject *parent) : QObject(parent)
{
    // Once the component has set its permission.
    QTimer::singleShot(0, this, [this] {
        // A serial of 0 means nothing has been asked yet; if setPermission() already ran a check,
        // a second one is spared.
        if (_serial == 0)
            check();
    });
}

void PermissionGate::setPermission(int permission)
{
    if (permission == _permission)
        return;
    _permission = permission;
    emit permissionChanged();
    check();
}

void PermissionGate::check()
{
    const int serial = ++_serial;
    _granted = false;
    _pending = true;
    emit answerChanged();
    auto &c = ServiceLocator::instance();
    // With no provider registered the question ends at once, not granted.
    if (!c.isRegistered<PermissionProvider>()) {
        _pending = false;
        emit answerChanged();
        return;
    }
    vesk_future::thenOrElse<void>(
        vesk_future::guarded<bool>([&] { return c.get<PermissionProvider>()->guarantees(_permission); }), this,
        [this, serial](bool granted) {
            // Two quick changes start serials 1 and 2; reply 1 then finds 2 here and is dropped,
            // whichever arrives first.
            if (serial != _serial)
                return;
            _granted = granted;
            _pending = false;
            emit answerChanged();
        },
        [this, serial](const std::exception_ptr &) {
            // No answer (the store could not be read) shows nothing.
            if (serial != _serial)
                return;
            _pending = false;
            emit answerChanged();
        });
}
