/*
 * Prepares the application's data behind the start-up screen: the remote configuration, the movie
 * source and the dictionary with its default saved-word category. The screen calls the steps one
 * after another, and each returns a future to chain on. Failures are caught and logged inside the
 * step and become an ordinary result: the stored configuration, a plain completion or false. For
 * the dictionary, the counts of entries held and expected decide between using the box and
 * importing it. The loading flag and the import's percentage reach the screen through
 * _updateState().
 */
#include "presentation/page/startup/startup_view_model.h"

#include "core/util/dialog_helper.h"
#include "core/util/error_text.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"
#include "data/repository/api_repositories.h"
#include "data/repository/dictionary_repository.h"
#include "data/repository/leitner_repository.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/http/future_support.h"
#include "data/shared_preference/settings_record_readers.h"
#include "data/shared_preference/shared_preferences_helper.h"
#include "presentation/resource/strings.h"

#include <QDebug>
#include <QFutureWatcher>

namespace {

template <class T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

} // namespace

StartupViewModel::StartupViewModel(std::shared_ptr<DictionaryRepository> dictionaryRepository,
                                   std::shared_ptr<AppRepository> appRepository,
                                   std::shared_ptr<SharedPreferencesHelper> sharedPreferencesHelper,
                                   std::shared_ptr<MakhzanRepository> makhzanRepository,
                                   std::shared_ptr<LeitnerRepository> leitnerRepository, Clock now)
    : ViewModel(StartupData{}), _dictionaryRepository(std::move(dictionaryRepository)),
      _appRepository(std::move(appRepository)), _sharedPreferencesHelper(std::move(sharedPreferencesHelper)),
      _makhzanRepository(std::move(makhzanRepository)), _leitnerRepository(std::move(leitnerRepository)),
      _now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// Copies the current record, changes the fields that were given and publishes the copy. An empty
// optional leaves its field alone: (nullopt, 0) starts the percentage without touching the loading
// flag, and (false, -1) ends both.
void StartupViewModel::_updateState(std::optional<bool> isLoading, std::optional<int> importProgress)
{
    StartupData next = value();
    if (isLoading)
        next.isLoading = *isLoading;
    if (importProgress)
        next.importProgress = *importProgress;
    setStateData(next);
}

QFuture<void> StartupViewModel::init() { return QtFuture::makeReadyFuture(); }

// Due when more than the interval has passed, or when the last check lies in the future, as after
// the clock was set back. With a last check at 10:00 and now 09:00 the second test holds; without
// it no fetch would come until the clock had passed 10:00 by the interval. At exactly the
// interval's end it is not yet due.
bool StartupViewModel::isRemoteConfigDue(const QDateTime &lastCheck, const QDateTime &now)
{
    return lastCheck.addSecs(kRemoteConfigInterval) < now || lastCheck > now;
}

QFuture<RemoteConfigModel> StartupViewModel::getRemoteConfig()
{
    _updateState(true);
    RemoteConfigModel stored = remoteConfg(*_sharedPreferencesHelper);
    const QDateTime now = _now();
    const QDateTime lastCheck = _sharedPreferencesHelper->lastRemoteConfigCheckDateTime();
    if (!isRemoteConfigDue(lastCheck, now)) {
        qDebug().noquote() << "remote update check recently";
        _updateState(false);
        return ready(std::move(stored));
    }
    qDebug().noquote() << "remote updationg fate now : " + now.toString(Qt::ISODateWithMs) + " , last check : "
                              + lastCheck.toString(Qt::ISODateWithMs);

    QFuture<Result<RemoteConfigModel>> fetch;
    // The call may throw before there is a future to carry the error, so this case needs its own
    // catch with the same fallback.
    try {
        fetch = _appRepository->getRemoteConfig();
    } catch (...) {
        Log::e(QStringLiteral("getRemoteConfig: ") + errorText(std::current_exception()));
        _updateState(false);
        return ready(std::move(stored));
    }
    return fetch
        .then(this,
              [this, stored, now](QFuture<Result<RemoteConfigModel>> answer) -> QFuture<RemoteConfigModel> {
                  std::optional<RemoteConfigModel> fresh;
                  try {
                      const Result<RemoteConfigModel> result = answer.result();
                      // A success without a value counts as a failure, and the stored
                      // configuration is returned.
                      if (result.isSuccess && result.value)
                          fresh = *result.value;
                  } catch (...) {
                      Log::e(QStringLiteral("getRemoteConfig: ") + errorText(std::current_exception()));
                  }
                  // A failed fetch leaves the check time alone, so the next start tries again.
                  if (!fresh)
                      return ready(stored);
                  auto prefs = _sharedPreferencesHelper;
                  // The configuration is written before the check time. If the first write throws,
                  // the second is skipped and the old time stays, so the next start fetches again.
                  // The copied shared pointer keeps the preferences alive until the second write
                  // has been started.
                  return setRemoteConfog(*prefs, *fresh)
                      .then(this, [prefs, now] { return prefs->setLastRemteConfigCheckDateTime(now); })
                      .unwrap()
                      .then(this, [config = *fresh](QFuture<void> written) {
                          try {
                              written.waitForFinished();
                          } catch (...) {
                              Log::e(QStringLiteral("storing the remote configuration: ")
                                     + errorText(std::current_exception()));
                          }
                          return config;
                      });
              })
        .unwrap()
        .then(this, [this](RemoteConfigModel config) {
            _updateState(false);
            return config;
        });
}

