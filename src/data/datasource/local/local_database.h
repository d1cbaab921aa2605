#pragma once

#include "core/models/dictionary_entry.h"
#include "core/models/leitner_word.h"
#include "core/models/makhzan_base_info.h"
#include "core/models/saved_word_category.h"
#include "data/datasource/local/local_db_settings.h"
#include "store/kesto.h"

// Places the box store and opens the application's four encrypted boxes.
class LocalDatabase
{
public:
    // The platform's application-support directory (made when missing).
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
};
