#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The code pages' wait before a new code may be asked for: 240 seconds on a
// one-second timer. Belongs to its page; one timer runs at a time.
class CodeCountdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY remainingSecondsChanged)
    Q_PROPERTY(QString text READ text NOTIFY remainingSecondsChanged)
    Q_PROPERTY(bool running READ running NOTIFY remainingSecondsChanged)
public:
    static constexpr int kLength = 240;

    explicit CodeCountdown(QObject *parent = nullptr);

    int remainingSeconds() const { return _remaining; }
    // " mm:ss " while counting, the empty text at 0.
    QString text() const;
    bool running() const { return _timer.isActive(); }

    // Back to 240 seconds with a fresh timer.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // One second passes (the timer's tick; tests step through it).
    Q_INVOKABLE void tick();
    // Tests jump to a moment of the countdown.
    Q_INVOKABLE void setRemainingForTest(int seconds);

signals:
    void remainingSecondsChanged();

private:
    int _remaining = kLength;
    QTimer _timer;
};
