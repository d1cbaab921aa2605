#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The back-press rule of DoubleBackToCloseApp where a back button exists
// (Android): the first press only shows the wrapper's note; a press while the
// note is still up, or one the route handles itself, lets the route go from
// then on. Elsewhere the wrapper is inert and this is never asked.
class DoubleBackToCloseAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY canLeaveChanged)
    Q_PROPERTY(bool noteVisible READ noteVisible NOTIFY noteVisibleChanged)

public:
    explicit DoubleBackToCloseAppState(QObject *parent = nullptr) : QObject(parent) {}

    bool canLeave() const { return _canLeave; }
    bool noteVisible() const { return _noteVisible; }

    // A back press the pop scope held back. Answers true when the note was shown.
    Q_INVOKABLE bool backPressed(bool routeHasLocalHistory);
    // The wrapper's note has closed.
    Q_INVOKABLE void noteClosed();

signals:
    void canLeaveChanged();
    void noteVisibleChanged();
    // Hide the current snack bar and show the wrapper's own.
    void showNote();

private:
    bool _canLeave = false;
    bool _noteVisible = false;
};
