#include "app/start_up.h"

#include "core/config/app_config.h"
#include "core/config/constants.h"
#include "app/di/configure_dependencies.h"
#include "app/scheme_registration.h"
#include "core/navigation/app_router.h"
#include "core/util/analytics/ambilytics_session.h"
#include "core/util/app_paths.h"
#include "core/util/error_text.h"
#include "core/util/localization.h"
#include "core/util/log.h"
#include "core/util/dialog_helper.h"
#include "core/util/snack_bar_helper.h"
#include "data/datasource/local/entries_db_service.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/local_db_settings.h"
#include "presentation/resource/app_icons.h"
#include "presentation/resource/strings.h"
#include "data/shared_preference/preferences_store.h"
#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "data/shared_preference/shared_preferences_helper.h"

#include <QCursor>
#include <QDir>
#include <QException>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QGuiApplication>
#include <QPromise>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

#include "presentation/widget/dictionary/text_to_speech_engine.h"
#include "presentation/widget/player/mpv_library.h"

namespace {

// The latest the media library starts loading after the window's first frame.
constexpr int kMediaLibraryLatestMs = 1500;
QFuture<void> done()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

struct FontFile
{
    QString path;
    QByteArray data;
    bool icons = false;
};

// A path inside a sentence of either direction reads left to right, whole: an isolate keeps the
// right-to-left paragraph from reordering its slashes and numbers.
QString leftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// The data folder that could not be made, when that is what ended the start.
std::optional<QString> unmadeFolder(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(unwrappedError(error));
    } catch (const ApplicationSupportDirectoryError &e) {
        return e.path();
    } catch (...) {
    }
    return std::nullopt;
}

void openFailureWindow(std::exception_ptr error);

} // namespace

void registerWindowsSchema() { SchemeRegistration::registerCurrentProgram(); }

QString launchEnvironment(QStringList &arguments, QString *error)
{
    QString env;
    bool given = false;
    for (qsizetype i = 0; i < arguments.size();) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--env")) {
            env = arguments.value(i + 1);
            given = true;
            arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
        } else if (argument.startsWith(QLatin1String("--env="))) {
            env = argument.mid(6);
            given = true;
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    if (!given)
        env = qEnvironmentVariable("VESK_ENV", QStringLiteral("prod"));
    env = env.trimmed();
    static const QStringList known{QStringLiteral("prod"), QStringLiteral("dev"), QStringLiteral("test")};
    if (!known.contains(env)) {
        if (error)
            *error = QStringLiteral("unknown environment \"%1\" (use prod, dev or test)").arg(env);
        return {};
    }
    return env;
}

QFuture<void> startAnalytics(const QString &appInstanceId)
{
    auto config = locator().get<AppConfig>();
    const AnalyticsSettings settings{config->analyticsHost(), config->analyticsApiSecret(), config->analyticsAppId(),
                                     config->sendsAnalytics()};
    auto prefs = locator().get<SharedPreferencesHelper>();
    // A "userId" of its own for the installation; nothing reads it afterwards.
    auto ensureUserId = [prefs]() -> QFuture<void> {
        const auto stored = prefs->userId();
        if (stored && !stored->isEmpty())
            return done();
        return prefs->setUserId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    };
    // The session catches its own errors: analytics never stops the start, and
    // its posts are not awaited.
    return initAnalytics(appInstanceId, settings, ensureUserId);
}

StartUp::StartUp(QQmlApplicationEngine &engine, QElapsedTimer sinceLaunch, QObject *parent)
    : QObject(parent), _engine(engine), _sinceLaunch(sinceLaunch)
{
    // Qt's own texts (qsTr in its controls and dialogs) follow the interface's language.
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { _engine.retranslate(); });
}

