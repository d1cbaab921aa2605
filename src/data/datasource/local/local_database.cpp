#include "data/datasource/local/local_database.h"

#include "core/models/adapters/record_adapters.h"
#include "core/util/log.h"

#include <QDir>
#include <QStandardPaths>

QString LocalDatabase::applicationSupportDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        throw std::runtime_error("no application-support directory");
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot make the application-support directory");
    return dir;
}

QFuture<std::shared_ptr<BoxCollection>> LocalDatabase::getDatabase(const QString &directory, KestoImpl &kesto)
{
    QString path;
    try {
        path = directory.isEmpty() ? applicationSupportDirectory() : directory;
    } catch (...) {
        QPromise<std::shared_ptr<BoxCollection>> failed;
        failed.start();
        failed.setException(std::current_exception());
        failed.finish();
        return failed.future();
    }
    Log::i(QStringLiteral("getApplicationSupportDirectory : ") + path);
    KestoImpl *store = &kesto;
    return KestoX::initForApp(path, kesto).then([path, store] {
        registerRecordAdapters(*store);
        return BoxCollection::open(QStringLiteral("LiteDb"),
                                   {QStringLiteral("entries"), QStringLiteral("makhzanBaseInfo"),
                                    QStringLiteral("leitnerWord"), QStringLiteral("savedWordCategory")},
                                   path, *store);
    }).unwrap();
}

std::shared_ptr<KestoCipher> LocalDatabase::cipher(const LocalDbSettings &settings)
{
    return std::make_shared<KestoAesCipher>(getKestoDbKey(settings));
}

QFuture<std::shared_ptr<Box<DictionaryEntry>>> LocalDatabase::getLiteDatabaseEntries(const LocalDbSettings &settings,
                                                                                      KestoImpl &kesto)
{
    return kesto.openBox<DictionaryEntry>(QStringLiteral("entries"), cipher(settings));
}

QFuture<std::shared_ptr<Box<MakhzanBaseInfo>>> LocalDatabase::getLiteDatabasemakhzanBaseInfo(
    const LocalDbSettings &settings, KestoImpl &kesto)
{
    return kesto.openBox<MakhzanBaseInfo>(QStringLiteral("makhzanBaseInfo"), cipher(settings));
}

QFuture<std::shared_ptr<Box<LeitnerWord>>> LocalDatabase::getLiteDatabaseLeitnerWord(const LocalDbSettings &settings,
                                                                                     KestoImpl &kesto)
{
    return kesto.openBox<LeitnerWord>(QStringLiteral("leitnerWord"), cipher(settings));
}

QFuture<std::shared_ptr<Box<SavedWordCategory>>> LocalDatabase::getLiteDatabaseSavedWordCategory(
    const LocalDbSettings &settings, KestoImpl &kesto)
{
    return kesto.openBox<SavedWordCategory>(QStringLiteral("savedWordCategory"), cipher(settings));
}
