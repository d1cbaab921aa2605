#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Clicks on a player's picture as desktop players take them: a double click
// acts alone, and a single click acts only once the double-click interval has
// passed without a second one. The taps are counted by the tap handler that
// feeds them (its tapCount, from the events' own times). Both actions are
// toggles: when a busy event loop let the interval pass before it saw the
// second click, the single action is run once more to undo it.
class PictureTaps : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The system's double-click interval unless set.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    // A single click waits for its interval to pass.
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit PictureTaps(QObject *parent = nullptr);

    int interval() const { return _wait.interval(); }
    void setInterval(int ms);
    bool pending() const { return _wait.isActive(); }

    // A tap that is the tapCount-th in a row: odd counts begin a click, even ones end a double click.
    Q_INVOKABLE void tap(int tapCount);
    // Forgets a click still waiting (the picture went away, a drag began).
    Q_INVOKABLE void cancel();

signals:
    void intervalChanged();
    void pendingChanged();
    void singleTap();
    void doubleTap();

private:
    QTimer _wait;
    bool _singleDone = false;
};
