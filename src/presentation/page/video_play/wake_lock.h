#pragma once

#include <QObject>
#include <QString>

// Keeps the screen awake while a film plays, through the desktop's
// org.freedesktop.ScreenSaver service on the session bus. Calls are
// asynchronous; a desktop without the service simply gets no lock.
class WakeLock : public QObject
{
    Q_OBJECT
public:
    // The service name is the desktop's own; another one only where a private
    // stand-in answers (a bus shared by several programs).
    explicit WakeLock(QObject *parent = nullptr,
                      const QString &service = QStringLiteral("org.freedesktop.ScreenSaver"));
    ~WakeLock() override;

    void setActive(bool active);
    bool isActive() const { return _wanted; }
    // The service's cookie while a lock is held, 0 otherwise.
    uint cookie() const { return _cookie; }

signals:
    void cookieChanged(uint cookie);

private:
    void _sync();

    QString _service;
    bool _wanted = false;
    bool _pending = false;
    uint _cookie = 0;
};
