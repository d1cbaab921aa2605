#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// Answers the two offline-dictionary searches without walking every entry:
// lower-cased word form -> entry keys, and a case-sensitive prefix index that
// keeps the first 20 entry keys for every prefix shared by many forms.
// Immutable once built, so it can be built on a worker thread and read anywhere.
class DictionarySearchIndex
{
public:
    static constexpr int kSteamLimit = 20;

    struct Source
    {
        int key = 0;
        QStringList forms; // the entry's word forms, in stored order
    };

    static std::shared_ptr<const DictionarySearchIndex> build(std::vector<Source> entries);

    // Keys, ascending and distinct, of the entries with a form whose lower case is lowerWord.
    std::vector<int> wordKeys(const QString &lowerWord) const;

    // At most 20 keys, ascending, of the entries with a form that begins with prefix.
    std::vector<int> steamEntryKeys(const QString &prefix) const;

    qsizetype entryCount() const { return _entryCount; }

private:
    struct Form
    {
        QString text;
        quint64 head; // the first four UTF-16 units, so most comparisons in the sorts need no text
        int key;
    };
    struct Top
    {
        std::array<int, kSteamLimit> keys;
        int count = 0;
    };

    void buildPrefixes(size_t lo, size_t hi, qsizetype depth);

    std::vector<Form> _byLower; // sorted by (lower-case text, key)
    std::vector<Form> _byText;  // sorted by (text, key)
    QHash<QString, Top> _heavyPrefixes;
    qsizetype _entryCount = 0;
};
