/*
 * Turns the text of a JSON list into dictionary entries in ascending id order, one for each id.
 * decode checks the encoding, deals with null and with values that are not lists, and has
 * splitArray find where each element lies without parsing it. Pool threads then parse the elements
 * in chunks, each into the slot of its own position, and the filled slots are sorted and thinned
 * at the end. When entries fail, the one lowest in the list is reported, whatever order the
 * threads ran in.
 */
#include "data/datasource/local/lite_db_entries.h"

#include "core/util/json/json_error.h"

#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <optional>

namespace {

// The four blanks JSON allows; std::isspace would also take form feed and vertical tab, and
// depends on the locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

[[noreturn]] void malformed(qsizetype offset, const char *what)
{
    throw JsonDecodeError(QStringLiteral("Malformed dictionary JSON at offset %1: %2").arg(offset).arg(QLatin1String(what)));
}

void checkUtf8(const QByteArray &text)
{
    // Decoded in slices and thrown away: only the verdict is needed.
    QStringDecoder decoder(QStringDecoder::Utf8);
    constexpr qsizetype slice = 1 << 20;
    for (qsizetype at = 0; at < text.size(); at += slice) {
        // Converting to QString is what runs the decoding, as decode() returns a lazy object. The
        // decoder keeps its state between calls, so a character cut in two by a slice boundary is
        // not an error.
        QString part = decoder.decode(QByteArrayView(text).sliced(at, std::min(slice, text.size() - at)));
        if (decoder.hasError())
            throw JsonDecodeError(QStringLiteral("The dictionary file is not valid UTF-8 text"));
    }
    if (decoder.hasError())
        throw JsonDecodeError(QStringLiteral("The dictionary file is not valid UTF-8 text"));
}

// A thread of the pool that waits for work it handed to the same pool gives up its place meanwhile:
// the import decodes from one of the pool's threads, and would otherwise leave the decoding one
// thread fewer than the pool has.
class PoolPlaceGivenUp
{
public:
    // A caller from outside the pool holds no place in it; _pool is then null and the destructor
    // gives nothing back either.
    explicit PoolPlaceGivenUp(QThreadPool *pool)
        : _pool(pool->contains(QThread::currentThread()) ? pool : nullptr)
    {
        if (_pool)
            _pool->releaseThread();
    }
    ~PoolPlaceGivenUp()
    {
        if (_pool)
            _pool->reserveThread();
    }
    // A copy would take the place back a second time.
    PoolPlaceGivenUp(const PoolPlaceGivenUp &) = delete;
    PoolPlaceGivenUp &operator=(const PoolPlaceGivenUp &) = delete;

private:
    QThreadPool *_pool;
};

struct Slice
{
    qsizetype begin;
    qsizetype length;
};

// Finds the top-level elements of the array that starts at `at`. Strings and
// nesting are followed only far enough to know where an element ends; each
// element is then parsed strictly on its own.
std::vector<Slice> splitArray(const QByteArray &text, qsizetype at)
{
    // In [1, {"a":[2,3]}] the slices are {1, 1} and {4, 11}: the comma at offset 11 lies at depth
    // 2 and ends nothing.
    const char *p = text.constData();
    const qsizetype n = text.size();
    std::vector<Slice> out;
    ++at; // '['
    while (at < n && isSpace(p[at]))
        ++at;
    // The empty list is handled apart because the loop below demands an element: [] gives no
    // slices, while [1,] fails with a missing element.
    if (at < n && p[at] == ']') {
        ++at;
    } else {
        for (;;) {
            while (at < n && isSpace(p[at]))
                ++at;
            const qsizetype begin = at;
            int depth = 0;
            while (at < n) {
                const char c = p[at];
                if (c == '"') {
                    ++at;
                    // A backslash takes the next character with it, so an escaped quote does not
                    // end the text. The step may pass the end, which the check after the loop
                    // catches.
                    while (at < n && p[at] != '"')
                        at += p[at] == '\\' ? 2 : 1;
                    if (at >= n)
                        malformed(begin, "unterminated text");
                    ++at;
                    continue;
                }
                // Both kinds of bracket share one count. A mismatch such as [[}] yields the slice
                // [} here and is refused when that element is parsed.
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (c == ',' && depth == 0) {
                    break;
                }
                ++at;
            }
            if (at >= n)
                malformed(begin, "unterminated list");
            qsizetype end = at;
            while (end > begin && isSpace(p[end - 1]))
                --end;
            if (end == begin)
                malformed(begin, "missing list element");
            out.push_back({begin, end - begin});
            if (p[at] == ']') {
                ++at;
                break;
            }
            if (p[at] != ',')
                malformed(at, "expected a comma");
            ++at;
        }
    }
    while (at < n && isSpace(p[at]))
        ++at;
    if (at != n)
        malformed(at, "text after the list");
    return out;
}

} // namespace

