// Box store against SQLite (WAL) and LMDB on the same seeded dictionary-like records, the same
// encoded (and, in the encrypted case, encrypted) bytes and the same disk. Each engine runs in a
// child process of its own so its peak memory is its own; figures are medians of several runs.
// Every row does the same work on each side and with the same durability (printed with the
// figures); a wrong count, a failed call or a failed child fails the run.
#include "store/kesto.h"
#include "support/child_run.h"
#include "support/median.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <lmdb.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

namespace {

// What went wrong in this process (an engine's child): told at once, counted for its figures.
int g_faults = 0;

// Takes printf-style arguments and adds the newline itself, so messages are passed without one. It
// does not stop the run: the caller carries on with its next step, and the count reaches main()
// through Figures::faults.
void fault(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    ++g_faults;
}

// A plain value held inside a BenchEntry's list, without the KestoObject base that the entry has.
// BenchDefinitionAdapter stores its members as fields 0, 1 and 2.
struct BenchDefinition
{
    qint64 id = 0;
    QString text;
    QString secondaryText;
};

// One stored record, passed around by shared_ptr. Its id equals the key it is put under, and both
// checkRecord() and the sum in runKesto() rely on that.
class BenchEntry : public KestoObject
{
public:
    qint64 id = 0;
    QString text;
    QList<BenchDefinition> definitions;
    QStringList steams;
};

// Encodes a definition as a count byte followed by pairs of field number and value. Its type id is
// 1 because both adapters go into the same registry and BenchEntryAdapter already has 0.
class BenchDefinitionAdapter final : public TypeAdapter<BenchDefinition>
{
public:
    int typeId() const override { return 1; }
    BenchDefinition read(BinaryReader &r) override
    {
        BenchDefinition d;
        const int n = r.readByte();
        for (int i = 0; i < n; ++i) {
            const int field = r.readByte();
            // The value is read before its field number is looked at, so a number not handled
            // below is still consumed and the reader stays in step for the next pair.
            const KestoValue v = r.read();
            if (field == 0)
                d.id = v.toInt();
            else if (field == 1)
                d.text = v.toString();
            else if (field == 2 && !v.isNull())
                d.secondaryText = v.toString();
        }
        return d;
    }
    void write(BinaryWriter &w, const BenchDefinition &d) override
    {
        // The count must equal the number of pairs written below, because read() loops exactly
        // that many times. A smaller count would leave bytes behind for the next value to trip
        // over, and a larger one would read past this definition.
        w.writeByte(3);
        w.writeByte(0);
        w.write(d.id);
        w.writeByte(1);
        w.write(d.text);
        w.writeByte(2);
        w.write(d.secondaryText);
    }
};

// Uses the same layout of count byte and numbered fields as the definition's adapter. The
// definitions are written as a list value of their own type, so both adapters have to be
// registered before a record is encoded or decoded.
class BenchEntryAdapter final : public TypeAdapter<BenchEntry>
{
public:
    int typeId() const override { return 0; }
    BenchEntry read(BinaryReader &r) override
    {
        BenchEntry e;
        const int n = r.readByte();
        for (int i = 0; i < n; ++i) {
            const int field = r.readByte();
            const KestoValue v = r.read();
            if (field == 0)
                e.id = v.toInt();
            else if (field == 1)
                e.text = v.toString();
            else if (field == 2)
                e.definitions = v.toValueList<BenchDefinition>();
            else if (field == 3)
                e.steams = v.toStringList();
        }
        return e;
    }
    void write(BinaryWriter &w, const BenchEntry &e) override
    {
        // Four pairs follow, numbered 0 to 3. The numbers written here are the ones read() tests,
        // so a changed number must change in both places.
        w.writeByte(4);
        w.writeByte(0);
        w.write(e.id);
        w.writeByte(1);
        w.write(e.text);
        w.writeByte(2);
        w.write(KestoValue::listOf(e.definitions));
        w.writeByte(3);
        w.write(e.steams);
    }
};

const char *kEnglish[] = {"run", "quick", "bright", "river", "stone", "light", "carry", "open", "watch", "figure",
                          "measure", "silent", "gather", "travel", "simple", "answer", "remember", "follow", "little",
                          "window", "morning", "strong", "believe", "between", "country", "picture", "together"};
// These entries are longer in UTF-8 than in characters, and some hold a space, so one entry can be
// two or more words of text.
const char *kPersian[] = {"دویدن", "سریع", "روشن", "رودخانه", "سنگ", "نور", "حمل کردن", "باز", "تماشا", "شکل",
                          "اندازه", "ساکت", "جمع کردن", "سفر", "ساده", "پاسخ", "به یاد آوردن", "دنبال کردن"};

// Draws `count` entries with repeats allowed, one rng step for each, and joins them with single
// spaces. A count of 1 gives the bare entry. `n` must be the length of `list` and not zero, as it
// is the divisor.
QString words(std::mt19937 &rng, const char *const *list, size_t n, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromUtf8(list[rng() % n]);
    return out.join(' ');
}

// The fixed seed makes the records depend on `n` alone, so engines that each build their own set
// in their own process still store identical data. Adding, removing or reordering a draw from
// `rng` changes each record after it, and with them the sizes and times being compared.
std::vector<std::shared_ptr<BenchEntry>> makeRecords(int n)
{
    std::mt19937 rng(42);
    std::vector<std::shared_ptr<BenchEntry>> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto e = std::make_shared<BenchEntry>();
        e->id = i;
        // The index makes the text unique, since the words themselves hold no digits: record 12
        // may be "river12".
        e->text = words(rng, kEnglish, std::size(kEnglish), 1) + QString::number(i);
        // Gives 2 to 4 definitions. Their ids are i * 10 + d, so record 12 has 120, 121 and
        // perhaps 122 and 123, and two records cannot share an id. Each has 10 to 17 English words
        // and 4 to 7 Persian entries.
        const int defs = 2 + int(rng() % 3);
        for (int d = 0; d < defs; ++d)
            e->definitions.append({i * 10 + d, words(rng, kEnglish, std::size(kEnglish), 10 + int(rng() % 8)),
                                   words(rng, kPersian, std::size(kPersian), 4 + int(rng() % 4))});
        for (int s = 0; s < 3; ++s)
            e->steams << words(rng, kEnglish, std::size(kEnglish), 1) + "s";
        out.push_back(e);
    }
    return out;
}

