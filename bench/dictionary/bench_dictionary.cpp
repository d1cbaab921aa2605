// The offline dictionary on the full generated asset: import time and peak memory,
// reopen time, and the two searches' p50/p99 over 1,000 words (a third misses).
// Peers measured in the same run: for the import and the reopen, SQLite (WAL) storing
// the same entries, encoded and encrypted the same way, in one transaction and
// reading them all back; for the searches, the walk over every entry. The reopen's
// ratio is taken where both sides can answer a search: the box opened with its index
// built, against SQLite with every row decoded. Neither side syncs its writes. The
// box store and its peer each run in a child process of their own, so each peak is
// its own; figures are medians of the runs.
#include "core/models/adapters/record_adapters.h"
#include "data/datasource/local/lite_db_archive.h"
#include "data/datasource/local/lite_db_entries.h"
#include "core/config/local_db_defaults.h"
#include "data/local/local_store_fixture.h"
#include "data/repository/dictionary_repository_impl.h"
#include "store/binary/binary_reader.h"
#include "store/binary/binary_writer.h"
#include "support/child_run.h"
#include "support/median.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Figures
{
    bool ok = false;
    qint64 count = 0;
    double importMs = 0, indexedMs = 0, peakMb = 0, openMs = 0, reopenIndexedMs = 0;
    double wordP50 = 0, wordP99 = 0, steamP50 = 0, steamP99 = 0, walkWordP50 = 0, walkSteamP50 = 0;
};

// Waits in the event loop, idle: a polling wait would take a core from the work it waits for.
template<typename T>
T wait(QFuture<T> f)
{
    if (!f.isFinished()) {
        QFutureWatcher<T> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(f);
        if (!f.isFinished())
            loop.exec();
    }
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

template<typename F>
std::pair<double, double> percentiles(const QStringList &words, F f)
{
    std::vector<double> us;
    us.reserve(size_t(words.size()));
    for (const auto &w : words) {
        QElapsedTimer t;
        t.start();
        f(w);
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[size_t(double(us.size()) * 0.99)]};
}

LocalDbSettings benchSettings()
{
    LocalDbSettings settings = LocalDbSettings::defaults();
    settings.dictionaryAssetPath = QStringLiteral(VESK_BINARY_DIR "/bin/" VESK_DICTIONARY_ASSET_DEFAULT);
    return settings;
}

void quietLog()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
}

Figures runBoxStore(const QString &dir)
{
    Figures f;
    KestoImpl kesto;
    const LocalDbSettings settings = benchSettings();
    wait(LocalDatabase::getDatabase(dir, kesto));
    auto box = wait(LocalDatabase::getLiteDatabaseEntries(settings, kesto));
    auto entries = std::make_shared<EntriesDbServiceImpl>(box);
    DictionaryRepositoryImpl repo(nullptr, entries, settings);

    QElapsedTimer t;
    t.start();
    const auto r = wait(repo.initLiteDb());
    f.importMs = msSince(t);
    wait(entries->indexReady());
    f.indexedMs = msSince(t);
    if (!r.isSuccess)
        return f;
    f.peakMb = peakRssMb();
    f.count = box->length();

    entries.reset();
    wait(box->close());
    t.restart();
    box = wait(LocalDatabase::getLiteDatabaseEntries(settings, kesto));
    f.openMs = msSince(t);
    entries = std::make_shared<EntriesDbServiceImpl>(box);
    wait(entries->indexReady());
    f.reopenIndexedMs = msSince(t);

    QRandomGenerator rng(1000);
    const auto keys = box->keys();
    QStringList words;
    while (words.size() < 1000) {
        if (words.size() % 3 == 2) {
            words << QStringLiteral("zq%1x").arg(rng.bounded(100000));
            continue;
        }
        const auto e = box->get(keys[rng.bounded(keys.size())]);
        if (!e->steams.isEmpty())
            words << e->steams[rng.bounded(e->steams.size())].text;
    }
    // With the index in use a search answers on the calling thread, its future already finished.
    std::tie(f.wordP50, f.wordP99) = percentiles(words, [&](const QString &w) { return entries->searchWord(w).result(); });
    std::tie(f.steamP50, f.steamP99) =
        percentiles(words, [&](const QString &w) { return entries->searchSteam(w.left(3)).result(); });
    const QStringList few = words.mid(0, 30);
    f.walkWordP50 = percentiles(few, [&](const QString &w) { return entries->walkSearchWord(w); }).first;
    f.walkSteamP50 = percentiles(few, [&](const QString &w) { return entries->walkSearchSteam(w.left(3)); }).first;
    wait(kesto.close());
    f.ok = true;
    return f;
}

bool sq(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "sqlite: %s\n", err);
    sqlite3_free(err);
    return false;
}

// Commits and checkpoints reach the page cache and are not synced, as the box store's import.
sqlite3 *openSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sq(db, "PRAGMA journal_mode=WAL");
    sq(db, "PRAGMA synchronous=OFF");
    return db;
}

