// The offline dictionary on the full generated asset: import time and peak memory,
// reopen time, and the two searches' p50/p99 over 1,000 words (a third misses),
// each next to the walk over every entry measured in the same run.
#include "data/datasource/local/local_db_defaults.h"
#include "data/local/local_store_fixture.h"
#include "data/repository/dictionary_repository_impl.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

template<typename T>
T wait(QFuture<T> f)
{
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

long peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    QTemporaryDir dir;
    KestoImpl kesto;
    LocalDbSettings settings = LocalDbSettings::defaults();
    settings.dictionaryAssetPath = QStringLiteral(VESK_BINARY_DIR "/bin/" VESK_DICTIONARY_ASSET_DEFAULT);
    wait(LocalDatabase::getDatabase(dir.path(), kesto));
    auto box = wait(LocalDatabase::getLiteDatabaseEntries(settings, kesto));
    auto entries = std::make_shared<EntriesDbServiceImpl>(box);
    DictionaryRepositoryImpl repo(nullptr, entries, settings);

    QElapsedTimer t;
    t.start();
    const auto r = wait(repo.initLiteDb());
    const qint64 importMs = t.elapsed();
    wait(entries->indexReady());
    const qint64 indexedMs = t.elapsed();
    if (!r.isSuccess) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    const long importPeak = peakRssMb();
    const qsizetype count = box->length();

    entries.reset();
    wait(box->close());
    t.restart();
    box = wait(LocalDatabase::getLiteDatabaseEntries(settings, kesto));
    const qint64 openMs = t.elapsed();
    entries = std::make_shared<EntriesDbServiceImpl>(box);
    wait(entries->indexReady());
    const qint64 reopenMs = t.elapsed();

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
    const auto word = percentiles(words, [&](const QString &w) { return entries->searchWord(w); });
    const auto steam = percentiles(words, [&](const QString &w) { return entries->searchSteam(w.left(3)); });
    const QStringList few = words.mid(0, 30);
    const auto walkWord = percentiles(few, [&](const QString &w) { return entries->walkSearchWord(w); });
    const auto walkSteam = percentiles(few, [&](const QString &w) { return entries->walkSearchSteam(w.left(3)); });

    std::printf("entries: %lld\n", (long long)count);
    std::printf("import: %lld ms (index ready at %lld ms), peak RSS %ld MB\n", importMs, indexedMs, importPeak);
    std::printf("reopen: box %lld ms, index ready %lld ms\n", openMs, reopenMs);
    std::printf("searchWord:  p50 %.1f us  p99 %.1f us   (walk p50 %.0f us: %.0fx)\n", word.first, word.second,
                walkWord.first, walkWord.first / std::max(0.1, word.first));
    std::printf("searchSteam: p50 %.1f us  p99 %.1f us   (walk p50 %.0f us: %.0fx)\n", steam.first, steam.second,
                walkSteam.first, walkSteam.first / std::max(0.1, steam.first));
    wait(kesto.close());
    return 0;
}
