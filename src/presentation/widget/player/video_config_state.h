/*
 * Holds one delay in milliseconds; its number and its text share a change signal, so both are read
 * again together.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The subtitle-delay dialog's value: steps of 500 ms, unbounded, shown in seconds.
class VideoConfigState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(QString delayText READ delayText NOTIFY delayChanged)

public:
    using QObject::QObject;
    int delay() const { return _delay; }
    void setDelay(int ms);
    QString delayText() const;
    Q_INVOKABLE void increase();
    Q_INVOKABLE void decrease();

signals:
    void delayChanged();
    // Sent by increase() and decrease() after the value is set, not by setDelay().
    void delayChange(bool increase);

private:
    int _delay = 0;
};
