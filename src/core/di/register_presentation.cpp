// Registrations of the view models: every view model is a factory, so each
// screen gets a fresh one. Add yours in the container's order.
#include "core/di/configure_dependencies.h"
#include "presentation/base/home_view_model.h"

#include "data/shared_preference/secure_storage_helper.h"
#include "data/shared_preference/settings_record_readers.h"
#include "presentation/page/video_play/video_play_view_model.h"
#include "presentation/widget/dictionary/text_to_speech_engine.h"
#include "presentation/widget/dictionary/tts_text_view_model.h"

void registerPresentation(std::vector<RegistrationStep> &steps)
{
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<HomeViewModel>([](ServiceLocator &) { return std::make_shared<HomeViewModel>(HomeData{}); });
        c.registerFactory<SupportViewModel>([](ServiceLocator &) { return std::make_shared<SupportViewModel>(SupportData{}); });
        c.registerFactory<DashboardViewModel>([](ServiceLocator &) { return std::make_shared<DashboardViewModel>(DashboardData{}); });
    }));

    // The local-file player and the speakable texts: the shared speech engine
    // with the voice stored in the secure store.
    steps.push_back(syncStep([](ServiceLocator &c, RegisterModule &) {
        c.registerFactory<VideoPlayViewModel>([](ServiceLocator &l) {
            return std::make_shared<VideoPlayViewModel>(VideoPlayData{}, TextToSpeechEngine::shared(),
                                                        l.get<SecureStorageHelper>());
        });
        TtsTextViewModel::setStoredVoiceReader([] {
            auto storage = ServiceLocator::instance().get<SecureStorageHelper>();
            return ttsVoice(*storage).then([storage](const std::optional<TextToSpeechVoiceModel> &voice) {
                return voice ? voice->toMap() : QVariantMap();
            });
        });
    }));
}