// Completes normally in every case, since the screen's chain would skip the dictionary step on an
// exception. A missing repository, a call that throws and a future that fails are logged.
QFuture<void> StartupViewModel::updateMakhzan()
{
    if (!_makhzanRepository) {
        Log::e(QStringLiteral("updateMakhzan: no movie-source repository"));
        return QtFuture::makeReadyFuture();
    }
    try {
        return _makhzanRepository->updateMakhzan().then(this, [](QFuture<Result<MakhzanBaseInfo>> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                Log::e(QStringLiteral("updateMakhzan: ") + errorText(std::current_exception()));
            }
        });
    } catch (...) {
        Log::e(QStringLiteral("updateMakhzan: ") + errorText(std::current_exception()));
        return QtFuture::makeReadyFuture();
    }
}

QFuture<bool> StartupViewModel::initDataBase()
{
    _updateState(true);
    // The box of entries may still be opening: the window does not wait for it, this step does.
    QFuture<void> opened;
    try {
        opened = _dictionaryRepository->liteDbOpened();
    } catch (...) {
        // A throw becomes a failed future, so one handler below covers both ways of failing.
        opened = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    return opened
        .then(this,
              [this](QFuture<void> done) -> QFuture<bool> {
                  try {
                      done.waitForFinished();
                  } catch (...) {
                      Log::e(QStringLiteral("opening the dictionary: ") + errorText(std::current_exception()));
                      DialogHelper::showError(Strings::dialog_database_error_message());
                      return ready(false);
                  }
                  // A set flag over an empty box (its file removed or set aside) imports again.
                  const qsizetype held = _dictionaryRepository->liteDbEntryCount();
                  // From here the box is judged in order: no flag or no entries means a full
                  // import; a stored count is compared with what is held; without a stored count
                  // the asset is counted.
                  if (!_sharedPreferencesHelper->isInitializedLiteDatabase() || held == 0)
                      return _importDictionary();
                  // So does a box that lost part of its file: it holds fewer entries than the
                  // import left there.
                  if (const auto expected = _sharedPreferencesHelper->liteDatabaseEntryCount())
                      return _importWhenShort(held, qsizetype(*expected));
                  // Imported by an earlier build, which kept no count: the asset tells it, once.
                  auto prefs = _sharedPreferencesHelper;
                  // The first lambda gets the count, the second the failure, and both return a
                  // future that unwrap() flattens. With 1000 entries in the asset and 1000 held,
                  // the count is stored and true returned. With 950 held nothing is stored here:
                  // _importWhenShort() imports again, and that import stores the count.
                  return vesk_future::thenOrElse<QFuture<bool>>(
                             vesk_future::guarded<qsizetype>([this] { return _dictionaryRepository->liteDbAssetEntryCount(); }),
                             this,
                             [this, prefs, held](qsizetype expected) {
                                 // Only a whole box is a count to go by later.
                                 if (held >= expected)
                                     prefs->setLiteDatabaseEntryCount(expected);
                                 return _importWhenShort(held, expected);
                             },
                             [](const std::exception_ptr &error) {
                                 // The dictionary that is there serves; the next start asks again.
                                 Log::e(QStringLiteral("counting the dictionary asset: ") + errorText(error));
                                 return ready(true);
                             })
                      .unwrap();
              })
        .unwrap()
        .then(this,
              [this](bool ok) {
                  // The category is added whatever the dictionary's outcome was, and a failure
                  // here is logged without changing ok.
                  QFuture<void> category;
                  try {
                      category = _leitnerRepository->addDefaultSavedWordCategory();
                  } catch (...) {
                      category = QtFuture::makeExceptionalFuture(std::current_exception());
                  }
                  return category.then(this, [ok](QFuture<void> added) {
                      try {
                          added.waitForFinished();
                      } catch (...) {
                          Log::e(QStringLiteral("addDefaultSavedWordCategory: ") + errorText(std::current_exception()));
                      }
                      return ok;
                  });
              })
        .unwrap()
        .then(this, [this](bool ok) {
            // Reached after success and failure alike: -1 takes the percentage out of use, which
            // also makes the import's watcher ignore late reports.
            _updateState(false, -1);
            return ok;
        });
}

// Holding more than expected counts as whole: 1200 against 1000 is ready at once, 999 against 1000
// imports again with the restoring notice.
QFuture<bool> StartupViewModel::_importWhenShort(qsizetype held, qsizetype expected)
{
    if (held >= expected)
        return ready(true);
    Log::e(QStringLiteral("The dictionary's box holds %1 of its %2 entries; importing it again").arg(held).arg(expected));
    return _importDictionary(true);
}

// Runs the import, shows its percentage and records the result. `restoring` does not change the
// import; it adds a notice after success that the dictionary was imported again.
QFuture<bool> StartupViewModel::_importDictionary(bool restoring)
{
    // Zero opens the range the watcher's test asks for; at -1 its reports would be dropped.
    _updateState(std::nullopt, 0);
    QFuture<Result<Empty>> import;
    try {
        import = _dictionaryRepository->initLiteDb();
    } catch (...) {
        Log::e(QStringLiteral("initLiteDb: ") + errorText(std::current_exception()));
        import = QtFuture::makeReadyFuture(Result<Empty>::caught());
    }
    // The import reports its progress from its worker thread; the watcher brings it here.
    auto *watcher = new QFutureWatcher<Result<Empty>>(this);
    // With 40 shown, a report of 35 is dropped, 55 is shown and 130 is cut to 100.
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [this](int percent) {
        // Late reports after the end, or out of order, never move the bar back.
        if (value().importProgress >= 0 && percent > value().importProgress)
            _updateState(std::nullopt, qMin(percent, 100));
    });
    // Set after the connection, so that no early report is lost.
    watcher->setFuture(import);
    auto prefs = _sharedPreferencesHelper;
    return import
        .then(this,
              [this, prefs, watcher, restoring](QFuture<Result<Empty>> done) -> QFuture<bool> {
                  watcher->deleteLater();
                  bool ok = false;
                  try {
                      // result() rethrows a failure of the worker; a Result without success leaves
                      // ok false as well, and both end in the same message.
                      ok = done.result().isSuccess;
                  } catch (...) {
                      Log::e(QStringLiteral("initLiteDb: ") + errorText(std::current_exception()));
                  }
                  if (!ok) {
                      DialogHelper::showError(Strings::dialog_database_error_message());
                      // Neither the count nor the flag is written on this path, so the next start
                      // judges the box afresh.
                      return ready(false);
                  }
                  _updateState(std::nullopt, 100);
                  if (restoring) {
                      SnackBarHelper::showInfoSnackbar(Strings::dictionary_restored_message());
                      Log::i(QStringLiteral("Told the learner the dictionary was imported again"));
                  }
                  // What a later start compares the box with; not awaited, the mark below is.
                  prefs->setLiteDatabaseEntryCount(_dictionaryRepository->liteDbEntryCount());
                  // The caller waits for this write to end, but the answer is true whether it
                  // succeeded or not.
                  return prefs->setIsInitializedLiteDatabase().then(this, [](QFuture<void> written) {
                      try {
                          written.waitForFinished();
                      } catch (...) {
                          // The dictionary is there; the next start finds it by its entries.
                          Log::e(QStringLiteral("setIsInitializedLiteDatabase: ") + errorText(std::current_exception()));
                      }
                      return true;
                  });
              })
        .unwrap();
}
