#include "data/repository/dictionary_repository_impl.h"

#include "core/util/log.h"
#include "data/datasource/local/lite_db_archive.h"
#include "data/datasource/local/lite_db_entries.h"
#include "data/repository/repository_support.h"
#include "store/binary/kesto_value.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

using namespace repository_support;

namespace {

using EntryList = QList<std::pair<qint64, std::shared_ptr<DictionaryEntry>>>;

struct Imported
{
    qsizetype count = 0;
    QFuture<void> write;
};

// The start of a byte list's text form, "[91, 123, ...", without building all of it.
QString byteListStart(const QByteArray &bytes, int chars)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < bytes.size() && out.size() < chars; ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += QString::number(quint8(bytes[i]));
    }
    out += bytes.size() <= 1 || out.size() < chars ? QStringLiteral("]") : QString();
    return out.left(chars);
}

// Runs off the UI thread: reads, decrypts and decodes the asset.
EntryList readAsset(const QString &path, const QByteArray &password, const std::function<void(int)> &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the dictionary asset " + path.toStdString());
    QByteArray zipBytes = file.readAll();
    file.close();
    progress(5);

    LiteDbArchive archive = LiteDbArchive::read(zipBytes, password);
    zipBytes = QByteArray();
    progress(15);
    Log::d(QStringLiteral("NUMBER OF FILES ") + QString::number(archive.fileCount));
    Log::d(QStringLiteral("NUMBER OF FILES ") + QString::number(archive.firstFile.size()));
    Log::d(QStringLiteral("NUMBER OF FILES ") + byteListStart(archive.firstFile, 100));
    Log::d(QStringLiteral("NUMBER OF FILES ") + QString::fromUtf8(archive.firstFile.left(400)).left(100));

    std::vector<DictionaryEntry> entries = LiteDbEntries::decode(archive.firstFile, [&](qsizetype done, qsizetype total) {
        progress(15 + int(60 * done / qMax<qsizetype>(1, total)));
    });
    archive.firstFile = QByteArray();
    Log::d(QStringLiteral("NUMBER OF FILES ") + QString::number(entries.size()));

    // An entry is kept under its id: an entry whose id no box key holds is left out alone instead
    // of failing the whole import.
    EntryList list;
    list.reserve(qsizetype(entries.size()));
    qsizetype leftOut = 0;
    for (auto &e : entries) {
        const qint64 id = e.id;
        if (!KestoKey::fitsIntKey(id)) {
            ++leftOut;
            continue;
        }
        list.append({id, std::make_shared<DictionaryEntry>(std::move(e))});
    }
    if (leftOut > 0)
        Log::e(QStringLiteral("dictionary entries left out, their ids do not fit a box key: ") + QString::number(leftOut));
    progress(80);
    return list;
}

} // namespace

DictionaryRepositoryImpl::DictionaryRepositoryImpl(
    std::shared_ptr<DictionaryRemoteDataSource> dictionaryRemoteDataSource,
    std::shared_ptr<EntriesDbService> entriesDbService, LocalDbSettings settings, QObject *parent)
    : QObject(parent), _dictionaryRemoteDataSource(std::move(dictionaryRemoteDataSource)),
      _entriesDbService(std::move(entriesDbService)), _settings(std::move(settings))
{
}

QFuture<Result<DictionaryEntry>> DictionaryRepositoryImpl::getEntry(qint64 id)
{
    return guardCall<DictionaryEntry>(this, OnError::Standard, [&] {
        if (!_dictionaryRemoteDataSource)
            throw std::logic_error("no dictionary data source");
        return _dictionaryRemoteDataSource->getEntry(id);
    });
}

namespace {
// A local search's answer; its error is reported on the context's thread and gives an empty list.
template <class T>
QFuture<QList<T>> emptyOnError(QObject *context, const std::function<QFuture<QList<T>>()> &search)
{
    return vesk_future::thenOrElse<QList<T>>(
        vesk_future::guarded<QList<T>>(search), context, [](const QList<T> &found) { return found; },
        [](const std::exception_ptr &error) {
            report(error, OnError::Standard);
            return QList<T>();
        });
}
} // namespace

