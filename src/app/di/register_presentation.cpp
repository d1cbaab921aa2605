// Registrations of the view models: every view model is a factory, so each
// screen gets a fresh one. Add yours in the container's order.
#include "app/di/configure_dependencies.h"
#include "core/authorize/permission_provider.h"
#include "presentation/widget/_base/dashboard_menu.h"
#include "data/repository/api_repositories.h"
#include "data/repository/dictionary_repository.h"
#include "data/repository/leitner_repository.h"
#include "data/repository/makhzan_repository.h"
#include "data/shared_preference/shared_preferences_helper.h"
#include "presentation/base/home_view_model.h"
#include "core/config/app_config.h"
#include "data/service/translate/translator_impl.h"
#include "data/service/translate/translator_mock.h"
#include "core/util/json_file_helper.h"
#include "presentation/page/startup/startup_view_model.h"
#include "presentation/page/cinema/cinema_view_model.h"
#include "presentation/page/cinema/content_view_model.h"
#include "core/util/analytics/analytic_service.h"
#include "data/repository/auth_repository.h"
#include "presentation/page/auth/auth_view_model.h"
#include "presentation/page/presenter/presenter_view_model.h"
#include "presentation/page/account/account_view_model.h"
#include "core/navigation/app_router.h"
#include "widget/video_play/lookup/player_english_subtitle_view_model.h"

#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "presentation/page/video_play/video_play_view_model.h"
#include "presentation/page/player/player_view_model.h"
#include "presentation/page/setting/setting_view_model.h"
#include "presentation/page/about_us/about_us_view_model.h"
#include "data/service/crypto/rsa_encrypter.h"
#include "presentation/widget/dictionary/text_to_speech_engine.h"
#include "presentation/widget/dictionary/translatable_view_model.h"
#include "presentation/widget/dictionary/tts_text_view_model.h"
#include "presentation/page/dictionary/dictionary_view_model.h"
#include "presentation/page/leitner/leitner_view_model.h"