QFuture<void> StartUp::run(const QString &environment)
{
    // 2. The container; its asynchronous singletons are awaited inside.
    return configureDependencies(environment)
        .then(this, [this] {
            // 3, 4.
            Constants::PLATFORM_TYPE = 2;
            isDesktopApp = true;
            // 5. Localisation, with the fonts the texts are drawn in.
            auto prefs = locator().get<SharedPreferencesHelper>();
            auto save = [prefs](const QString &locale) { return prefs->setLocale(locale); };
            return Localization::instance().init(assetPath(QStringLiteral("translations")), prefs->locale(), save);
        })
        .unwrap()
        .then(this, [this] { return _loadFonts(); })
        .unwrap()
        .then(this, [this] {
            // 6. The window is the root view's; its options are applied when it exists (step 11).
            // 7. The media library: numbers in C format (set in main). Not awaited: it loads on a
            // thread of its own once the window has shown its first frame and the dictionary is
            // searchable (_loadMediaLibrary), so its couple of hundred libraries neither hold up
            // the window nor take the cores and the dynamic loader from the start; a player
            // waits for it.
            _mediaLibraryDue = true;
            if (_windowShown)
                _loadMediaLibrary();
            // 8. Not awaited.
            if (isDesktopApp)
                registerWindowsSchema();
            // 9.
            return _ensureAnalyticsId();
        })
        .unwrap()
        .then(this, [this] {
            // 10.
            auto prefs = locator().get<SharedPreferencesHelper>();
            return startAnalytics(prefs->analyticsAppInstanceId().value_or(QString()));
        })
        .unwrap()
        .then(this, [this] { _runRootView(); });
}

QFuture<void> StartUp::_ensureAnalyticsId()
{
    auto prefs = locator().get<SharedPreferencesHelper>();
    const auto id = prefs->analyticsAppInstanceId();
    if (id && !id->isEmpty())
        return done();
    return prefs->setAnalyticsAppInstanceId(UniqIdGenerator::generate());
}

QFuture<void> StartUp::_loadFonts()
{
    const QString dir = assetPath(QStringLiteral("fonts"));
    // The dictionary asset may sit among the fonts under a font's name; it is no font.
    const QString dictionary =
        QFileInfo(LocalDbSettings::fromConfig(*locator().get<AppConfig>()).resolvedDictionaryAssetPath())
            .absoluteFilePath();
    return QtConcurrent::run([dir, dictionary] {
               QList<FontFile> files;
               const QStringList names = QDir(dir).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                                              QStringLiteral("*.woff")},
                                                             QDir::Files, QDir::Name);
               for (const QString &name : names) {
                   QFile f(QDir(dir).filePath(name));
                   if (QFileInfo(f).absoluteFilePath() == dictionary)
                       continue;
                   if (f.open(QIODevice::ReadOnly))
                       files.append({f.fileName(), f.readAll()});
               }
               const QDir icons(AppIcons::fontsDir(dir));
               for (const QString &name : icons.entryList({QStringLiteral("*.woff"), QStringLiteral("*.ttf")}, QDir::Files)) {
                   QFile f(icons.filePath(name));
                   if (f.open(QIODevice::ReadOnly))
                       files.append({f.fileName(), f.readAll(), true});
               }
               return files;
           })
        .then(this, [](const QList<FontFile> &files) {
            QStringList persian;
            for (const FontFile &file : files) {
                // Icon fonts are no fallback of the text fonts.
                if (file.icons) {
                    if (AppIcons::addFont(file.data).isEmpty())
                        Log::e(QStringLiteral("Font not loaded: ") + file.path);
                    continue;
                }
                const int id = QFontDatabase::addApplicationFontFromData(file.data);
                if (id < 0) {
                    Log::e(QStringLiteral("Font not loaded: ") + file.path);
                    continue;
                }
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (families.isEmpty())
                    continue;
                if (QFileInfo(file.path).fileName().startsWith(QLatin1String("mochiy-pop-one")))
                    Constants::LOGO_FONT = families.first();
                else if (!persian.contains(families.first()))
                    persian.append(families.first());
            }
            // The named families are not published; each falls back to the
            // shipped Persian family, then to the system's Persian fonts.
            const QStringList fallback = persian + QStringList{QStringLiteral("Noto Sans Arabic"),
                                                               QStringLiteral("DejaVu Sans")};
            QFont::insertSubstitutions(QStringLiteral("MohrRounded"),
                                       QStringList{QStringLiteral("Mikhak"), QStringLiteral("IranSansDn")} + fallback);
            QFont::insertSubstitutions(QStringLiteral("Mikhak"), QStringList{QStringLiteral("IranSansDn")} + fallback);
            QFont::insertSubstitutions(QStringLiteral("IranSansDn"), fallback);
            QFont font(QStringLiteral("MohrRounded"));
            font.setFamilies({QStringLiteral("MohrRounded"), QStringLiteral("Mikhak"), QStringLiteral("IranSansDn")});
            QGuiApplication::setFont(font);
            if (!AppIcons::filledLoaded())
                Log::e(QStringLiteral("The filled icon font (\"%1\") is not installed: the icons drawn in "
                                      "the filled style are missing").arg(AppIcons::filledFamily()));
            if (!AppIcons::outlinedLoaded())
                Log::e(QStringLiteral("The outlined icon font is not beside the program: outline icons are drawn "
                                      "in the filled style"));
        });
}

