#pragma once

#include "core/models/remote_config_model.h"
#include "presentation/base/view_model.h"
#include "presentation/page/startup/startup_data.h"

#include <QDateTime>
#include <QFuture>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppRepository;
class DictionaryRepository;
class LeitnerRepository;
class MakhzanRepository;
class SharedPreferencesHelper;

// The start-up work: the remote configuration at most once a day, the
// movie-source refresh, the offline dictionary import on the first run and
// the default word category.
class StartupViewModel : public ViewModel<StartupData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    static constexpr qint64 kRemoteConfigInterval = 86400; // seconds
    using Clock = std::function<QDateTime()>;

    StartupViewModel(std::shared_ptr<DictionaryRepository> dictionaryRepository,
                     std::shared_ptr<AppRepository> appRepository,
                     std::shared_ptr<SharedPreferencesHelper> sharedPreferencesHelper,
                     std::shared_ptr<MakhzanRepository> makhzanRepository,
                     std::shared_ptr<LeitnerRepository> leitnerRepository, Clock now = {});

    QFuture<void> init();
    // The stored configuration, or a fresh one when the last check is due and
    // the fetch succeeds.
    QFuture<RemoteConfigModel> getRemoteConfig();
    QFuture<void> updateMakhzan();
    // true when the offline dictionary is in the box store.
    QFuture<bool> initDataBase();

    // Whether a fetch is due at `now` for a last check at `lastCheck`. A last
    // check in the future (the clock was set back, or the stored time is bad)
    // is due as well; otherwise it would hold off fetching until that time.
    static bool isRemoteConfigDue(const QDateTime &lastCheck, const QDateTime &now);

private:
    void _updateState(std::optional<bool> isLoading, std::optional<int> importProgress = std::nullopt);
    // `restoring`: the box held fewer entries than an import leaves, and the learner is told.
    QFuture<bool> _importDictionary(bool restoring = false);
    QFuture<bool> _importWhenShort(qsizetype held, qsizetype expected);

    std::shared_ptr<DictionaryRepository> _dictionaryRepository;
    std::shared_ptr<AppRepository> _appRepository;
    std::shared_ptr<SharedPreferencesHelper> _sharedPreferencesHelper;
    std::shared_ptr<MakhzanRepository> _makhzanRepository;
    std::shared_ptr<LeitnerRepository> _leitnerRepository;
    Clock _now;
};
