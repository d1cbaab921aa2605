/*
 * Holds what the settings screen shows as one value that QML can read. The languages, voice and
 * server record are stored whole, and the getters flatten them into plain strings and flags, with
 * an empty string where an optional is unset. Equality compares the stored members and the base
 * flags, so a new member has to be added there as well to count as a difference.
 */
#pragma once

#include "core/models/language.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/text_to_speech_voice_model.h"
#include "presentation/base/state_data.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

// The settings screen's record. `isEmpty` is always false; the loading flag is
// never set on this screen.
struct SettingData : StateData
{
    Q_GADGET
    QML_VALUE_TYPE(settingData)
    Q_PROPERTY(QString learningLanguageCode READ learningLanguageCode)
    Q_PROPERTY(QString learningLanguageName READ learningLanguageName)
    Q_PROPERTY(QString nativeLanguageCode READ nativeLanguageCode)
    Q_PROPERTY(QString nativeLanguageName READ nativeLanguageName)
    Q_PROPERTY(bool hasTtsVoice READ hasTtsVoice)
    Q_PROPERTY(QString ttsVoiceName READ ttsVoiceName)
    Q_PROPERTY(bool checkingMakhzan MEMBER checkingMakhzan)
    // The saved movie-source server's address ("" when none): the blue line.
    Q_PROPERTY(QString makhzanServerAddress READ makhzanServerAddress)
public:
    // These defaults are what a freshly made record shows until stored choices replace them.
    Language learningLanguage = Languages::english();
    Language nativeLanguage = Languages::persian();
    std::optional<TextToSpeechVoiceModel> ttsVoice;
    bool checkingMakhzan = false;
    std::optional<MakhzanBaseInfo> makhzanBaseInfo;

    QString learningLanguageCode() const { return learningLanguage.code; }
    QString learningLanguageName() const { return learningLanguage.name; }
    QString nativeLanguageCode() const { return nativeLanguage.code; }
    QString nativeLanguageName() const { return nativeLanguage.name; }
    bool hasTtsVoice() const { return ttsVoice.has_value(); }
    QString ttsVoiceName() const { return ttsVoice ? ttsVoice->name : QString(); }
    QString makhzanServerAddress() const
    {
        // A missing record and a record without an address both read as an empty string.
        return makhzanBaseInfo && makhzanBaseInfo->serverAddress ? *makhzanBaseInfo->serverAddress : QString();
    }

    bool operator==(const SettingData &o) const
    {
        return learningLanguage == o.learningLanguage && nativeLanguage == o.nativeLanguage && ttsVoice == o.ttsVoice
            && checkingMakhzan == o.checkingMakhzan && sameInfo(o) && sameFlags(o);
    }

private:
    // Compares the records by their toString() text, so a difference that text does not show
    // counts as no change.
    bool sameInfo(const SettingData &o) const
    {
        if (makhzanBaseInfo.has_value() != o.makhzanBaseInfo.has_value())
            return false;
        // Past the check above both sides are set or both are empty, so testing this one is enough
        // before dereferencing both.
        return !makhzanBaseInfo || makhzanBaseInfo->toString() == o.makhzanBaseInfo->toString();
    }
};