void StartUp::_runRootView()
{
    // 11. The controls are drawn in the Fusion style, whatever the platform's default: it takes
    // every colour from the palette, which the root window sets from the theme, so no control
    // keeps a light background of its own under the dark theme's light text.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    _engine.load(QUrl(QStringLiteral("qrc:/Vesk/MyApp.qml")));
    if (_engine.rootObjects().isEmpty())
        throw std::runtime_error("The root view could not be loaded (qrc:/Vesk/MyApp.qml)");
    _window = qobject_cast<QQuickWindow *>(_engine.rootObjects().constFirst());
    if (!_window)
        throw std::runtime_error("The root view is not a window");
    auto router = locator().get<AppRouter>();
    router->go(RouteTable::initialLocation);

    // A compaction that failed after a write is the store's own affair, except a full disk,
    // which the learner can mend. The store reports it once per run of failures.
    Kesto.setProblemListener([w = QPointer<QQuickWindow>(_window)](const KestoProblem &problem) {
        if (!problem.diskFull)
            return;
        QMetaObject::invokeMethod(qApp, [w] {
            if (w)
                SnackBarHelper::showErrorSnackbar(Strings::error_message_disk_full());
        }, Qt::QueuedConnection);
    });

    // The start-up screen gives the interface its language on its first frame: what the learner is
    // told before waits for it.
    _languageSettled = Localization::instance().currentLocale() == Localization::persianLocale();
    auto settle = [this] {
        _languageSettled = true;
        const auto waiting = std::exchange(_untilLanguageSettled, {});
        for (const auto &tell : waiting)
            tell();
    };
    connect(&Localization::instance(), &Localization::localeChanged, this, settle);
    connect(&Localization::instance(), &Localization::switchFailed, this, settle);

    auto secure = locator().get<SecureStorageHelper>();
    connect(secure.get(), &SecureStorageHelper::storeUnavailable, _window, [this, w = QPointer<QQuickWindow>(_window)] {
        _inSettledLanguage([w] {
            if (w)
                QMetaObject::invokeMethod(w, "showNotice", Q_ARG(QVariant, Strings::snack_keyring_unreachable()));
        });
    });

    connect(_window, &QQuickWindow::frameSwapped, this, [this] {
        static bool once = false;
        if (once)
            return;
        once = true;
        Log::s(QStringLiteral("Window shown %1 ms after launch").arg(_sinceLaunch.elapsed()));
        _windowShown = true;
        if (_mediaLibraryDue)
            _loadMediaLibrary();
        _startSpeechEngine();
        emit windowShown();
    }, Qt::QueuedConnection);
    readyToShow(_window);

    // Box files that could not be read were moved aside while the container was built: the
    // learner hears where they are kept. The dictionary's box may still be opening.
    _tellMovedAside();
    if (locator().isRegistered<EntriesDbService>())
        locator().get<EntriesDbService>()->opened().then(this, [this](QFuture<void>) { _tellMovedAside(); });
}

