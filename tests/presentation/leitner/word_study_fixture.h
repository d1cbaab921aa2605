/*
 * Sets up the data side that word-study tests run on, from HTTP server to repositories. A lookup
 * goes through the dictionary repository and API client to a handler, which builds its reply from
 * the per-id tables a test fills in, while Leitner words and categories go straight to the local
 * boxes. The server must be listening before the first client is made, and reopening the store
 * means building both repositories again. A separate presenter can stand in for the user by
 * answering dialogs.
 */
#pragma once

// Real boxes in a temporary store, the loopback API server answering entries by
// id, and the two repositories over them, for the word-study screens' tests.
#include "data/datasource/remote/api_remote_data_sources.h"
#include "data/local/local_store_fixture.h"
#include "support/fake_api_server.h"
#include "support/future_wait.h"

#include "core/util/dialog_helper.h"
#include "data/repository/dictionary_repository_impl.h"
#include "data/repository/leitner_repository_impl.h"
#include "data/service/api_services_impl.h"
#include "data/service/http/http_clients.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

#include <atomic>

// Answers every dialog at once: confirm or cancel.
class AnsweringDialogs : public ArtDialogPresenter
{
public:
    AnsweringDialogs() { ArtSweetAlert::setPresenter(this); }
    ~AnsweringDialogs() override { ArtSweetAlert::clearPresenter(this); }
    void present(ArtDialogState *state) override
    {
        ++shown;
        titles << state->title();
        state->setParent(&owner);
        // Queued, so the answer comes only once control is back in the event loop, after present()
        // has returned. `confirm` is read at that moment, not when the dialog was presented.
        QMetaObject::invokeMethod(&owner, [this, state] { confirm ? state->confirm() : state->cancel(); },
                                  Qt::QueuedConnection);
    }
    bool confirm = true;
    int shown = 0;
    QStringList titles;
    QObject owner;
};

class WordStudyFixture : public LocalStoreFixture
{
protected:
    static constexpr const char *kEntryPath = "/api/dictionary/entry";

    void SetUp() override
    {
        LocalStoreFixture::SetUp();
        ASSERT_TRUE(server.start());
        server.on("GET", QString::fromLatin1(kEntryPath), [this](const FakeRequest &request) {
            const qint64 id = request.query.queryItemValue(QStringLiteral("id")).toLongLong();
            // Held until the reply is built. QMutex is not recursive, so titleOf(), called below,
            // must not lock it as well.
            QMutexLocker lock(&mutex);
            // Returns before the delay is looked up, so a failing id is answered without its entry
            // in `delays`.
            if (failing.contains(id))
                return FakeReply::withStatus(500);
            QJsonArray steams;
            // An id with no listed forms gets its title as the single form. Form ids derive from
            // the entry id: entry 12 with "run" and "running" yields 120 and 121, and its
            // definition is 1200.
            const QStringList forms = formsOf.value(id, {titleOf(id)});
            for (qint64 i = 0; i < forms.size(); ++i)
                steams.append(QJsonObject{{"i", id * 10 + i}, {"t", forms[i]}, {"ei", id}});
            FakeReply reply = FakeReply::envelope(QJsonObject{
                {"i", id}, {"t", titleOf(id)}, {"st", steams},
                {"d", QJsonArray{QJsonObject{{"i", id * 100}, {"p", 1}, {"t", "meaning of " + titleOf(id)}}}}});
            reply.delayMs = delays.value(id, 0);
            return reply;
        });
        rebuildRepositories();
    }
    void TearDown() override
    {
        leitnerRepository.reset();
        dictionary.reset();
        LocalStoreFixture::TearDown();
    }

    void rebuildRepositories()
    {
        // The client is made once and kept across rebuilds, so the base URL is read only on the
        // first call.
        if (!apiClient)
            apiClient = http_clients::makeAuthTokenClient(server.baseUrl(), &context);
        auto service = std::make_shared<DictionaryServiceImpl>(apiClient);
        dictionary = std::make_shared<DictionaryRepositoryImpl>(
            std::make_shared<DictionaryRemoteDataSourceImpl>(service), entries, settings);
        // The lookup hands each key back unchanged, so tests can compare messages with the bare
        // key, whatever the locale.
        leitnerRepository = std::make_shared<LeitnerRepositoryImpl>(
            categories, leitner, [](const char *key) { return QString::fromUtf8(key); });
    }
    void reopenStore()
    {
        // Drops only the fixture's own references; a view model already holding a repository keeps
        // the old one.
        leitnerRepository.reset();
        dictionary.reset();
        reopen();
        rebuildRepositories();
    }
    void reopenStoreOnFaultyDisk()
    {
        leitnerRepository.reset();
        dictionary.reset();
        reopenOnFaultyDisk();
        rebuildRepositories();
    }

    QString titleOf(qint64 id) const { return titles.value(id, QStringLiteral("word%1").arg(id)); }

    // A word in the Leitner box under `key`, answered `ageMs` before the clock's now.
    void addWord(qint64 key, int step, qint64 entryId, qint64 ageMs, int wrongCount = 0)
    {
        // An age of 3 * kDay puts the answer at 1 May 2026, 10:00. Waits for the insert to finish
        // before returning.
        awaitFuture(leitner->insertOrUpdateAsync(
            key, LeitnerWord(0, step, wrongCount, titleOf(entryId), now.addMSecs(-ageMs), entryId)));
    }
    int requestsFor(qint64 id) const
    {
        int n = 0;
        for (const auto &r : server.requestsTo(QString::fromLatin1(kEntryPath)))
            n += r.query.queryItemValue(QStringLiteral("id")).toLongLong() == id;
        return n;
    }
    QByteArray fileBytes(const char *name) const
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // A file that cannot be opened gives the same empty result as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // 64-bit, since a 32-bit count of milliseconds overflows after about 24.8 days.
    static constexpr qint64 kHour = 3'600'000;
    static constexpr qint64 kDay = 24 * kHour;

    // The tests' fixed clock.
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::LocalTime);
    FakeApiServer server;
    QMutex mutex;
    QSet<qint64> failing;
    QHash<qint64, int> delays;
    QHash<qint64, QString> titles;
    QHash<qint64, QStringList> formsOf;
    QObject context;
    HttpClient *apiClient = nullptr;
    std::shared_ptr<DictionaryRepositoryImpl> dictionary;
    std::shared_ptr<LeitnerRepositoryImpl> leitnerRepository;
};
