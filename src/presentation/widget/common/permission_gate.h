#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Asks the permission provider whether the stored token carries `permission`
// and publishes the answer; PermissionRequired shows its child by it. Pending
// and false both read as not granted; an answer to an older question is
// dropped.
class PermissionGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int permission READ permission WRITE setPermission NOTIFY permissionChanged)
    Q_PROPERTY(bool granted READ granted NOTIFY answerChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY answerChanged)

public:
    explicit PermissionGate(QObject *parent = nullptr);

    int permission() const { return _permission; }
    void setPermission(int permission);
    bool granted() const { return _granted; }
    bool pending() const { return _pending; }

    // Asks again (the component asks on creation and when the permission changes).
    Q_INVOKABLE void check();

signals:
    void permissionChanged();
    void answerChanged();

private:
    int _permission = -1;
    bool _granted = false;
    bool _pending = false;
    int _serial = 0;
};