void StartUp::_loadMediaLibrary()
{
    // Loading and relocating the library's couple of hundred libraries holds the dynamic loader's
    // lock for a tenth of a second and more on two cores, and the UI thread, which loads plugins
    // of its own while the start goes on (the keyring's, the styles', the pictures'), waited on
    // it. The library loads once the dictionary is searchable, or a little later than the first
    // frame whatever the dictionary does (a first start imports it for seconds), still well before
    // a learner has reached a player; one opened sooner waits for it.
    auto load = [] {
        MpvLibrary::startLoading([] {
            if (MpvLibrary::api().client_api_version) {
                const unsigned long version = MpvLibrary::api().client_api_version();
                Log::d(QStringLiteral("libmpv client API %1.%2").arg(version >> 16).arg(version & 0xffff));
            } else {
                Log::e(QStringLiteral("libmpv could not be loaded: ") + MpvLibrary::errorString());
            }
        });
    };
    QTimer::singleShot(kMediaLibraryLatestMs, this, load);
    if (!locator().isRegistered<EntriesDbService>())
        return;
    const auto entries = locator().get<EntriesDbService>();
    const auto *indexed = dynamic_cast<const EntriesDbServiceImpl *>(entries.get());
    (indexed ? indexed->indexReady() : entries->opened()).then(this, [load](QFuture<void>) { load(); });
}

void StartUp::_startSpeechEngine()
{
    auto begin = [] {
        TextToSpeechEngine *engine = TextToSpeechEngine::shared();
        engine->start();
        // The stored voice speaks on every page, whichever speaks first.
        if (!locator().isRegistered<SecureStorageHelper>())
            return;
        auto storage = locator().get<SecureStorageHelper>();
        ttsVoice(*storage)
            .then(engine,
                  [engine, storage](const std::optional<TextToSpeechVoiceModel> &voice) {
                      if (voice)
                          engine->setVoice(voice->toMap());
                  })
            .onFailed(engine, [] { Log::e(QStringLiteral("The stored text-to-speech voice could not be read")); });
    };
    // The dictionary's box takes the cores first; a page that speaks before starts the engine itself.
    if (locator().isRegistered<EntriesDbService>())
        locator().get<EntriesDbService>()->opened().then(this, [begin](QFuture<void>) { begin(); });
    else
        begin();
}

void StartUp::_tellMovedAside()
{
    const QStringList moved = LocalDatabase::movedAsideBoxFiles().mid(_movedAsideTold);
    if (moved.isEmpty())
        return;
    _movedAsideTold += moved.size();
    _inSettledLanguage([moved] {
        QStringList paths;
        for (const QString &path : moved)
            paths.append(leftToRight(path));
        DialogHelper::showError(Strings::dialog_box_moved_aside_message().arg(paths.join(QStringLiteral("\n"))));
        Log::e(QStringLiteral("Told the learner of the box files moved aside: ") + moved.join(QStringLiteral(", ")));
    });
}

void StartUp::_inSettledLanguage(std::function<void()> tell)
{
    if (_languageSettled)
        tell();
    else
        _untilLanguageSettled.append(std::move(tell));
}

void StartUp::readyToShow(QWindow *window)
{
    window->setFlags(window->flags() | Qt::FramelessWindowHint | Qt::Window);
    if (window->windowStates() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        window->setWindowStates(Qt::WindowNoState);
    const QSize wanted(900, 680);
    window->resize(wanted);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        window->setScreen(screen);
        // A work area shorter than the window would put the title bar, the
        // frameless window's only move and close control, off the screen.
        window->setGeometry(firstGeometry(wanted, window->minimumSize(), screen->availableGeometry()));
    }
    if (auto *quick = qobject_cast<QQuickWindow *>(window))
        quick->setColor(Qt::transparent);
    window->show();
    window->requestActivate();
}