// The same asset read, decrypted and decoded as the import does, each entry encoded
// and encrypted as a box frame's value, all in one transaction; then every row read
// back and decoded: what opening it takes when every value is decoded as it opens.
Figures runSqlite(const QString &dir)
{
    Figures f;
    KestoImpl registry;
    registerRecordAdapters(registry);
    const LocalDbSettings settings = benchSettings();
    const auto cipher = LocalDatabase::cipher(settings);
    const QString path = dir + QStringLiteral("/entries.sqlite");

    QElapsedTimer t;
    t.start();
    {
        QFile file(settings.dictionaryAssetPath);
        if (!file.open(QIODevice::ReadOnly))
            return f;
        LiteDbArchive archive = LiteDbArchive::read(file.readAll(), getLiteDbPassword(settings).toUtf8());
        std::vector<DictionaryEntry> decoded = LiteDbEntries::decode(archive.firstFile);
        archive.firstFile = QByteArray();
        sqlite3 *db = openSqlite(path);
        sq(db, "CREATE TABLE entries(k INTEGER PRIMARY KEY, v BLOB NOT NULL)");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries(k, v) VALUES(?, ?)", -1, &st, nullptr);
        sq(db, "BEGIN");
        for (auto &entry : decoded) {
            const int key = entry.id;
            BinaryWriterImpl w(&registry, 1024);
            w.writeEncrypted(KestoValue::fromObject(std::make_shared<DictionaryEntry>(std::move(entry))), *cipher);
            const QByteArray v = w.takeBytes();
            sqlite3_bind_int64(st, 1, key);
            sqlite3_bind_blob(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sq(db, "COMMIT");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    f.importMs = msSince(t);
    f.peakMb = peakRssMb();

    t.restart();
    std::vector<std::shared_ptr<DictionaryEntry>> loaded;
    sqlite3 *db = openSqlite(path);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM entries", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        BinaryReaderImpl r(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0), &registry);
        loaded.push_back(r.readEncrypted(*cipher, sqlite3_column_bytes(st, 0)).toObject<DictionaryEntry>());
    }
    sqlite3_finalize(st);
    f.openMs = msSince(t);
    sqlite3_close(db);
    f.count = qint64(loaded.size());
    f.ok = f.count > 0;
    return f;
}

// Runs one side in a child process made before any Qt thread exists, and returns its figures.
Figures runChild(bool boxStore, int argc, char **argv)
{
    return bench::inChild<Figures>([&] {
               Figures f;
               QCoreApplication app(argc, argv);
               quietLog();
               QTemporaryDir dir;
               try {
                   f = boxStore ? runBoxStore(dir.path()) : runSqlite(dir.path());
               } catch (const std::exception &e) {
                   std::fprintf(stderr, "%s run failed: %s\n", boxStore ? "box store" : "SQLite", e.what());
               }
               return f;
           })
        .value_or(Figures{});
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    std::vector<Figures> box, peer;
    for (int r = 0; r < runs; ++r) {
        box.push_back(runChild(true, argc, argv));
        peer.push_back(runChild(false, argc, argv));
        if (!box.back().ok || !peer.back().ok) {
            std::fprintf(stderr, "%s run failed\n", box.back().ok ? "SQLite" : "box store");
            return 1;
        }
    }
    const auto m = bench::medianOf<Figures>;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double importMs = m(box, &Figures::importMs), peerImportMs = m(peer, &Figures::importMs);
    const double peakMb = m(box, &Figures::peakMb), peerPeakMb = m(peer, &Figures::peakMb);
    const double openMs = m(box, &Figures::openMs), peerOpenMs = m(peer, &Figures::openMs);
    const double wordP50 = m(box, &Figures::wordP50), steamP50 = m(box, &Figures::steamP50);

    if (box.front().count != peer.front().count) {
        std::fprintf(stderr, "the sides hold different counts: box store %lld, SQLite %lld\n",
                     (long long)box.front().count, (long long)peer.front().count);
        return 1;
    }
    std::printf("entries: %lld, runs: %d (medians); peer: SQLite WAL, same encoded and encrypted values\n",
                (long long)box.front().count, runs);
    std::printf("durability: no fsync on either side (box store: writes without fsync; SQLite: synchronous=OFF)\n");
    std::printf("import:  %.0f ms (index ready at %.0f ms)  vs SQLite %.0f ms: %.2fx\n", importMs,
                m(box, &Figures::indexedMs), peerImportMs, ratio(importMs, peerImportMs));
    std::printf("peak:    %.0f MB  vs SQLite %.0f MB: %.2fx\n", peakMb, peerPeakMb, ratio(peakMb, peerPeakMb));
    const double reopenIndexedMs = m(box, &Figures::reopenIndexedMs);
    std::printf("reopen to searchable: %.0f ms (opened, index built)  vs SQLite every row read and decoded %.0f ms: "
                "%.2fx\n",
                reopenIndexedMs, peerOpenMs, ratio(reopenIndexedMs, peerOpenMs));
    std::printf("         (the open alone, values still encoded and no index yet: %.0f ms)\n", openMs);
    std::printf("searchWord:  p50 %.1f us  p99 %.1f us   (walk p50 %.0f us: %.0fx faster)\n", wordP50,
                m(box, &Figures::wordP99), m(box, &Figures::walkWordP50),
                ratio(m(box, &Figures::walkWordP50), std::max(0.1, wordP50)));
    std::printf("searchSteam: p50 %.1f us  p99 %.1f us   (walk p50 %.0f us: %.0fx faster)\n", steamP50,
                m(box, &Figures::steamP99), m(box, &Figures::walkSteamP50),
                ratio(m(box, &Figures::walkSteamP50), std::max(0.1, steamP50)));
    return 0;
}
