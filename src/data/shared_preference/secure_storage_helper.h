#pragma once

#include "data/shared_preference/secure_credential_store.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// Typed access to the secure store: tokens, the user identifier, the voice and
// the two languages. Keeps a write-through copy in memory so repeated reads do
// not cross D-Bus. A value whose write fails lives in memory (never in a plain
// file) and is written again with the next write; keys never held in memory
// are still read from the store, so one failed call loses nothing that is
// stored. A read the store cannot answer fails with SecureStoreUnavailable
// (it is not an absent value) and the next read asks the store again.
// storeUnavailable is emitted once so the user can be told. A store that has
// not answered within the bound counts as unreachable for the rest of the run.
class SecureStorageHelper : public QObject
{
    Q_OBJECT
public:
    static inline const QString kJwt = QStringLiteral("jwt");
    static inline const QString kRefreshToken = QStringLiteral("refresh_token");
    static inline const QString kUserId = QStringLiteral("id");
    static inline const QString kTtsVoice = QStringLiteral("text_to_speech_voice");
    static inline const QString kNativeLanguage = QStringLiteral("native_language");
    static inline const QString kLearnLanguage = QStringLiteral("learn_language");

    // How long a call may go unanswered before it counts as failed.
    static constexpr std::chrono::milliseconds kAnswerBound{5000};

    explicit SecureStorageHelper(std::shared_ptr<SecureCredentialStore> store, QObject *parent = nullptr,
                                 std::chrono::milliseconds answerBound = kAnswerBound);

    QFuture<std::optional<QString>> jwtToken() { return read(kJwt); }
    QFuture<void> setJwtToken(const std::optional<QString> &token) { return write(kJwt, token); }
    QFuture<std::optional<QString>> refreshToken() { return read(kRefreshToken); }
    QFuture<void> setRefreshToken(const std::optional<QString> &token) { return write(kRefreshToken, token); }
    QFuture<std::optional<QString>> userId() { return read(kUserId); }
    QFuture<void> setUserId(const std::optional<QString> &id) { return write(kUserId, id); }

    // The stored texts behind the voice and the languages; their record
    // readers decode them.
    QFuture<std::optional<QString>> ttsVoiceText() { return read(kTtsVoice); }
    QFuture<void> setTtsVoiceText(const QString &json) { return write(kTtsVoice, json); }
    QFuture<std::optional<QString>> nativeLanguageCode() { return read(kNativeLanguage); }
    QFuture<void> setNativeLanguage(const QString &code) { return write(kNativeLanguage, code); }
    QFuture<std::optional<QString>> learnLanguageCode() { return read(kLearnLanguage); }
    QFuture<void> setLearnLanguage(const QString &code) { return write(kLearnLanguage, code); }

    // Deletes "jwt" and then "refresh_token"; keeps "id".
    QFuture<void> clearAuthToken();

    // Any key; writing none deletes it.
    QFuture<std::optional<QString>> read(const QString &key);
    QFuture<void> write(const QString &key, const std::optional<QString> &value);

    // True while some value is held only in memory, its write having failed.
    bool isMemoryOnly() const { return !_unsaved.isEmpty(); }

signals:
    // Emitted once, the first time the store cannot be reached.
    void storeUnavailable(const QString &reason);

private:
    void _fallBack(const QString &reason);
    QFuture<void> _save(const QString &key);
    template <class T, class F>
    QFuture<T> _bounded(F ask);

    std::shared_ptr<SecureCredentialStore> _store;
    QHash<QString, std::optional<QString>> _cache;
    QHash<QString, quint64> _generation;
    QSet<QString> _unsaved;
    std::chrono::milliseconds _answerBound;
    bool _told = false;
    bool _silent = false; // a call went unanswered past the bound
};