std::vector<DictionaryEntry> LiteDbEntries::decode(const QByteArray &text, const Progress &progress)
{
    checkUtf8(text);
    qsizetype at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at == text.size())
        malformed(at, "no value");
    const QByteArrayView rest = QByteArrayView(text).sliced(at);
    if (rest.startsWith("null")) {
        // A JSON null holds no entries; anything after it must still be blank.
        qsizetype after = at + 4;
        while (after < text.size() && isSpace(text[after]))
            ++after;
        if (after != text.size())
            malformed(after, "text after null");
        return {};
    }
    if (text[at] != '[') {
        // Valid JSON of another kind is still not a list of entries.
        JsonValue::parse(text);
        throw JsonDecodeError(QStringLiteral("The dictionary file does not hold a list"));
    }

    const std::vector<Slice> slices = splitArray(text, at);
    const qsizetype total = qsizetype(slices.size());
    std::vector<std::optional<DictionaryEntry>> decoded(slices.size());

    // Chunks keep the per-task overhead small next to the parsing.
    constexpr qsizetype chunk = 2048;
    // Rounds up: 5000 elements make (5000 + 2047) / 2048 = 3 chunks, the last covering 4096 to
    // 4999.
    std::vector<qsizetype> chunks((total + chunk - 1) / chunk);
    std::iota(chunks.begin(), chunks.end(), 0);
    std::atomic<qsizetype> done{0};
    std::mutex failureLock;
    qsizetype failedAt = -1;
    QString failure;
    bool argumentFailure = false;

    const PoolPlaceGivenUp waiting(QThreadPool::globalInstance());
    QtConcurrent::blockingMap(QThreadPool::globalInstance(), chunks, [&](qsizetype c) {
        const qsizetype from = c * chunk, to = std::min(total, from + chunk);
        for (qsizetype i = from; i < to; ++i) {
            {
                std::lock_guard lock(failureLock);
                // A chunk stops only for a failure before its own position. If element 3000 fails
                // first, chunk 0 goes on, and a failure at 7 replaces it in the report.
                if (failedAt >= 0 && failedAt < i)
                    return;
            }
            try {
                const Slice &s = slices[size_t(i)];
                const QByteArray element = QByteArray::fromRawData(text.constData() + s.begin, s.length);
                decoded[size_t(i)] = DictionaryEntry::fromJson(JsonValue::parse(element));
            } catch (const std::exception &e) {
                std::lock_guard lock(failureLock);
                if (failedAt < 0 || i < failedAt) {
                    failedAt = i;
                    failure = QString::fromUtf8(e.what());
                    // The kind is noted here because the exception ends with this block; the
                    // calling thread throws the matching type later.
                    argumentFailure = dynamic_cast<const JsonArgumentError *>(&e) != nullptr;
                }
                return;
            }
        }
        // fetch_add returns the count before the addition, hence the second term. progress runs on
        // the pool's threads, possibly several at once, and its counts may arrive out of order.
        const qsizetype now = done.fetch_add(to - from) + (to - from);
        if (progress)
            progress(now, total);
    });
    if (failedAt >= 0) {
        const QString message = QStringLiteral("Dictionary entry %1: %2").arg(failedAt).arg(failure);
        if (argumentFailure)
            throw JsonArgumentError(message);
        throw JsonDecodeError(message);
    }

    // Ascending ids; of equal ids the later element wins.
    std::vector<qsizetype> order(slices.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable: equal ids keep their order in the list, which the loop below relies
    // on. With no failure recorded, every slot holds an entry.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return decoded[size_t(a)]->id < decoded[size_t(b)]->id;
    });
    std::vector<DictionaryEntry> out;
    out.reserve(order.size());
    // Ids 5, 2, 5 sort to positions 1, 0, 2; position 0 is skipped because the next id is also 5,
    // so elements 1 and 2 remain.
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && decoded[size_t(order[k + 1])]->id == decoded[size_t(order[k])]->id)
            continue;
        out.push_back(std::move(*decoded[size_t(order[k])]));
        decoded[size_t(order[k])].reset();
    }
    return out;
}