using Clock = std::chrono::steady_clock;
// Seconds as a fraction, from a clock that does not jump when the system time is changed.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The result one engine's child hands back to the parent. It holds plain numbers only, with no
// pointer that would lose its meaning in another process. Times are in seconds, fileSize in bytes
// and peakRssKb in kilobytes. An engine that was not run keeps the zeros.
struct Figures
{
    double batchPut = 0, singlePuts = 0, gets = 0, firstGets = 0, openObsolete = 0, compact = 0, openLoad = 0;
    double fileSize = 0, peakRssKb = 0, recordBytes = 0;
    // The child's own count of faults, or 1 when the child returned no figures at all.
    int faults = 0;
};

// The settings shared by each engine's run. `dir` decides which disk is measured, because the
// temporary folder of each run is made inside it.
struct Config
{
    int n = 100000;
    int gets = 1000000;
    int runs = 3;
    QString dir;
    bool encrypted = false;
    // Bit e belongs to value e of Engine: 1 is the box store, 2 SQLite and 4 LMDB, so 7 selects
    // the three together.
    int engines = 7; // bit per engine, all by default
};

// Thirty-two byte values, the key length AES-256 needs, made by a fixed rule (3, 10, 17 and so on
// up to 220) so that each engine encrypts under the same key.
QList<int> benchKey()
{
    QList<int> k;
    for (int i = 0; i < 32; ++i)
        k << (i * 7 + 3) % 256;
    return k;
}

// The bytes the peers store: exactly a frame's value region.
QByteArray encodeValue(KestoImpl &registry, const KestoCipher *cipher, const std::shared_ptr<BenchEntry> &e)
{
    // A new writer for each value, so the bytes returned belong to this record alone and carry no
    // key or frame around them.
    BinaryWriterImpl w(&registry, 1024);
    if (cipher)
        w.writeEncrypted(KestoValue::fromObject(e), *cipher);
    else
        w.write(KestoValue::fromObject(e));
    return w.takeBytes();
}

// The reverse of encodeValue(), to be called with a cipher exactly when the value was written with
// one. `size` must be the length of the whole stored value, since the encrypted read is told how
// many bytes to take.
std::shared_ptr<BenchEntry> decodeValue(KestoImpl &registry, const KestoCipher *cipher, const char *data, size_t size)
{
    BinaryReaderImpl r(data, qsizetype(size), &registry);
    KestoValue v = cipher ? r.readEncrypted(*cipher, qsizetype(size)) : r.read();
    return v.toObject<BenchEntry>();
}

// Keys may repeat, and each lies in 0 to n - 1, so each one names a stored record and a miss is a
// real fault. `n` must be above zero. The fixed seed gives the engines the same sequence.
std::vector<quint32> randomKeys(int n, int count)
{
    std::mt19937 rng(7);
    std::vector<quint32> keys(count);
    for (auto &k : keys)
        k = rng() % n;
    return keys;
}

// Every key once, in a seeded random order: each get is the key's first read.
std::vector<quint32> shuffledKeys(int n)
{
    std::vector<quint32> keys(n);
    std::iota(keys.begin(), keys.end(), 0u);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(11));
    return keys;
}

// The process's peak resident memory so far. Taken before the first gets, so that the peak
// row covers the same work on every side (the puts, the gets, the loads).
double peakRssKb()
{
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory
    // is freed, so two engines measured in one process would share the larger peak. The records
    // made for the run are part of it on each side.
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss);
}

