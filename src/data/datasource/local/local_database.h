#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/leitner_word.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/saved_word_category.h"
#include "data/datasource/local/local_db_settings.h"
#include "store/box/future_util.h"
#include "store/kesto.h"

#include <QStringList>

#include <stdexcept>

// The application-support directory could not be made; the learner is told which it is.
class ApplicationSupportDirectoryError : public std::runtime_error
{
public:
    explicit ApplicationSupportDirectoryError(const QString &path)
        : std::runtime_error("cannot make the application-support directory " + path.toStdString()), _path(path)
    {
    }
    QString path() const { return _path; }

private:
    QString _path;
};

// Places the box store and opens the application's four encrypted boxes.
class LocalDatabase
{
public:
    // The platform's application-support directory (made when missing; an
    // ApplicationSupportDirectoryError when it cannot be).
    static QString applicationSupportDirectory();

    // Gives the store its home (`directory`, or the application-support directory when
    // empty), registers the application's record adapters (type ids 0, 1, 2, 3, 4, 7, 6, 5)
    // and opens the collection "LiteDb".
    static QFuture<std::shared_ptr<BoxCollection>> getDatabase(const QString &directory = {},
                                                               KestoImpl &kesto = Kesto);

    // The cipher of the four boxes, keyed by bytes 10 to 41 of the box password.
    static std::shared_ptr<KestoCipher> cipher(const LocalDbSettings &settings);

    static QFuture<std::shared_ptr<Box<DictionaryEntry>>> getLiteDatabaseEntries(const LocalDbSettings &settings,
                                                                                  KestoImpl &kesto = Kesto);
    static QFuture<std::shared_ptr<Box<MakhzanBaseInfo>>> getLiteDatabasemakhzanBaseInfo(
        const LocalDbSettings &settings, KestoImpl &kesto = Kesto);
    static QFuture<std::shared_ptr<Box<LeitnerWord>>> getLiteDatabaseLeitnerWord(const LocalDbSettings &settings,
                                                                                 KestoImpl &kesto = Kesto);
    static QFuture<std::shared_ptr<Box<SavedWordCategory>>> getLiteDatabaseSavedWordCategory(
        const LocalDbSettings &settings, KestoImpl &kesto = Kesto);

    // The four boxes above open through this: a box file whose first frame cannot be read
    // (damaged, or written under another key) is moved aside beside itself, with the time in its
    // name, and a fresh box is opened in its place. Any other failure is the caller's.
    template<class V>
    static QFuture<std::shared_ptr<Box<V>>> openMovingAsideUnreadable(const QString &name,
                                                                      std::shared_ptr<KestoCipher> cipher,
                                                                      KestoImpl &kesto,
                                                                      KestoDecoding decoding = KestoDecoding::WhenOpened);
    // Moves the box file of `name` in `directory` aside; returns the path it now has.
    static QString moveBoxFileAside(const QString &directory, const QString &name);
    // The paths of the box files moved aside since the program started, oldest first.
    static QStringList movedAsideBoxFiles();
};

template<class V>
QFuture<std::shared_ptr<Box<V>>> LocalDatabase::openMovingAsideUnreadable(const QString &name,
                                                                          std::shared_ptr<KestoCipher> cipher,
                                                                          KestoImpl &kesto, KestoDecoding decoding)
{
    KestoImpl *store = &kesto;
    return kesto.openBox<V>(name, cipher, decoding)
        .then(QtFuture::Launch::Sync,
              [store, name, cipher, decoding](QFuture<std::shared_ptr<Box<V>>> opened) -> QFuture<std::shared_ptr<Box<V>>> {
                  try {
                      return kestoReadyFuture(opened.result());
                  } catch (const KestoError &e) {
                      if (e.kind() != KestoError::Kind::Unreadable)
                          throw;
                  }
                  // The failed opening has let go of the lock; the file is ours to move.
                  moveBoxFileAside(store->homePath(), name);
                  return store->openBox<V>(name, cipher, decoding);
              })
        .unwrap();
}