QFuture<QList<DictionaryEntry>> DictionaryRepositoryImpl::findWord(const QString &text)
{
    return emptyOnError<DictionaryEntry>(this, [&] { return _entriesDbService->searchWord(text); });
}

QFuture<QList<DictionarySteam>> DictionaryRepositoryImpl::searchSteam(const QString &text)
{
    return emptyOnError<DictionarySteam>(this, [&] { return _entriesDbService->searchSteam(text); });
}

qsizetype DictionaryRepositoryImpl::liteDbEntryCount() const
{
    try {
        return _entriesDbService->length();
    } catch (...) {
        return 0;
    }
}

QFuture<qsizetype> DictionaryRepositoryImpl::liteDbAssetEntryCount()
{
    const QString path = _settings.resolvedDictionaryAssetPath();
    const QByteArray password = getLiteDbPassword(_settings).toUtf8();
    return QtConcurrent::run([path, password] {
        const EntryList list = readAsset(path, password, [](int) {});
        QSet<qint64> ids;
        ids.reserve(list.size());
        for (const auto &[id, entry] : list)
            ids.insert(id);
        return qsizetype(ids.size());
    });
}

QFuture<void> DictionaryRepositoryImpl::liteDbOpened() const
{
    if (!_entriesDbService)
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::logic_error("no table of entries")));
    return _entriesDbService->opened();
}

QFuture<Result<Empty>> DictionaryRepositoryImpl::initLiteDb()
{
    auto promise = std::make_shared<QPromise<Result<Empty>>>();
    promise->setProgressRange(0, 100);
    promise->start();
    QFuture<Result<Empty>> result = promise->future();

    QPointer<DictionaryRepositoryImpl> self(this);
    // Progress goes to the future (any thread) and to the signal on this object's thread.
    // It comes from the reading thread and from the write's watcher, so a late value
    // can arrive after a higher one: the signal only ever moves forward.
    auto shown = std::make_shared<int>(-1);
    auto progress = [self, promise, shown](int percent) {
        promise->setProgressValue(percent);
        QMetaObject::invokeMethod(self, [self, percent, shown] {
            if (!self || percent <= *shown)
                return;
            *shown = percent;
            emit self->liteDbProgress(percent);
        }, Qt::QueuedConnection);
    };
    auto fail = [promise](const std::exception_ptr &error) {
        report(error, OnError::Standard);
        promise->addResult(Result<Empty>::caught());
        promise->finish();
    };

    const QString path = _settings.resolvedDictionaryAssetPath();
    const QByteArray password = getLiteDbPassword(_settings).toUtf8();
    // Each step takes the previous future whole, so a failure reaches `fail` as surely as a success goes on.
    auto read = QtConcurrent::run([path, password, progress, entries = _entriesDbService] {
        Imported imported;
        EntryList list = readAsset(path, password, progress);
        imported.count = list.size();
        // The store encodes a write on the calling thread: this one, not the UI thread.
        imported.write = entries->insertOrUpdateListAsync(list);
        return imported;
    });
    vesk_future::whenDone(read, this, [this, promise, progress, fail](QFuture<Imported> read) {
        Imported imported;
        try {
            imported = vesk_future::takeResult(read);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // The written batches move the progress on from 80.
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [watcher, progress](int value) {
            const int batches = watcher->progressMaximum();
            if (batches > 0)
                progress(80 + 19 * value / batches);
        });
        watcher->setFuture(imported.write);
        const qsizetype count = imported.count;
        // "Done" only once the box has every entry on disk.
        vesk_future::whenDone(imported.write, this, [watcher, promise, progress, fail, count](QFuture<void> written) {
            watcher->deleteLater();
            try {
                vesk_future::takeResult(written);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            Log::d(QStringLiteral("initLiteDb stored ") + QString::number(count));
            progress(100);
            promise->addResult(Result<Empty>::succeeded(Empty()));
            promise->finish();
        });
    });
    return result;
}