// A value read back must be the record put under its key.
void checkRecord(const char *engine, const std::shared_ptr<BenchEntry> &e, quint32 key)
{
    if (!e || e->id != qint64(key))
        fault("%s: key %u read back %s", engine, key, e ? "another record" : "nothing");
}

// Each KestoImpl starts without these adapters, so this comes before the first box is opened or
// the first value encoded. The SQLite and LMDB runs need it too, as they use a KestoImpl only as
// the registry for encoding.
void registerAdapters(KestoImpl &k)
{
    k.registerAdapter(BenchEntryAdapter());
    k.registerAdapter(BenchDefinitionAdapter());
}

// ---- box store ----
Figures runKesto(const Config &c, const std::vector<std::shared_ptr<BenchEntry>> &records, const QString &dir)
{
    // The steps depend on their order: the batch fills the box, the single puts make each first
    // frame obsolete, the first reopen loads that doubled file, and compaction shrinks it before
    // the second reopen. The last open decodes on reading and comes after the memory figure is
    // taken.
    Figures f;
    auto kesto = std::make_unique<KestoImpl>();
    registerAdapters(*kesto);
    kesto->init(dir);
    auto cipher = c.encrypted ? std::make_shared<KestoAesCipher>(benchKey()) : nullptr;
    auto box = kestoAwait(kesto->openBox<BenchEntry>("bench", cipher));
    // The single puts below replace each key once. A compaction set off by them would be charged
    // to their time and would leave nothing obsolete for the first load and the timed compact().
    box->compactionStrategy = [](qsizetype, qint64) { return false; }; // obsolete frames on purpose

    // The clock starts before the list is built, so filling `batch` counts towards the batch put.
    auto t = Clock::now();
    QList<std::pair<KestoKey, std::shared_ptr<BenchEntry>>> batch;
    batch.reserve(c.n);
    for (int i = 0; i < c.n; ++i)
        batch.append({KestoKey(i), records[i]});
    kestoAwait(box->putAll(batch));
    f.batchPut = since(t);

    // Each put awaited before the next, as a learner's saves come: nothing to merge.
    t = Clock::now();
    // Puts a copy, because the batch handed over the pointer in records[i] itself. The copy is a
    // distinct object with the same content.
    for (int i = 0; i < c.n; ++i)
        kestoAwait(box->put(i, std::make_shared<BenchEntry>(*records[i])));
    f.singlePuts = since(t);

    const auto keys = randomKeys(c.n, c.gets);
    t = Clock::now();
    // An id equals its key, so the ids must add up to the sum of the keys: keys 3, 5, 3 give 11.
    // If 5 were missing, its -1 would give 3 - 1 + 3 = 5 and the check after the clock would fail.
    qint64 sum = 0;
    for (quint32 k : keys) {
        const auto e = box->get(k);
        sum += e ? e->id : -1;
    }
    f.gets = since(t);
    if (sum != std::accumulate(keys.begin(), keys.end(), qint64(0)))
        fault("kesto: random gets read back other records");
    // Closed so that the next open has to load the records from the file again.
    kestoAwait(box->close());

    // Each load takes every value out of the box, as the peers read every row back.
    t = Clock::now();
    // The file now holds two frames for each key, one from the batch and one from the single puts,
    // so this load also has to get past as many obsolete frames as live ones.
    box = kestoAwait(kesto->openBox<BenchEntry>("bench", cipher));
    if (box->values().size() != c.n)
        fault("kesto: wrong count of values");
    f.openObsolete = since(t);
    // The strategy was set on the box from the earlier open, so it is set again here. It keeps the
    // compaction under the explicit call that is timed below.
    box->compactionStrategy = [](qsizetype, qint64) { return false; };

    t = Clock::now();
    kestoAwait(box->compact());
    f.compact = since(t);
    // Read after compact(), so the size covers one frame for each key and not the doubled file.
    f.fileSize = double(QFileInfo(box->path()).size());
    kestoAwait(box->close());

    t = Clock::now();
    box = kestoAwait(kesto->openBox<BenchEntry>("bench", cipher));
    if (box->values().size() != c.n)
        fault("kesto: wrong count of values");
    f.openLoad = since(t);
    if (box->length() != c.n)
        fault("kesto: wrong length %lld", (long long)box->length());
    kestoAwait(box->close());
    f.peakRssKb = peakRssKb();

    // As the program opens its dictionary: values stay encoded until read, the first read of a
    // key decodes it (and decrypts it, in the encrypted case).
    box = kestoAwait(kesto->openBox<BenchEntry>("bench", cipher, KestoDecoding::WhenRead));
    // The open above and this shuffle stay outside the clock, so the figure is the cost of the
    // reads alone. The check in the loop is inside it, as it is for SQLite and LMDB.
    const auto firstKeys = shuffledKeys(c.n);
    t = Clock::now();
    for (quint32 k : firstKeys)
        checkRecord("kesto", box->get(k), k);
    f.firstGets = since(t);
    kestoAwait(box->close());
    return f;
}