QRect StartUp::firstGeometry(QSize wanted, QSize minimum, const QRect &area)
{
    const QSize size = wanted.boundedTo(area.size()).expandedTo(minimum);
    const int x = area.x() + qMax(0, (area.width() - size.width()) / 2);
    const int y = area.y() + qMax(0, (area.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

bool StartUp::showFailure(std::exception_ptr error)
{
    if (QGuiApplication::primaryScreen() == nullptr)
        return false;
    Localization &localization = Localization::instance();
    if (localization.isLoaded()) {
        openFailureWindow(error);
        return true;
    }
    // The start ended before the interface's language was read: the saved locale, read off the UI
    // thread like every file of the start; the window waits for it.
    PreferencesStore::open(PreferencesStore::defaultPath())
        .then(qApp, [](std::shared_ptr<PreferencesStore> prefs) { return SharedPreferencesHelper(std::move(prefs)).locale(); })
        .onFailed([] { return std::optional<QString>(); })
        .then(qApp,
              [&localization](const std::optional<QString> &locale) {
                  return localization.init(assetPath(QStringLiteral("translations")), locale, {});
              })
        .unwrap()
        .then(qApp, [error](QFuture<void> loaded) {
            try {
                loaded.waitForFinished();
            } catch (...) {
                Log::e(QStringLiteral("The failed start is told in English: ") + errorText(std::current_exception()));
            }
            openFailureWindow(error);
        });
    return true;
}

namespace {
void openFailureWindow(std::exception_ptr error)
{
    Localization &localization = Localization::instance();
    const bool translated = localization.isLoaded();
    const std::optional<QString> folder = unmadeFolder(error);
    QString title = QStringLiteral("Start failed");
    QString heading = QStringLiteral("V E S K Player could not start");
    QString body = errorText(error);
    if (translated) {
        title = Strings::start_failed_title();
        heading = Strings::start_failed_heading();
    }
    if (folder)
        body = translated ? Strings::start_failed_folder().arg(leftToRight(*folder))
                          : QStringLiteral("The folder for the application's data could not be made. Check that you "
                                           "can write to this place:\n")
                                + leftToRight(*folder);
    auto *engine = new QQmlEngine(qApp);
    auto *component = new QQmlComponent(engine, engine);
    component->setData(R"QML(
import QtQuick
import QtQuick.Window
Window {
    property string heading
    property string body
    property bool rtl
    width: 640; height: Math.max(240, column.implicitHeight + 48)
    color: "#1A1C18"
    Column {
        id: column
        objectName: "failureColumn"
        LayoutMirroring.enabled: rtl
        LayoutMirroring.childrenInherit: true
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 16
        Text {
            objectName: "failureHeading"
            width: parent.width
            text: heading
            horizontalAlignment: Text.AlignLeft
            color: "#FFB4AB"; font.pixelSize: 22; font.bold: true; wrapMode: Text.Wrap
        }
        Text {
            objectName: "failureBody"
            width: parent.width
            text: body
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "#E3E3DC"; font.pixelSize: 16; wrapMode: Text.Wrap
        }
    }
}
)QML", QUrl());
    QObject *object = component->createWithInitialProperties(
        {{QStringLiteral("heading"), heading}, {QStringLiteral("body"), body},
         {QStringLiteral("rtl"), translated && localization.isRtl()}, {QStringLiteral("title"), title}});
    auto *window = qobject_cast<QWindow *>(object);
    if (!window) {
        Log::e(QStringLiteral("The failed start's window could not be made: ") + component->errorString());
        QCoreApplication::exit(1);
        return;
    }
    // Centred on the screen under the pointer, as the main window would have been.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        window->setScreen(screen);
        window->setGeometry(StartUp::firstGeometry(window->size(), window->minimumSize(), screen->availableGeometry()));
    }
    window->show();
    Log::i(QStringLiteral("The failed start is told in its own window"));
}
} // namespace
