#pragma once

#include "core/navigation/app_router.h"
#include "widget/common/dialog/dialog_presenter.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Something drawn on a page that Escape closes before the page goes back (the
// file-selection panel, a list of suggestions), while it is active and shown.
// The one made active last goes first.
class EscapeTarget : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit EscapeTarget(QObject *parent = nullptr);
    ~EscapeTarget() override;

    bool isActive() const { return _active; }
    void setActive(bool active);

    // The active target on top whose item (its parent) is shown, or none.
    static EscapeTarget *top();

signals:
    void activeChanged();
    // Escape reached it: close what it stands for.
    void escape();

private:
    bool _active = false;
};

// Escape in the root window, one road for every page: the topmost open popup
// (a file dialog, a drop-down, a menu, a look-up popup) closes first, then the
// top dialog of the dialog host, then a panel of the page (an EscapeTarget),
// then full screen is left, and only when none of these is open does the
// router go back one page.
class EscapeKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(DialogPresenter *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    // The router that goes back; the application's one unless set.
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)

public:
    enum Outcome {
        ClosedPopup,   // a popup that closes on Escape closed
        HeldByPopup,   // a modal popup that does not close on Escape kept the key
        ClosedDialog,  // the dialog host's top dialog took it (closed, or kept when fixed)
        ClosedPanel,   // an EscapeTarget of the page took it
        LeftFullScreen,
        WentBack,
        Nothing,       // nothing open and no page to go back to
    };
    Q_ENUM(Outcome)

    explicit EscapeKey(QObject *parent = nullptr);

    QQuickWindow *window() const { return _window; }
    void setWindow(QQuickWindow *window);
    DialogPresenter *dialogs() const;
    void setDialogs(DialogPresenter *dialogs);
    AppRouter *router() const;
    void setRouter(AppRouter *router);

    // One press of Escape.
    Q_INVOKABLE Outcome press();

    // The popup the window shows on top (tooltips left out), or none.
    static QObject *topPopup(QQuickWindow *window);

signals:
    void windowChanged();
    void dialogsChanged();
    void routerChanged();

private:
    QPointer<QQuickWindow> _window;
    QPointer<QObject> _dialogs;
    QPointer<AppRouter> _router;
};
