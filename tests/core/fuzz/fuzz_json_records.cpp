// libFuzzer target over the JSON reader and the record decoders fed from it.
// The first byte picks the decoder; the rest is the JSON text.
#include "core/models/account_response_models.h"
#include "core/models/dictionary_entry.h"
#include "core/models/download_link.h"
#include "core/models/get_recent_post_response_model.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/media_post.h"
#include "core/models/presenter.h"
#include "core/models/remote_config_model.h"
#include "core/models/result.h"
#include "core/models/text_to_speech_voice_model.h"
#include "core/models/vesk_link_model.h"
#include "core/models/vesk_subtitle.h"
#include "core/util/json/json_value.h"

#include <cstdint>
#include <functional>

namespace {
template <class T>
void decode(const JsonValue &json)
{
    (void)T::fromJson(json).toJson().toJsonText();
}

template <class T>
void decodeWithoutWriting(const JsonValue &json)
{
    (void)T::fromJson(json);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    static const std::function<void(const JsonValue &)> decoders[] = {
        decode<DictionaryEntry>,
        [](const JsonValue &json) {
            (void)Result<MakhzanBaseInfo>::fromJson(json, [](const JsonValue &v) { return MakhzanBaseInfo::fromJson(v); });
        },
        decode<MediaPost>,
        decode<VeskSubtitle>,
        decode<RemoteConfigModel>,
        decode<DownloadLink>,
        decodeWithoutWriting<GetRecentPostResponseModel>,
        decodeWithoutWriting<ResponseModelLogin>,
        decodeWithoutWriting<ResponseModelRefreshAuthToken>,
        decode<Presenter>,
        decode<TextToSpeechVoiceModel>,
        decodeWithoutWriting<VeskLinkModel>,
    };
    const auto &decoder = decoders[data[0] % std::size(decoders)];
    try {
        const JsonValue json = JsonValue::parse(text);
        (void)json.toJsonText();
        (void)json.toMapText();
        decoder(json);
    } catch (const std::exception &) {
        // Malformed text and records that do not fit are refused with an error.
    }
    return 0;
}
