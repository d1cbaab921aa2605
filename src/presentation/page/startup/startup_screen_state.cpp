/*
 * Drives the start-up from the first drawn frame to the catalogue or to a halt. Once a frame has
 * been swapped, one chain of futures runs the view model's steps in order: remote configuration,
 * movie source, dictionary, then the server's message. The chain's last step reports the install,
 * marks the work finished and either checks for an update or stops. Links handed over meanwhile
 * are held in AppLinkSource from the constructor on, and are opened after navigation, refused
 * after a stop, or passed on by the destructor.
 */
#include "presentation/page/startup/startup_screen_state.h"

#include "core/config/app_config.h"
#include "core/config/constants.h"
#include "core/config/package_info.h"
#include "core/di/service_locator.h"
#include "core/navigation/app_link_source.h"
#include "core/navigation/app_router.h"
#include "core/util/analytics/analytic_service.h"
#include "core/util/dialog_helper.h"
#include "core/util/error_text.h"
#include "core/util/localization.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "data/shared_preference/shared_preferences_helper.h"
#include "presentation/base/global_provider.h"
#include "presentation/base/handed_over_files.h"
#include "presentation/page/startup/startup_view_model.h"
#include "presentation/resource/strings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTimer>

namespace {

StartupScreenState::UrlOpener &urlOpener()
{
    static StartupScreenState::UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

std::shared_ptr<PackageInfo> packageInfo()
{
    if (locator().isRegistered<PackageInfo>())
        return locator().get<PackageInfo>();
    return std::make_shared<PackageInfo>(PackageInfo::ofThisBuild());
}

} // namespace

StartupScreenState::StartupScreenState(QQuickItem *parent) : ScreenState(parent)
{
    // Links that come before this screen exists are held by the source already
    // (nobody listens then); from here on they are held until the catalogue shows.
    AppLinkSource::instance().hold();
}

StartupScreenState::~StartupScreenState()
{
    // Left some other way than by the start-up's own navigation: whatever was
    // held goes to whoever listens now.
    if (!_navigated && AppLinkSource::instance().isHolding()) {
        // release() hands out the links and ends the holding, so it comes before deliver(). After
        // a navigation this branch is skipped, because openHeldLinks() has the held links to open
        // then and may run later than this destructor.
        const QStringList held = AppLinkSource::instance().release();
        for (const QString &link : held)
            AppLinkSource::instance().deliver(link);
    }
}

QString StartupScreenState::makerWebSite() { return AppConfig::setting("WEB_SITE", QStringLiteral("https://veskplayer.ir/")); }

void StartupScreenState::setUrlOpener(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener) : UrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

void StartupScreenState::componentComplete()
{
    ScreenState::componentComplete();
    _whenFirstFrame();
}

void StartupScreenState::_whenFirstFrame()
{
    if (_started)
        return;
    QQuickWindow *w = window();
    if (!w) {
        // An item can be complete before it is in a window. The connection fires once and calls
        // this method again, which connects anew if the window is still null.
        connect(this, &QQuickItem::windowChanged, this, &StartupScreenState::_whenFirstFrame, Qt::SingleShotConnection);
        return;
    }
    // Swaps are reported from the render thread; the work starts on this one.
    connect(w, &QQuickWindow::frameSwapped, this, [this] {
        if (_started)
            return;
        _started = true;
        _run();
    }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Asks for a frame: a scene in which nothing changes may not be drawn again, and without a
    // swap the start-up would not begin.
    w->update();
}

void StartupScreenState::_run()
{
    auto vm = std::dynamic_pointer_cast<StartupViewModel>(viewModelShared());
    if (!vm) {
        Log::e(QStringLiteral("The start-up screen has no view model"));
        _setErrorText(Strings::error_loading_database());
        _finish();
        return;
    }
    Localization &localization = Localization::instance();
    if (localization.currentLocale() != Localization::persianLocale())
        localization.switchToPersian().onFailed([](const std::exception &e) {
            Log::e(QStringLiteral("switching to Persian: ") + QString::fromUtf8(e.what()));
        });

    // `this` as context runs the continuations on this object's thread and drops them once the
    // screen is gone, while the copies of vm keep the view model alive for its steps. unwrap()
    // makes a step wait for the asynchronous work before it. An exception skips the steps that
    // take plain values and arrives at the last one.
    vm->init()
        .then(this, [vm] { return vm->getRemoteConfig(); })
        .unwrap()
        .then(this,
              [this, vm](const RemoteConfigModel &config) {
                  _remoteConfig = config;
                  return vm->updateMakhzan();
              })
        .unwrap()
        .then(this, [vm] { return vm->initDataBase(); })
        .unwrap()
        .then(this,
              [this](bool ready) -> QFuture<bool> {
                  if (!ready) {
                      _setErrorText(Strings::error_loading_database());
                      return QtFuture::makeReadyFuture(false);
                  }
                  return showMessage(_remoteConfig).then(this, [] { return true; });
              })
        .unwrap()
        .then(this, [this](QFuture<bool> done) {
            // Taking the future itself, not its value, lets this step run after a failure too.
            // result() rethrows what an earlier step threw, and ready then stays false.
            bool ready = false;
            try {
                ready = done.result();
            } catch (...) {
                const QString reason = ::errorText(std::current_exception());
                Log::e(QStringLiteral("start-up: ") + reason);
                _setErrorText(reason);
            }
            // Both calls come before the branch, so a failed start is reported and marked finished
            // as well.
            _reportInstallAndUpdate();
            _finish();
            if (!ready) {
                _stopHere();
                return;
            }
            // Last: it may leave this screen at once.
            checkUpdate(_remoteConfig);
        });
}

QFuture<void> StartupScreenState::showMessage(const RemoteConfigModel &remoteConfig)
{
    if (!remoteConfig.ms)
        return QtFuture::makeReadyFuture();
    const RemoteConfigMessageModel &message = *remoteConfig.ms;
    return DialogHelper::showImageDialog(message.i, message.m, [] {}, message.t);
}

void StartupScreenState::checkUpdate(const RemoteConfigModel &remoteConfig)
{
    qDebug().noquote() << "remoteConfig : remoteConfig.versionCode " + QString::number(remoteConfig.vc);
    const auto info = packageInfo();
    // A build number that is not a plain decimal number counts as 999999999, so such a build is
    // not asked to update for any lower vc. With vc 120, build 118 gets the dialog, build 120 goes
    // on, and "118b" fails to parse and goes on too.
    bool isNumber = false;
    int localBuild = info->buildNumber.toInt(&isNumber, 10);
    qDebug().noquote() << "packageInfo : " + (isNumber ? QString::number(localBuild) : QStringLiteral("null"));
    if (!isNumber)
        localBuild = 999999999;
    if (localBuild >= remoteConfig.vc) {
        navigateToNext();
        return;
    }

    const bool forced = remoteConfig.fu;
    const QString address = remoteConfig.uu && !remoteConfig.uu->isEmpty() ? *remoteConfig.uu : makerWebSite();
    ArtDialogArgs args;
    args.type = ArtSweetAlertType::success;
    args.title = Strings::update() + QStringLiteral(" !");
    args.text = remoteConfig.um && !remoteConfig.um->isEmpty() ? *remoteConfig.um : Strings::update_default_message();
    args.confirmButtonText = Strings::install_app();
    args.onConfirm = [address] {
        if (!urlOpener()(QUrl(address)))
            Log::e(QStringLiteral("The update address could not be opened: ") + address);
    };
    if (!forced) {
        args.cancelButtonText = Strings::later() + QStringLiteral("!");
        args.onCancel = [] {};
    }
    // However a dialog that is not forced closes (install, later, a tap beside
    // it), the application goes on; a forced one keeps it here.
    ArtSweetAlert::show(std::move(args), nullptr, !forced).then(this, [this, forced](ArtDialogResult) {
        if (!forced)
            navigateToNext();
    });
    // Done while the dialog is still open: a forced update does not end in navigation, so the held
    // links are refused now.
    if (forced)
        _stopHere();
}

void StartupScreenState::_stopHere()
{
    if (_stopped || _navigated)
        return;
    // Set before the holding ends, so that onAppLink() refuses whatever arrives from then on.
    _stopped = true;
    AppLinkSource &source = AppLinkSource::instance();
    // Holding ends: what comes from now on reaches this screen, which refuses it too.
    QStringList handedOver = source.release();
    const QString initial = source.takeInitialLink();
    if (!initial.isEmpty())
        handedOver.prepend(initial);
    source.takePendingFiles();
    _tellNotOpened(handedOver);
}

void StartupScreenState::onAppLink(const QString &link)
{
    if (_stopped) {
        _tellNotOpened({link});
        return;
    }
    ScreenState::onAppLink(link);
}

void StartupScreenState::_tellNotOpened(const QStringList &handedOver)
{
    // With "/films/a.mkv" and an empty item the list becomes "a.mkv"; with empty items alone it
    // stays empty and the user is told nothing.
    QStringList names;
    for (const QString &item : handedOver) {
        if (item.isEmpty())
            continue;
        // A file by its name; a link of the application's scheme as it came.
        names.append(AppLinkSource::isSchemeLink(item) ? item : QFileInfo(item).fileName());
    }
    if (names.isEmpty())
        return;
    Log::i(QStringLiteral("Not opened, the start did not finish: ") + names.join(QStringLiteral(", ")));
    SnackBarHelper::showInfoSnackbar(Strings::snack_handed_over_not_opened().arg(names.join(QStringLiteral(", "))));
}

void StartupScreenState::navigateToNext()
{
    if (_navigated)
        return;
    // Set before go(), which may replace the page and destroy this screen: the destructor must
    // then leave the held links alone.
    _navigated = true;
    auto router = GlobalProvider::appRouter();
    AppRouter *r = router.get();
    // Connected before go(), so a change of location made inside that call is not missed. Sender
    // and receiver are both the router and the lambda holds nothing of this screen, which may be
    // gone by then.
    connect(r, &AppRouter::locationChanged, r, [r] { openHeldLinks(*r); }, Qt::SingleShotConnection);
    r->go(QStringLiteral("/cinema"));
}

void StartupScreenState::openHeldLinks(AppRouter &router)
{
    AppLinkSource &source = AppLinkSource::instance();
    const QStringList held = source.release();
    QStringList links;
    // Every file, in the order it came: a film and its subtitles all open.
    QStringList files;
    const QString initial = source.takeInitialLink();
    // The starting link goes first. Links and files are then split, each list in its order of
    // arrival: "/a.mkv" at the start, with a scheme link and "/a.srt" held, gives one link and the
    // files "/a.mkv", "/a.srt".
    for (const QString &link : QStringList{initial} + held) {
        if (link.isEmpty())
            continue;
        if (AppLinkSource::isSchemeLink(link))
            links.append(link);
        else
            files.append(link);
    }
    if (links.isEmpty() && files.isEmpty())
        return;
    Log::i(QStringLiteral("Opening what was handed over during start-up: %1 link(s) and %2 file(s)")
               .arg(links.size())
               .arg(files.size()));
    // After the new page is in place, so its screen is the one that listens.
    QTimer::singleShot(0, &router, [&router, links, files] {
        // Both lists were copied into the lambda, and the router as context cancels the call if it
        // is destroyed first, which keeps the reference valid.
        AppLinkSource &source = AppLinkSource::instance();
        for (const QString &link : links)
            source.deliver(link);
        // The local-file player opens the application's own file when it
        // starts, then the others in order.
        if (!files.isEmpty())
            HandedOverFiles::open(router, files);
    });
}

void StartupScreenState::_reportInstallAndUpdate()
{
    // The marks that keep a report from being repeated live in the preferences, so without them
    // nothing is sent.
    auto &c = locator();
    if (!c.isRegistered<SharedPreferencesHelper>())
        return;
    auto prefs = c.get<SharedPreferencesHelper>();
    const QString version = packageInfo()->version;
    const int platform = Constants::PLATFORM_TYPE;
    const QString source = c.isRegistered<AppConfig>() ? downloadSourceText(c.get<AppConfig>()->downloadSource())
                                                       : QString();
    std::shared_ptr<AnalyticService> analytics;
    if (c.isRegistered<AnalyticService>())
        analytics = c.get<AnalyticService>();
    auto report = [&analytics](const AnalyticAction &action) {
        if (analytics)
            analytics->performAction(action);
        else
            Log::d(QStringLiteral("No analytics service for ") + action.name());
    };
    // The two checks are independent, so one start can send both reports. A mark is written after
    // its report, whether or not an analytics service is registered.
    if (prefs->isNewInstall()) {
        report(NewInstallAction(version, platform, source));
        prefs->setIsNewInstall();
    }
    if (version != prefs->AppVersionAnalytics()) {
        report(UpdateAction(version, platform, source));
        prefs->setAppVersionAnalytics(version);
    }
}

void StartupScreenState::_setErrorText(const QString &text)
{
    if (text == _errorText)
        return;
    _errorText = text;
    emit errorTextChanged();
}

void StartupScreenState::_finish()
{
    if (_finished)
        return;
    _finished = true;
    emit finishedChanged();
}