// ---- SQLite ----
void sq(sqlite3 *db, const char *sql)
{
    // SQLite allocates the message when a statement fails, and it must be released with
    // sqlite3_free(). The caller gets no result: a failed statement is counted and the run goes
    // on.
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fault("sqlite: %s: %s", sql, err);
        sqlite3_free(err);
    }
}

// Commits reach the page cache and are not synced, as the box store's writes.
sqlite3 *openSqlite(const QString &path)
{
    // The journal mode is kept in the database file, but `synchronous` belongs to the connection,
    // so it has to be set after each open. A connection opened without it would sync by the
    // default setting and the times would no longer match the other engines.
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        fault("sqlite: could not open %s", qPrintable(path));
    sq(db, "PRAGMA journal_mode=WAL");
    sq(db, "PRAGMA synchronous=OFF");
    return db;
}

// Appends the decoded rows to `out` without clearing it, and returns how many it read. Keeping the
// records alive makes the load hold all of them in memory at once, as the open box does.
int scanSqlite(sqlite3 *db, KestoImpl &registry, const KestoCipher *cipher, std::vector<std::shared_ptr<BenchEntry>> &out)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT k, v FROM t", -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The blob pointer is valid only until the next step on this statement, so the row is
        // decoded before the loop moves on.
        out.push_back(decodeValue(registry, cipher, static_cast<const char *>(sqlite3_column_blob(st, 1)),
                                  size_t(sqlite3_column_bytes(st, 1))));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// All records in one transaction, or (`eachCommitted`) each insert a committed transaction of its own.
