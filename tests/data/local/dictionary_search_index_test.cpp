/*
 * Checks DictionarySearchIndex against plain loops that give the same answers slowly. Both tests
 * build an index from a table of keys and forms, then compare wordKeys with walkWord and
 * steamEntryKeys with walkSteam. Word search matches a whole form whatever its case, while prefix
 * search respects case and stops at 20 entries.
 */
#include "data/datasource/local/dictionary_search_index.h"


#include <gtest/gtest.h>

namespace {

using Sources = std::vector<DictionarySearchIndex::Source>;
using Keys = std::vector<DictionarySearchIndex::EntryKey>;

// The searches as plain walks over the entries in key order.
Keys walkWord(const Sources &lowered, const QString &word)
{
    // Expects forms that are already lowered and lowers just the word. Leaving the inner loop at
    // the first match lists an entry once, even if two of its forms match, as with Run and RUN.
    Keys out;
    const QString w = word.toLower();
    for (const auto &e : lowered)
        for (const auto &f : e.forms)
            if (f == w) {
                out.push_back(e.key);
                break;
            }
    return out;
}

Keys walkSteam(const Sources &s, const QString &prefix)
{
    Keys out;
    for (const auto &e : s) {
        for (const auto &f : e.forms)
            if (f.startsWith(prefix)) {
                out.push_back(e.key);
                break;
            }
        // The limit counts matching entries, not forms.
        if (out.size() == 20)
            break;
    }
    return out;
}

// Takes the table by value, so the caller's original keeps its case for walkSteam.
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
    // Lower cases beyond ASCII, one of them longer than its form.
    s.push_back({6, {QStringLiteral("Äpfel"), QStringLiteral("İstanbul"), QStringLiteral("دویدن")}});
    // Thirty entries share the prefix ab, more than the limit of 20, while ab1 matches just the
    // ten keys 10 to 19.
    for (DictionarySearchIndex::EntryKey k = 10; k < 40; ++k)
        s.push_back({k, {QStringLiteral("ab%1").arg(k)}});
    return s;
}

TEST(DictionarySearchIndex, SmallTableAnswersLikeTheWalk)
{
    const Sources s = smallTable();
    const auto index = DictionarySearchIndex::build(s);
    // The index is asked with a lowered word, whereas walkWord does its own lowering.
    for (const char *w : {"run", "RUN", "Run", "ran", "", "runway", "nothing", "ab1", "äpfel", "ÄPFEL", "İstanbul", "istanbul", "دویدن"})
        EXPECT_EQ(index->wordKeys(QString::fromUtf8(w).toLower()), walkWord(lowerForms(s), QString::fromUtf8(w))) << w;
    for (const char *p : {"", "r", "ru", "Ru", "run", "ab", "ab1", "ab3", "zzz", "runways", "Äp", "äp", "İ", "دو"})
        EXPECT_EQ(index->steamEntryKeys(QString::fromUtf8(p)), walkSteam(s, QString::fromUtf8(p))) << p;
    EXPECT_EQ(index->steamEntryKeys("ab").size(), 20u);
}

// Large enough that the forms are gathered by several threads, each a run of entries: the
// answers are still those of the walk, in key order, across the runs' borders.
TEST(DictionarySearchIndex, LargeTableAnswersLikeTheWalk)
{
    Sources s;
    for (DictionarySearchIndex::EntryKey k = 0; k < 30000; ++k) {
        // Stems repeat every 997 entries, so w0 occurs in 31 entries spread over the table, while
        // x with the running number is unique. The odd keys keep a key from being mistaken for a
        // position.
        const QString stem = QStringLiteral("w%1").arg(k % 997);
        s.push_back({k * 2 + 1, {stem, stem.toUpper() + QStringLiteral("s"), QStringLiteral("x%1").arg(k)}});
    }
    const auto index = DictionarySearchIndex::build(s);
    EXPECT_EQ(index->entryCount(), 30000);
    const Sources lowered = lowerForms(s);
    for (const char *w : {"w0", "W5S", "w996", "x29999", "x0", "w997", "ws"})
        EXPECT_EQ(index->wordKeys(QString::fromUtf8(w).toLower()), walkWord(lowered, QString::fromUtf8(w))) << w;
    for (const char *p : {"", "w", "W", "w99", "W99", "x2999", "x15000", "y"})
        EXPECT_EQ(index->steamEntryKeys(QString::fromUtf8(p)), walkSteam(s, QString::fromUtf8(p))) << p;
}

} // namespace
