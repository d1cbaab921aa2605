/*
 * Finds a home directory for the box store, opens the collection and the four typed boxes, and
 * sets aside box files that cannot be read. getDatabase has to come first: it gives the store the
 * home that moving a file aside later reads back, and it registers the record adapters. Each typed
 * opener derives a cipher from the settings and goes through openMovingAsideUnreadable, which
 * calls moveBoxFileAside when the first opening fails as unreadable. The new paths gather in one
 * process-wide list under a mutex.
 */
#include "data/datasource/local/local_database.h"

#include "core/models/adapters/record_adapters.h"
#include "core/util/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

namespace {
// Guards the list below, since the continuation that moves a file may run on another thread than
// the one asking for the list.
std::mutex movedMutex;
QStringList moved;
} // namespace

QString LocalDatabase::applicationSupportDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Qt gives an empty string when it can determine no location, so there is no path to create or
    // to name in the error.
    if (dir.isEmpty())
        throw std::runtime_error("no application-support directory");
    // mkpath also succeeds when the directory already exists, so later starts pass here too.
    if (!QDir().mkpath(dir))
        throw ApplicationSupportDirectoryError(dir);
    return dir;
}

QFuture<std::shared_ptr<BoxCollection>> LocalDatabase::getDatabase(const QString &directory, KestoImpl &kesto)
{
    QString path;
    try {
        path = directory.isEmpty() ? applicationSupportDirectory() : directory;
    } catch (...) {
        // A failure to find the directory travels inside an already finished future, so the caller
        // handles it in the same place as a failed opening.
        QPromise<std::shared_ptr<BoxCollection>> failed;
        failed.start();
        failed.setException(std::current_exception());
        failed.finish();
        return failed.future();
    }
    Log::i(QStringLiteral("getApplicationSupportDirectory : ") + path);
    // The continuation keeps this pointer, so the store must outlive the returned future.
    KestoImpl *store = &kesto;
    // The adapters are registered once the store has its home and before the collection opens. The
    // continuation returns a future itself, and unwrap flattens the two into one.
    return KestoX::initForApp(path, kesto).then([path, store] {
        registerRecordAdapters(*store);
        return BoxCollection::open(QStringLiteral("LiteDb"),
                                   {QStringLiteral("entries"), QStringLiteral("makhzanBaseInfo"),
                                    QStringLiteral("leitnerWord"), QStringLiteral("savedWordCategory")},
                                   path, *store);
    }).unwrap();
}

// Derives the key anew on each call. A box password that is too short throws here, and the
// exception leaves the typed openers directly, not through their future.
std::shared_ptr<KestoCipher> LocalDatabase::cipher(const LocalDbSettings &settings)
{
    return std::make_shared<KestoAesCipher>(getKestoDbKey(settings));
}

QFuture<std::shared_ptr<Box<DictionaryEntry>>> LocalDatabase::getLiteDatabaseEntries(const LocalDbSettings &settings,
                                                                                      KestoImpl &kesto)
{
    // The dictionary is read an entry at a time: its entries stay encoded until looked up.
    return openMovingAsideUnreadable<DictionaryEntry>(QStringLiteral("entries"), cipher(settings), kesto,
                                                      KestoDecoding::WhenRead);
}

QFuture<std::shared_ptr<Box<MakhzanBaseInfo>>> LocalDatabase::getLiteDatabasemakhzanBaseInfo(
    const LocalDbSettings &settings, KestoImpl &kesto)
{
    return openMovingAsideUnreadable<MakhzanBaseInfo>(QStringLiteral("makhzanBaseInfo"), cipher(settings), kesto);
}

QFuture<std::shared_ptr<Box<LeitnerWord>>> LocalDatabase::getLiteDatabaseLeitnerWord(const LocalDbSettings &settings,
                                                                                     KestoImpl &kesto)
{
    return openMovingAsideUnreadable<LeitnerWord>(QStringLiteral("leitnerWord"), cipher(settings), kesto);
}

QFuture<std::shared_ptr<Box<SavedWordCategory>>> LocalDatabase::getLiteDatabaseSavedWordCategory(
    const LocalDbSettings &settings, KestoImpl &kesto)
{
    return openMovingAsideUnreadable<SavedWordCategory>(QStringLiteral("savedWordCategory"), cipher(settings), kesto);
}

QString LocalDatabase::moveBoxFileAside(const QString &directory, const QString &name)
{
    // The file name is in lower case whatever the box name: "leitnerWord" leads to
    // leitnerword.kesto.
    const QString file = QDir(directory).filePath(name.toLower() + QStringLiteral(".kesto"));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Never over another file: a second one in the same second gets a number.
    QString target;
    // The first try carries no number; if that name is taken, the next ones end in -2, -3 and so
    // on.
    for (int n = 1;; ++n) {
        target = file + QStringLiteral(".damaged-") + stamp + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (!QFile::exists(target))
            break;
    }
    // A failed rename throws before anything is recorded, and openMovingAsideUnreadable then never
    // reaches its second opening.
    if (!QFile::rename(file, target))
        throw KestoError(QStringLiteral("The unreadable box file \"") + file + QStringLiteral("\" could not be moved aside."),
                         KestoError::Kind::Io);
    Log::e(QStringLiteral("The box file ") + file + QStringLiteral(" could not be read; it was moved aside to ") + target);
    std::lock_guard lock(movedMutex);
    moved.append(target);
    return target;
}

QStringList LocalDatabase::movedAsideBoxFiles()
{
    std::lock_guard lock(movedMutex);
    // The copy is made while the lock is held, so the caller can walk it while further files are
    // being moved.
    return moved;
}
