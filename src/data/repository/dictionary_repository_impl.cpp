#include "data/repository/dictionary_repository_impl.h"

#include "core/util/snack_bar_helper.h"
#include "data/datasource/local/lite_db_archive.h"
#include "data/datasource/local/lite_db_entries.h"
#include "data/service/http/http_types.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using EntryList = QList<std::pair<int, std::shared_ptr<DictionaryEntry>>>;

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool isHttpError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &) {
        return true;
    } catch (...) {
        return false;
    }
}

void reportError(const char *operation, const std::exception_ptr &error)
{
    qWarning().noquote() << operation << errorText(error);
    SnackBarHelper::showErrorSnackbar(
        SnackBarHelper::text(isHttpError(error) ? "error_message_network_error" : "error"));
}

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
    qDebug().noquote() << "NUMBER OF FILES " + QString::number(archive.fileCount);
    qDebug().noquote() << "NUMBER OF FILES " + QString::number(archive.firstFile.size());
    qDebug().noquote() << "NUMBER OF FILES " + byteListStart(archive.firstFile, 100);
    qDebug().noquote() << "NUMBER OF FILES " + QString::fromUtf8(archive.firstFile.left(400)).left(100);

    std::vector<DictionaryEntry> entries = LiteDbEntries::decode(archive.firstFile, [&](qsizetype done, qsizetype total) {
        progress(15 + int(60 * done / qMax<qsizetype>(1, total)));
    });
    archive.firstFile = QByteArray();
    qDebug().noquote() << "NUMBER OF FILES " + QString::number(entries.size());

    EntryList list;
    list.reserve(qsizetype(entries.size()));
    for (auto &e : entries) {
        const int id = e.id;
        list.append({id, std::make_shared<DictionaryEntry>(std::move(e))});
    }
    progress(80);
    return list;
}

} // namespace

DictionaryRepositoryImpl::DictionaryRepositoryImpl(std::shared_ptr<EntriesDbService> entriesDbService,
                                                   LocalDbSettings settings, EntryFetcher getEntryRemote,
                                                   QObject *parent)
    : QObject(parent), _entriesDbService(std::move(entriesDbService)), _settings(std::move(settings)),
      _getEntryRemote(std::move(getEntryRemote))
{
}

QFuture<Result<DictionaryEntry>> DictionaryRepositoryImpl::getEntry(int id)
{
    try {
        if (!_getEntryRemote)
            throw std::logic_error("no dictionary data source");
        return _getEntryRemote(id).then(this, [](QFuture<Result<DictionaryEntry>> answer) {
            try {
                return answer.result();
            } catch (...) {
                reportError("getEntry", std::current_exception());
                return Result<DictionaryEntry>::caught();
            }
        });
    } catch (...) {
        reportError("getEntry", std::current_exception());
        return QtFuture::makeReadyFuture(Result<DictionaryEntry>::caught());
    }
}

QList<DictionaryEntry> DictionaryRepositoryImpl::findWord(const QString &text)
{
    try {
        return _entriesDbService->searchWord(text);
    } catch (...) {
        reportError("findWord", std::current_exception());
        return {};
    }
}

QList<DictionarySteam> DictionaryRepositoryImpl::searchSteam(const QString &text)
{
    try {
        return _entriesDbService->searchSteam(text);
    } catch (...) {
        reportError("searchSteam", std::current_exception());
        return {};
    }
}

bool DictionaryRepositoryImpl::hasLiteDbEntries() const
{
    try {
        return !_entriesDbService->getAll().isEmpty();
    } catch (...) {
        return false;
    }
}

QFuture<Result<Empty>> DictionaryRepositoryImpl::initLiteDb()
{
    auto promise = std::make_shared<QPromise<Result<Empty>>>();
    promise->setProgressRange(0, 100);
    promise->start();
    QFuture<Result<Empty>> result = promise->future();

    QPointer<DictionaryRepositoryImpl> self(this);
    // Progress goes to the future (any thread) and to the signal on this object's thread.
    auto progress = [self, promise](int percent) {
        promise->setProgressValue(percent);
        QMetaObject::invokeMethod(self, [self, percent] {
            if (self)
                emit self->liteDbProgress(percent);
        }, Qt::QueuedConnection);
    };
    auto fail = [promise, progress](const std::exception_ptr &error) {
        reportError("initLiteDb", error);
        promise->addResult(Result<Empty>::caught());
        promise->finish();
    };

    const QString path = _settings.resolvedDictionaryAssetPath();
    const QByteArray password = getLiteDbPassword(_settings).toUtf8();
    // Each step takes the previous future whole, so a failure reaches `fail` as surely as a success goes on.
    QtConcurrent::run([path, password, progress] { return readAsset(path, password, progress); })
        .then(this, [this, promise, progress, fail](QFuture<EntryList> read) {
            EntryList list;
            try {
                list = read.result();
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            const qsizetype count = list.size();
            QFuture<void> write;
            try {
                // One write of all entries; "done" only once the box has them on disk.
                write = _entriesDbService->insertOrUpdateListAsync(list);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            list.clear();
            write.then(this, [promise, progress, fail, count](QFuture<void> written) {
                try {
                    written.waitForFinished();
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                qDebug().noquote() << "initLiteDb stored " + QString::number(count);
                progress(100);
                promise->addResult(Result<Empty>::succeeded(Empty()));
                promise->finish();
            });
        });
    return result;
}
