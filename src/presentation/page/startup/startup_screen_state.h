#pragma once

#include "core/models/remote_config_model.h"
#include "presentation/base/screen_state.h"

#include <QFuture>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppRouter;
class StartupViewModel;

// The start-up screen's state: after the first frame it switches to Persian,
// runs the view model's work, shows the server message, checks for a newer
// version and goes on to "/cinema", or shows the error text and stays.
//
// Links and files handed to the application while it starts are held (see
// AppLinkSource) and opened once the catalogue is shown, so the replacement of
// the page stack does not swallow them. A start that stops here (the dictionary
// could not be made ready, or an update is forced) opens none of them, and
// says so, for those held and for any that come later.
class StartupScreenState : public ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Set once the start-up work has ended in one of its three ends.
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)

public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit StartupScreenState(QQuickItem *parent = nullptr);
    ~StartupScreenState() override;

    QString errorText() const { return _errorText; }
    bool isFinished() const { return _finished; }

    // The maker's web site, opened by the update dialog when the configuration
    // names no update address (setting "WEB_SITE").
    static QString makerWebSite();
    // How the update address is opened: the desktop's handler unless replaced.
    static void setUrlOpener(UrlOpener opener);

    // Opens what AppLinkSource held during start-up: scheme links go back into
    // the stream for the screen now on top, and the files (the one the
    // application was started with, then those handed over) open as any
    // handed-over file does (HandedOverFiles).
    static void openHeldLinks(AppRouter &router);

signals:
    void errorTextChanged();
    void finishedChanged();

protected:
    void componentComplete() override;
    void onAppLink(const QString &link) override;

private:
    void _whenFirstFrame();
    void _run();
    QFuture<void> showMessage(const RemoteConfigModel &remoteConfig);
    void checkUpdate(const RemoteConfigModel &remoteConfig);
    void navigateToNext();
    void _reportInstallAndUpdate();
    void _setErrorText(const QString &text);
    void _finish();
    void _stopHere();
    static void _tellNotOpened(const QStringList &handedOver);

    QString _errorText;
    RemoteConfigModel _remoteConfig;
    bool _started = false;
    bool _navigated = false;
    bool _finished = false;
    bool _stopped = false;
};
