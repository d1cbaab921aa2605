#include "data/datasource/local/dictionary_search_index.h"
#include "data/datasource/local/lite_db_archive.h"
#include "data/datasource/local/local_db_defaults.h"
#include "data/datasource/local/local_db_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using Sources = std::vector<DictionarySearchIndex::Source>;

// The searches as plain walks over the entries in key order.
std::vector<int> walkWord(const Sources &lowered, const QString &word)
{
    std::vector<int> out;
    const QString w = word.toLower();
    for (const auto &e : lowered)
        for (const auto &f : e.forms)
            if (f == w) {
                out.push_back(e.key);
                break;
            }
    return out;
}

std::vector<int> walkSteam(const Sources &s, const QString &prefix)
{
    std::vector<int> out;
    for (const auto &e : s) {
        for (const auto &f : e.forms)
            if (f.startsWith(prefix)) {
                out.push_back(e.key);
                break;
            }
        if (out.size() == 20)
            break;
    }
    return out;
}

Sources lowerForms(Sources s)
{
    for (auto &e : s)
        for (auto &f : e.forms)
            f = f.toLower();
    return s;
}

Sources smallTable()
{
    Sources s;
    s.push_back({1, {"run", "runs", "ran", "running"}});
    s.push_back({2, {"Run", "RUN"}});
    s.push_back({3, {}});
    s.push_back({4, {"runway"}});
    s.push_back({5, {""}});
    for (int k = 10; k < 40; ++k)
        s.push_back({k, {QStringLiteral("ab%1").arg(k)}});
    return s;
}

TEST(DictionarySearchIndex, SmallTableAnswersLikeTheWalk)
{
    const Sources s = smallTable();
    const auto index = DictionarySearchIndex::build(s);
    for (const char *w : {"run", "RUN", "Run", "ran", "", "runway", "nothing", "ab1"})
        EXPECT_EQ(index->wordKeys(QString::fromUtf8(w).toLower()), walkWord(lowerForms(s), QString::fromUtf8(w))) << w;
    for (const char *p : {"", "r", "ru", "Ru", "run", "ab", "ab1", "ab3", "zzz", "runways"})
        EXPECT_EQ(index->steamEntryKeys(QString::fromUtf8(p)), walkSteam(s, QString::fromUtf8(p))) << p;
    EXPECT_EQ(index->steamEntryKeys("ab").size(), 20u);
}

Sources generatedAsset()
{
    const QString path = QStringLiteral(VESK_BINARY_DIR "/bin/" VESK_DICTIONARY_ASSET_DEFAULT);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    auto archive = LiteDbArchive::read(f.readAll(), getLiteDbPassword(LocalDbSettings::defaults()).toUtf8());
    const QJsonArray list = QJsonDocument::fromJson(archive.firstFile).array();
    Sources s;
    s.reserve(size_t(list.size()));
    for (const auto &v : list) {
        const QJsonObject o = v.toObject();
        DictionarySearchIndex::Source e{o.value("i").toInt(), {}};
        for (const auto &st : o.value("st").toArray())
            e.forms.append(st.toObject().value("t").toString());
        s.push_back(std::move(e));
    }
    return s;
}

TEST(DictionarySearchIndex, WholeGeneratedAssetAnswersLikeTheWalk)
{
    const Sources s = generatedAsset();
    ASSERT_GT(s.size(), 100000u) << "the build makes the dictionary asset";
    const auto index = DictionarySearchIndex::build(s);

    QRandomGenerator rng(8);
    QStringList words{"", "a", "A", "Run", "run", "zz", "New", "new york", "x-ray", "\u00e9"};
    QStringList prefixes{"", "a", "A", "Ru", "ru", "new", "New ", "zzzz", "q", "1"};
    for (int i = 0; i < 120; ++i) {
        const auto &e = s[size_t(rng.bounded(qint64(s.size())))];
        if (e.forms.isEmpty())
            continue;
        const QString f = e.forms[rng.bounded(e.forms.size())];
        words << f << f.toUpper();
        prefixes << f.left(1 + rng.bounded(qMax(1, int(f.size()))));
    }
    const Sources lowered = lowerForms(s);
    for (const auto &w : words)
        ASSERT_EQ(index->wordKeys(w.toLower()), walkWord(lowered, w)) << w.toStdString();
    for (const auto &p : prefixes)
        ASSERT_EQ(index->steamEntryKeys(p), walkSteam(s, p)) << p.toStdString();
}

} // namespace
