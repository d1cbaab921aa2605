#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// Answers the two offline-dictionary searches without walking every entry:
// lower-cased word form -> entry keys, and a case-sensitive prefix index that
// keeps the first 20 entry keys for every prefix shared by many forms.
// Immutable once built, so it can be built on a worker thread and read anywhere.
// The texts of the forms lie side by side in two buffers (as they are, and lower-cased), so
// building it makes no allocation per form.
class DictionarySearchIndex
{
public:
    static constexpr int kSteamLimit = 20;
    // An entry's key in its box: integer keys there run from 0 to 0xFFFFFFFF, past what an int holds.
    using EntryKey = quint32;

    struct Source
    {
        EntryKey key = 0;
        QStringList forms; // the entry's word forms, in stored order
    };

    // The word forms of a run of entries, as one thread gathers them: their texts side by side.
    class Forms
    {
    public:
        // The forms added next are this entry's.
        void addEntry(EntryKey key)
        {
            _key = key;
            ++_entries;
        }
        void addForm(QStringView form);

    private:
        friend class DictionarySearchIndex;
        struct Item
        {
            quint32 at;
            quint32 size;
            EntryKey key;
        };
        std::vector<char16_t> _text;
        std::vector<Item> _items;
        qsizetype _entries = 0;
        EntryKey _key = 0;
    };

    // Runs in key order, the forms of each entry in stored order.
    static std::shared_ptr<const DictionarySearchIndex> build(std::vector<Forms> runs);
    static std::shared_ptr<const DictionarySearchIndex> build(const std::vector<Source> &entries);

    // Keys, ascending and distinct, of the entries with a form whose lower case is lowerWord.
    std::vector<EntryKey> wordKeys(const QString &lowerWord) const;

    // At most 20 keys, ascending, of the entries with a form that begins with prefix.
    std::vector<EntryKey> steamEntryKeys(const QString &prefix) const;

    qsizetype entryCount() const { return _entryCount; }

private:
    struct Form
    {
        quint64 head; // the first four UTF-16 units, so most comparisons in the sorts need no text
        quint32 at;   // in the buffer of its list
        quint32 size;
        EntryKey key;
        bool lowerInText = false; // a lower-case form's lower case is its text, kept once
    };
    struct Top
    {
        std::array<EntryKey, kSteamLimit> keys;
        int count = 0;
    };

    static std::u16string_view view(const std::vector<char16_t> &buffer, const Form &f)
    {
        return std::u16string_view(buffer.data() + f.at, f.size);
    }
    std::u16string_view textOf(const Form &f) const { return view(_text, f); }
    std::u16string_view lowerOf(const Form &f) const { return view(f.lowerInText ? _text : _lower, f); }
    void buildPrefixes(size_t lo, size_t hi, qsizetype depth);

    std::vector<char16_t> _text;  // every form as stored
    std::vector<char16_t> _lower; // the lower case of every form that is not all lower case
    std::vector<Form> _byLower;   // into _lower, sorted by (lower-case text, key)
    std::vector<Form> _byText;    // into _text, sorted by (text, key)
    QHash<QString, Top> _heavyPrefixes;
    qsizetype _entryCount = 0;
};