// Appends its steps to the caller's list in a fixed order. The step bodies mostly register
// recipes: a view model's dependencies are looked up inside its factory lambda, so they must be
// registered by the time the view model is made, not by the time its step is added. A look-up
// behind isRegistered marks a dependency the view model can be built without; a bare get marks one
// that is required.
void registerPresentation(std::vector<RegistrationStep> &steps)
{
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<HomeViewModel>([](ServiceLocator &) { return std::make_shared<HomeViewModel>(HomeData{}); });
        c.registerFactory<SupportViewModel>([](ServiceLocator &) { return std::make_shared<SupportViewModel>(SupportData{}); });
        c.registerFactory<DashboardViewModel>([](ServiceLocator &) { return std::make_shared<DashboardViewModel>(DashboardData{}); });
    }));

    // The English line's look-up and its translation client.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // Translator is registered twice, and the environment lists tell the two apart: prod and
        // dev get TranslatorImpl, test gets TranslatorMock. Keep the lists disjoint and together
        // covering each environment in use, because the subtitle view model below asks for a
        // Translator without checking.
        c.registerLazySingleton<Translator>(
            [](ServiceLocator &l) {
                // The host and token key are read when the translator is built and passed to its
                // constructor, so AppConfig has to be registered before the first request for a
                // Translator.
                const auto config = l.get<AppConfig>();
                return std::make_shared<TranslatorImpl>(config->translateHost(), config->translateTokenKey());
            },
            {QStringLiteral("prod"), QStringLiteral("dev")});
        // The canned environment asks no translation service.
        c.registerLazySingleton<Translator>(
            [](ServiceLocator &) { return std::make_shared<TranslatorMock>(std::make_shared<JsonFileHelper>()); },
            {QStringLiteral("test")});
        c.registerFactory<PlayerEnglishSubtitleViewModel>([](ServiceLocator &l) {
            // Gives the registered object, or an empty pointer where there is none. T occurs in no
            // parameter and cannot be deduced, which is why the calls below name it through
            // operator().
            auto optional = [&l]<class T>() { return l.isRegistered<T>() ? l.get<T>() : std::shared_ptr<T>(); };
            return std::make_shared<PlayerEnglishSubtitleViewModel>(
                l.get<Translator>(), optional.template operator()<DictionaryRepository>(),
                optional.template operator()<LeitnerRepository>());
        });
    }));

    // Start-up screen.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<StartupViewModel>([](ServiceLocator &l) {
            // The movie-source refresh is skipped where no movie-source repository is wired.
            auto makhzan = l.isRegistered<MakhzanRepository>() ? l.get<MakhzanRepository>() : nullptr;
            // Of the five arguments just makhzan may be null; the other repositories and the
            // preferences helper are fetched unchecked and must be registered.
            return std::make_shared<StartupViewModel>(l.get<DictionaryRepository>(), l.get<AppRepository>(),
                                                      l.get<SharedPreferencesHelper>(), makhzan,
                                                      l.get<LeitnerRepository>());
        });
    }));

    // The local-file player and the speakable texts: the shared speech engine
    // with the voice stored in the secure store.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // The view model is new for each request, but the speech engine comes from
        // TextToSpeechEngine::shared(), the same source the speakable texts, the settings and the
        // catalogue player use. A change made to the engine here can therefore reach those screens
        // too.
        c.registerFactory<VideoPlayViewModel>([](ServiceLocator &l) {
            return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, TextToSpeechEngine::shared(),
                                                        l.get<SecureStorageHelper>());
        });
        // This runs as part of the step itself and sets one reader for the whole TtsTextViewModel
        // class. The reader receives no locator, so it goes through ServiceLocator::instance() and
        // looks the storage helper up again on each call.
        TtsTextViewModel::setStoredVoiceReader([] {
            auto storage = ServiceLocator::instance().get<SecureStorageHelper>();
            // The continuation captures storage without using it, to keep the helper alive until
            // the read has finished; the reader's own local pointer is gone as soon as it returns.
            return ttsVoice(*storage).then([storage](const std::optional<TextToSpeechVoiceModel> &voice) {
                // Without a stored voice the result is an empty map, so the receiver gets a map in
                // both cases and has to treat the empty one as no choice made.
                return voice ? voice->toMap() : QVariantMap();
            });
        });
    }));

    // Each speakable text and each translatable view gets a fresh view model.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<TtsTextViewModel>(
            [](ServiceLocator &) { return std::make_shared<TtsTextViewModel>(TextToSpeechEngine::shared()); });
        // The constructor takes nothing, so what these look-ups return is dropped. Both are
        // guarded, which lets the view model be made in a container that has neither a Translator
        // nor a storage helper.
        c.registerFactory<TranslatableViewModel>([](ServiceLocator &l) {
            // Resolved as the view model is made, and not kept.
            if (l.isRegistered<Translator>())
                l.get<Translator>();
            if (l.isRegistered<SecureStorageHelper>())
                l.get<SecureStorageHelper>();
            TextToSpeechEngine::shared();
            return std::make_shared<TranslatableViewModel>();
        });
    }));

    // The catalogue pages: a fresh view model for each, seeded with the record the page is handed.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<CinemaViewModel>([](ServiceLocator &l) {
            // Analytics may be null here, while both repositories and AppConfig are required.
            auto analytics = l.isRegistered<AnalyticService>() ? l.get<AnalyticService>() : nullptr;
            return std::make_shared<CinemaViewModel>(l.get<CinemaRepository>(), l.get<MakhzanRepository>(), analytics,
                                                     l.get<AppConfig>()->imageHost());
        });
        // A factory is given the locator and nothing else, so the page's record cannot pass
        // through this constructor call and has to reach the view model after it is made.
        c.registerFactory<ContentViewModel>([](ServiceLocator &) { return std::make_shared<ContentViewModel>(); });
    }));

    // Settings: languages, voice and the movie-source server.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // Five types must be registered before the settings screen can open: the four fetched in
        // the body, two of which are not passed on, and AppConfig, which is asked for the default
        // server address in the constructor call.
        c.registerFactory<SettingViewModel>([](ServiceLocator &l) {
            auto storage = l.get<SecureStorageHelper>();
            auto makhzan = l.get<MakhzanRepository>();
            // Requested as the container's table lists them, though the screen keeps neither.
            l.get<AppRepository>();
            l.get<LazyRsaEncrypter>();
            return std::make_shared<SettingViewModel>(storage, TextToSpeechEngine::shared(), makhzan,
                                                      l.get<AppConfig>()->defaultMakhzanAddress());
        });
    }));

    // About: the package information and the maker's contact points.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<AboutUsViewModel>([](ServiceLocator &l) {
            const auto config = l.get<AppConfig>();
            // The braces fill ContactSettings by position, so this order must follow the order
            // that type expects; a new contact point has to be added at the matching place in
            // both.
            const ContactSettings contacts{config->supportPageAddress(), config->websiteAddress(),
                                           config->supportEmail(),       config->telegramChannel(),
                                           config->telegramGroup(),      config->instagramHandle()};
            // The view model gets a function instead of the information itself, so the look-up
            // happens when the function is called. It captures nothing and can outlive this
            // factory call. If PackageInfo is not registered, the future holds a default-made one,
            // so the caller sees blank details and no error.
            auto read = [] {
                auto &locator = ServiceLocator::instance();
                const auto info = locator.isRegistered<PackageInfo>() ? locator.get<PackageInfo>() : nullptr;
                return QtFuture::makeReadyFuture(info ? *info : PackageInfo{});
            };
            return std::make_shared<AboutUsViewModel>(AboutUsData{}, contacts, read);
        });
    }));

    // The dashboard's account entry asks the permission provider.
    steps.push_back(syncStep([](ServiceLocator &, RegisterModule &) {
        // The provider is looked up each time the menu asks, so it may be registered after this
        // step has run. With no provider the answer is a ready false, the same as for a user who
        // is not authorized. Both returns must have the same future type, as the lambda's return
        // type is deduced from them.
        DashboardMenu::setAuthorizer([] {
            auto &c = ServiceLocator::instance();
            if (!c.isRegistered<PermissionProvider>())
                return QtFuture::makeReadyFuture(false);
            return c.get<PermissionProvider>()->isAuthorized();
        });
    }));

    // The catalogue player and the film-selection view model.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<PlayerViewModel>([](ServiceLocator &l) {
            // Unlike the cinema page, the player accepts a missing CinemaRepository and is then
            // built with a null one.
            auto cinema = l.isRegistered<CinemaRepository>() ? l.get<CinemaRepository>() : nullptr;
            return std::make_shared<PlayerViewModel>(PlayerData{}, cinema, TextToSpeechEngine::shared());
        });
        c.registerFactory<SelectVideoViewModel>(
            [](ServiceLocator &) { return std::make_shared<SelectVideoViewModel>(SelectVideoData{}); });
    }));

    // Word study: the dictionary screen, the Leitner screen and its review page.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        // Both word-study view models take the same two repositories, but in opposite order:
        // dictionary first here, Leitner first below.
        c.registerFactory<DictionaryViewModel>([](ServiceLocator &l) {
            return std::make_shared<DictionaryViewModel>(l.get<DictionaryRepository>(), l.get<LeitnerRepository>());
        });
        c.registerFactory<LeitnerViewModel>([](ServiceLocator &l) {
            return std::make_shared<LeitnerViewModel>(l.get<LeitnerRepository>(), l.get<DictionaryRepository>());
        });
    }));

    // The account pages, the account screen and the presenter panel.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<AuthViewModel>([](ServiceLocator &l) {
            return std::make_shared<AuthViewModel>(l.get<AuthRepository>(), l.get<AppRouter>());
        });
        c.registerFactory<PresenterViewModel>([](ServiceLocator &l) {
            return std::make_shared<PresenterViewModel>(l.get<DiscountRepository>());
        });
        c.registerFactory<AccountViewModel>([](ServiceLocator &l) {
            // The account view model receives a function, not the provider. The function holds its
            // own shared reference, so the provider lives at least as long as the function does,
            // and each call asks for the account information anew.
            auto provider = l.get<PermissionProvider>();
            return std::make_shared<AccountViewModel>([provider] { return provider->getAccountInfo(); },
                                                      l.get<AuthRepository>(), l.get<AppRouter>());
        });
    }));
}