void insertSqlite(sqlite3 *db, KestoImpl &registry, const KestoCipher *cipher,
                  const std::vector<std::shared_ptr<BenchEntry>> &records, int n, bool eachCommitted)
{
    // One prepared statement serves each row. OR REPLACE lets the second pass write the same keys
    // again, where a plain INSERT would fail on the primary key.
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t(k, v) VALUES(?, ?)", -1, &st, nullptr);
    // Without BEGIN, SQLite is in autocommit mode and each completed step is its own transaction.
    if (!eachCommitted)
        sq(db, "BEGIN");
    for (int i = 0; i < n; ++i) {
        // Encoded inside the loop, and so inside the caller's clock, because the box store's puts
        // include encoding as well.
        const QByteArray v = encodeValue(registry, cipher, records[i]);
        sqlite3_bind_int64(st, 1, i);
        // SQLITE_TRANSIENT makes SQLite take its own copy. `v` is destroyed at the end of each
        // pass while the binding lasts until the next one replaces it.
        sqlite3_bind_blob(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            fault("sqlite: insert %d: %s", i, sqlite3_errmsg(db));
        // A statement has to be reset after a step before new values can be bound to it.
        sqlite3_reset(st);
    }
    if (!eachCommitted)
        sq(db, "COMMIT");
    sqlite3_finalize(st);
}

// Each key read by its own statement and decoded as the box decodes it.
void firstGetsSqlite(sqlite3 *db, KestoImpl &registry, const KestoCipher *cipher, const std::vector<quint32> &keys)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = ?", -1, &st, nullptr);
    for (quint32 k : keys) {
        sqlite3_bind_int64(st, 1, k);
        // Declared anew for each key, so a key without a row leaves it null and checkRecord()
        // reports it, not the record of the key before.
        std::shared_ptr<BenchEntry> e;
        if (sqlite3_step(st) == SQLITE_ROW)
            e = decodeValue(registry, cipher, static_cast<const char *>(sqlite3_column_blob(st, 0)),
                            size_t(sqlite3_column_bytes(st, 0)));
        checkRecord("sqlite", e, k);
        // The reset comes after decoding, because it ends the life of the blob pointer.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Follows the same order as runKesto(): batch, overwrite, random gets, reopen and load, compact,
// reopen and load, first gets. The database is closed between phases so that each load includes
// opening the file.
Figures runSqlite(const Config &c, const std::vector<std::shared_ptr<BenchEntry>> &records, const QString &dir)
{
    Figures f;
    KestoImpl registry;
    registerAdapters(registry);
    auto cipher = c.encrypted ? std::make_shared<KestoAesCipher>(benchKey()) : nullptr;
    const QString path = dir + "/bench.sqlite";
    sqlite3 *db = openSqlite(path);
    // An INTEGER PRIMARY KEY is the table's own row id, so a lookup by k goes straight to the row
    // with no second index to read or store.
    sq(db, "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB NOT NULL)");

    auto t = Clock::now();
    insertSqlite(db, registry, cipher.get(), records, c.n, false);
    f.batchPut = since(t);
    t = Clock::now();
    insertSqlite(db, registry, cipher.get(), records, c.n, true); // the same keys again
    f.singlePuts = since(t);

    const auto keys = randomKeys(c.n, c.gets);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = ?", -1, &st, nullptr);
    t = Clock::now();
    // The lengths are summed so that each get touches its result without decoding it. Preparing
    // the statement is left out of the time, while binding and resetting are in it.
    qint64 bytes = 0;
    int missing = 0;
    for (quint32 k : keys) {
        sqlite3_bind_int64(st, 1, k);
        if (sqlite3_step(st) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(st, 0);
        else
            ++missing;
        sqlite3_reset(st);
    }
    f.gets = since(t);
    // An unfinalized statement would make the sqlite3_close() below refuse to close the
    // connection.
    sqlite3_finalize(st);
    if (missing || bytes <= 0)
        fault("sqlite: %d random gets found nothing", missing);
    // Moves the write-ahead log into the database file and empties it, outside any timed part, so
    // the next open does not have to read the rows from the log.
    sq(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);

    std::vector<std::shared_ptr<BenchEntry>> loaded;
    t = Clock::now();
    db = openSqlite(path);
    const int live = scanSqlite(db, registry, cipher.get(), loaded);
    f.openObsolete = since(t);
    if (live != c.n)
        fault("sqlite: wrong rows %d", live);
    // Releases the first load before the second. Otherwise the peak would count two full sets of
    // decoded records.
    loaded.clear();

    // The compacted file on disk, as the box store's compaction leaves it: the vacuum, then the
    // checkpoint that writes it into the database file, synced.
    t = Clock::now();
    // Applies to this connection only. The next openSqlite() sets the new one back to OFF.
    sq(db, "PRAGMA synchronous=FULL");
    sq(db, "VACUUM");
    sq(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    f.compact = since(t);
    sqlite3_close(db);
    // Measured after the checkpoint and the close, when the compacted content is in this one file
    // and none of it is left in the log.
    f.fileSize = double(QFileInfo(path).size());

    t = Clock::now();
    db = openSqlite(path);
    const int rows = scanSqlite(db, registry, cipher.get(), loaded);
    f.openLoad = since(t);
    if (rows != c.n)
        fault("sqlite: wrong rows %d", rows);

    f.peakRssKb = peakRssKb();
    const auto firstKeys = shuffledKeys(c.n);
    t = Clock::now();
    firstGetsSqlite(db, registry, cipher.get(), firstKeys);
    f.firstGets = since(t);
    sqlite3_close(db);
    return f;
}

// ---- LMDB ----
// Commits reach the page cache and are not synced, as the box store's writes.
MDB_env *openLmdb(const QString &dir)
{
    // The folder must exist before mdb_env_open(), which does not create it; runLmdb() makes both
    // of its folders first.
    MDB_env *env = nullptr;
    mdb_env_create(&env);
    // The map size is the upper limit of the database, here 8 GiB. It reserves address space, not
    // memory, and is set before the open. The cast comes before the shift because 8 << 30 does not
    // fit in an int.
    mdb_env_set_mapsize(env, size_t(8) << 30);
    if (int rc = mdb_env_open(env, QFile::encodeName(dir).constData(), MDB_NOSYNC, 0600))
        fault("lmdb: %s", mdb_strerror(rc));
    return env;
}

// All records in one transaction, or (`eachCommitted`) each put a committed transaction of its own.
void insertLmdb(MDB_env *env, KestoImpl &registry, const KestoCipher *cipher,
                const std::vector<std::shared_ptr<BenchEntry>> &records, int n, bool eachCommitted)
{
    MDB_txn *txn = nullptr;
    MDB_dbi dbi;
    // Used for the first transaction and again after each single commit. MDB_INTEGERKEY compares
    // keys as native integers, which needs keys of one size. The same flag is given at each open
    // of this database.
    const auto begin = [&] {
        if (int rc = mdb_txn_begin(env, nullptr, 0, &txn))
            fault("lmdb: begin: %s", mdb_strerror(rc));
        mdb_dbi_open(txn, nullptr, MDB_INTEGERKEY, &dbi);
    };
    const auto commit = [&] {
        if (int rc = mdb_txn_commit(txn))
            fault("lmdb: commit: %s", mdb_strerror(rc));
    };
    begin();
    for (int i = 0; i < n; ++i) {
        const QByteArray v = encodeValue(registry, cipher, records[i]);
        // The key is pointed to, not passed by value, so it needs a variable of its own. mdb_put()
        // copies key and value into the database, so `k` and `v` may end with this pass.
        quint32 k = quint32(i);
        MDB_val key{sizeof k, &k}, val{size_t(v.size()), const_cast<char *>(v.constData())};
        if (int rc = mdb_put(txn, dbi, &key, &val, 0))
            fault("lmdb: put %d: %s", i, mdb_strerror(rc));
        // The last put is left to the commit after the loop, so no empty transaction is added.
        // With n = 3, commits follow records 0 and 1 here and record 2 below: three puts, three
        // commits.
        if (eachCommitted && i + 1 < n) {
            commit();
            begin();
        }
    }
    commit();
}

// Each key read in a read transaction of its own, as a lookup at a time, and decoded as the box
// decodes it.
void firstGetsLmdb(MDB_env *env, KestoImpl &registry, const KestoCipher *cipher, const std::vector<quint32> &keys)
{
    MDB_dbi dbi;
    {
        // The handle is opened in a transaction that is committed, because LMDB keeps a handle for
        // later transactions only then; an abort would close it.
        MDB_txn *txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        mdb_dbi_open(txn, nullptr, MDB_INTEGERKEY, &dbi);
        mdb_txn_commit(txn);
    }
    for (quint32 k : keys) {
        MDB_txn *txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        MDB_val key{sizeof k, &k}, val;
        std::shared_ptr<BenchEntry> e;
        // The value points into LMDB's memory map and is valid only while the transaction lasts,
        // so it is decoded before the abort below.
        if (mdb_get(txn, dbi, &key, &val) == 0)
            e = decodeValue(registry, cipher, static_cast<const char *>(val.mv_data), val.mv_size);
        mdb_txn_abort(txn);
        checkRecord("lmdb", e, k);
    }
}

// Flushes a file, or a folder's entries, to the disk.
void syncPath(const QString &path)
{
    // A folder can be opened read-only and synced like a file. Syncing a file does not promise
    // that its name in the folder is on disk, which is why runLmdb() calls this for both.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        fault("could not sync %s", qPrintable(path));
    // The descriptor is closed even when the sync failed; only a failed open leaves nothing to
    // close.
    if (fd >= 0)
        ::close(fd);
}

// Appends to `out` and returns the row count, like scanSqlite(). The count is the check: an error
// in the middle ends the loop just as the end of the data does, and the caller then sees too few
// rows.
int scanLmdb(MDB_env *env, KestoImpl &registry, const KestoCipher *cipher, std::vector<std::shared_ptr<BenchEntry>> &out)
{
    MDB_txn *txn;
    MDB_dbi dbi;
    MDB_cursor *cur;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    mdb_dbi_open(txn, nullptr, MDB_INTEGERKEY, &dbi);
    mdb_cursor_open(txn, dbi, &cur);
    MDB_val key, val;
    int rows = 0;
    // On a cursor that has not been placed yet, MDB_NEXT gives the first record, so no separate
    // step to the start is needed.
    while (mdb_cursor_get(cur, &key, &val, MDB_NEXT) == 0) {
        out.push_back(decodeValue(registry, cipher, static_cast<const char *>(val.mv_data), val.mv_size));
        ++rows;
    }
    // In a read-only transaction the cursor is not closed by ending the transaction, so it is
    // closed here.
    mdb_cursor_close(cur);
    mdb_txn_abort(txn);
    return rows;
}

// Runs the phases in the order of runSqlite(), except that compaction writes a second environment
// in its own folder. The final load and the first gets use that copy, not the original.
Figures runLmdb(const Config &c, const std::vector<std::shared_ptr<BenchEntry>> &records, const QString &dir)
{
    Figures f;
    KestoImpl registry;
    registerAdapters(registry);
    auto cipher = c.encrypted ? std::make_shared<KestoAesCipher>(benchKey()) : nullptr;
    const QString path = dir + "/lmdb";
    const QString copy = dir + "/lmdb-compact";
    QDir().mkpath(path);
    QDir().mkpath(copy);
    MDB_env *env = openLmdb(path);

    auto t = Clock::now();
    insertLmdb(env, registry, cipher.get(), records, c.n, false);
    f.batchPut = since(t);
    t = Clock::now();
    insertLmdb(env, registry, cipher.get(), records, c.n, true);
    f.singlePuts = since(t);

    const auto keys = randomKeys(c.n, c.gets);
    MDB_txn *txn;
    MDB_dbi dbi;
    // One read transaction spans all the random gets, so its cost is not in the time of each get.
    // The first gets further down open one for each key instead.
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    mdb_dbi_open(txn, nullptr, MDB_INTEGERKEY, &dbi);
    t = Clock::now();
    qint64 bytes = 0;
    int missing = 0;
    for (quint32 k : keys) {
        MDB_val key{sizeof k, &k}, val;
        if (mdb_get(txn, dbi, &key, &val) == 0)
            bytes += qint64(val.mv_size);
        else
            ++missing;
    }
    f.gets = since(t);
    // The read transaction has to end before the environment is closed.
    mdb_txn_abort(txn);
    if (missing || bytes <= 0)
        fault("lmdb: %d random gets found nothing", missing);
    // With MDB_NOSYNC the commits were not flushed, so this forces them to disk outside the clock.
    // The load and the compaction that follow then do not share the disk with those late writes.
    mdb_env_sync(env, 1);
    mdb_env_close(env);

    std::vector<std::shared_ptr<BenchEntry>> loaded;
    t = Clock::now();
    env = openLmdb(path);
    const int live = scanLmdb(env, registry, cipher.get(), loaded);
    f.openObsolete = since(t);
    if (live != c.n)
        fault("lmdb: wrong rows %d", live);
    loaded.clear();

    // The compacted copy on disk, as the box store's compaction leaves its file: synced with its folder.
    t = Clock::now();
    if (int rc = mdb_env_copy2(env, QFile::encodeName(copy).constData(), MDB_CP_COMPACT))
        fault("lmdb: copy: %s", mdb_strerror(rc));
    syncPath(copy + "/data.mdb");
    syncPath(copy);
    f.compact = since(t);
    // The source stays open while it is copied, and is closed after the clock has stopped.
    mdb_env_close(env);
    f.fileSize = double(QFileInfo(copy + "/data.mdb").size());

    t = Clock::now();
    env = openLmdb(copy);
    const int rows = scanLmdb(env, registry, cipher.get(), loaded);
    f.openLoad = since(t);
    if (rows != c.n)
        fault("lmdb: wrong rows %d", rows);

    f.peakRssKb = peakRssKb();
    const auto firstKeys = shuffledKeys(c.n);
    t = Clock::now();
    firstGetsLmdb(env, registry, cipher.get(), firstKeys);
    f.firstGets = since(t);
    mdb_env_close(env);
    return f;
}

// The values are used as indexes into kEngineNames and the result arrays in main(), and as bit
// positions in Config::engines. Reordering them means changing those as well.
enum Engine { EngineKesto, EngineSqlite, EngineLmdb };
const char *kEngineNames[] = {"box store", "SQLite", "LMDB"};

// Runs one engine in a child process and returns its figures (with its peak memory).
Figures runChild(Engine engine, const Config &c)
{
    const auto figures = bench::inChild<Figures>([&] {
        // Made here, not inherited: touching inherited pages would charge every engine for
        // copy-on-write faults.
        const auto records = makeRecords(c.n);
        // Each run has a new folder under the chosen one, removed when `tmp` goes out of scope, so
        // no run finds files of an earlier one.
        QTemporaryDir tmp(c.dir + "/run_XXXXXX");
        Figures f = engine == EngineKesto ? runKesto(c, records, tmp.path())
                    : engine == EngineSqlite ? runSqlite(c, records, tmp.path())
                                             : runLmdb(c, records, tmp.path());
        // g_faults lives in the child's memory and the parent's copy does not change, so the count
        // has to travel with the figures.
        f.faults = g_faults;
        return f;
    });
    // No figures came back, so zeros are returned with one fault. The caller still gets an entry
    // for this run, and main() ends with an error.
    if (!figures) {
        std::fprintf(stderr, "%s run failed\n", kEngineNames[engine]);
        Figures failed;
        failed.faults = 1;
        return failed;
    }
    return *figures;
}

} // namespace

// Runs the plain and then the encrypted comparison and prints a table for each. It returns 1 if
// any child reported a fault, and the tables are printed even then.
int main(int argc, char **argv)
{
    Config c;
    c.dir = QDir::currentPath();
    // Options come in pairs of name and value. A last name without a value is ignored, and an
    // unknown name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString a = QString::fromUtf8(argv[i]);
        if (a == "--n")
            c.n = std::atoi(argv[i + 1]);
        else if (a == "--gets")
            c.gets = std::atoi(argv[i + 1]);
        else if (a == "--runs")
            c.runs = std::atoi(argv[i + 1]);
        else if (a == "--dir")
            c.dir = QString::fromUtf8(argv[i + 1]);
        else if (a == "--only") // one engine alone, for profiling: kesto, sqlite or lmdb
            c.engines = a.size() && QByteArray(argv[i + 1]) == "sqlite" ? 2 : QByteArray(argv[i + 1]) == "lmdb" ? 4 : 1;
    }
    {
        // A sample of at most 2000 records is enough for the average. The generator draws record
        // by record, so these are the same as the first records of the full set. The block frees
        // them before the children start.
        const auto records = makeRecords(std::min(c.n, 2000));
        KestoImpl registry;
        registerAdapters(registry);
        qint64 total = 0;
        for (const auto &r : records)
            total += encodeValue(registry, nullptr, r).size();
        std::printf("records: %d, average encoded value %.0f bytes, gets: %d, runs: %d (medians)\n", c.n,
                    double(total) / double(records.size()), c.gets, c.runs);
    }
    std::printf(
        "\nThe work of each row, the same on every side:\n"
        "  batch put      all records at once: one putAll / one transaction (SQLite, LMDB)\n"
        "  single puts    the same keys again, each put done before the next: the box's put awaited /\n"
        "                 one committed transaction a put (SQLite, LMDB)\n"
        "  random gets    random keys: the box hands out the values it holds decoded in memory (those\n"
        "                 just put); SQLite and LMDB hand out the stored bytes, undecoded\n"
        "  first gets     every key once in a random order, after a reopen: the box opened as the\n"
        "                 program opens its dictionary (values decoded when first read); SQLite and LMDB\n"
        "                 read the same bytes and decode them the same way\n"
        "  open + load    every value read back and decoded\n"
        "Durability: puts reach the page cache with no fsync on any side (box store: write without\n"
        "  fsync; SQLite: WAL, synchronous=OFF; LMDB: MDB_NOSYNC). Compaction ends on disk on every\n"
        "  side (box store: the new file and its folder synced; SQLite: VACUUM and checkpoint under\n"
        "  synchronous=FULL; LMDB: compacting copy, then the copy and its folder synced).\n");
    // Text still in the buffer when a child process is made would be copied into it and could be
    // printed a second time.
    std::fflush(stdout);
    int faults = 0;

    for (bool encrypted : {false, true}) {
        c.encrypted = encrypted;
        std::vector<Figures> runs[3];
        // The engines take turns within each run, so a slow spell of the machine is spread over
        // them and does not fall on one engine's runs in a row. An engine that is not selected
        // gets zeros, which keeps the three lists equally long.
        for (int r = 0; r < c.runs; ++r)
            for (int e = 0; e < 3; ++e)
                runs[e].push_back((c.engines & (1 << e)) ? runChild(Engine(e), c) : Figures{});
        for (int e = 0; e < 3; ++e)
            for (const Figures &f : runs[e])
                faults += f.faults;
        Figures m[3];
        for (int e = 0; e < 3; ++e) {
            // Each figure has its own median, so the values in one column may come from different
            // runs.
            const auto pick = [&](double Figures::*field) { return bench::medianOf(runs[e], field); };
            m[e].batchPut = pick(&Figures::batchPut);
            m[e].singlePuts = pick(&Figures::singlePuts);
            m[e].gets = pick(&Figures::gets);
            m[e].firstGets = pick(&Figures::firstGets);
            m[e].openObsolete = pick(&Figures::openObsolete);
            m[e].compact = pick(&Figures::compact);
            m[e].openLoad = pick(&Figures::openLoad);
            m[e].fileSize = pick(&Figures::fileSize);
            m[e].peakRssKb = pick(&Figures::peakRssKb);
        }
        std::printf("\n== %s values ==\n", encrypted ? "encrypted (AES-256-CBC)" : "plain");
        std::printf("%-34s %12s %12s %12s %10s %10s\n", "figure", kEngineNames[0], kEngineNames[1], kEngineNames[2],
                    "vs SQLite", "vs LMDB");
        // Time figures: ratio = peer time / our time (above 1: the box store is faster).
        auto timeRow = [&](const char *name, double Figures::*field, double ops) {
            // With `ops` above zero the row shows a rate: 100000 records in 0.5 s print as
            // 200000/s. With 0 it shows the seconds themselves, for work done once on the whole
            // store.
            std::printf("%-34s", name);
            for (int e = 0; e < 3; ++e) {
                if (ops > 0)
                    std::printf(" %9.0f/s ", ops / (m[e].*field));
                else
                    std::printf(" %10.3f s", m[e].*field);
            }
            // Taken from the times even when the row shows rates: 0.6 s for SQLite against 0.3 s
            // for the box store gives 2.00x. Engines left out by --only hold zeros, so ratios with
            // them carry no meaning.
            std::printf(" %9.2fx %9.2fx\n", (m[1].*field) / (m[0].*field), (m[2].*field) / (m[0].*field));
        };
        timeRow("batch put (records/s)", &Figures::batchPut, c.n);
        timeRow("single puts (records/s)", &Figures::singlePuts, c.n);
        timeRow("random gets (gets/s)", &Figures::gets, c.gets);
        timeRow("first gets, decoded (gets/s)", &Figures::firstGets, c.n);
        timeRow("open + load, obsolete = live", &Figures::openObsolete, 0);
        timeRow("compaction / VACUUM / copy", &Figures::compact, 0);
        timeRow("open + full load", &Figures::openLoad, 0);
        // Size figures: ratio = our size / peer size (below 1: the box store is smaller).
        std::printf("%-34s %10.1f MB %9.1f MB %9.1f MB %9.2fx %9.2fx\n", "file size after compaction",
                    m[0].fileSize / 1e6, m[1].fileSize / 1e6, m[2].fileSize / 1e6, m[0].fileSize / m[1].fileSize,
                    m[0].fileSize / m[2].fileSize);
        // The peak is in kilobytes and the file size in bytes, hence 1e3 here and 1e6 in the row
        // above to reach megabytes.
        std::printf("%-34s %10.1f MB %9.1f MB %9.1f MB %9.2fx %9.2fx\n", "peak memory (to the full load)",
                    m[0].peakRssKb / 1e3, m[1].peakRssKb / 1e3, m[2].peakRssKb / 1e3, m[0].peakRssKb / m[1].peakRssKb,
                    m[0].peakRssKb / m[2].peakRssKb);
    }
    std::fflush(stdout);
    std::printf("\nTime ratios are the peer's time over the box store's (above 1: the box store is faster);\n"
                "size and memory ratios are the box store's over the peer's (below 1: smaller).\n");
    // Counts both tables together, so one fault in either makes the exit code non-zero for a
    // calling script.
    if (faults > 0) {
        std::fprintf(stderr, "\n%d faults: the figures above are not to be trusted\n", faults);
        return 1;
    }
    return 0;
}
