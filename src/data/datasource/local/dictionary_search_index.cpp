#include "data/datasource/local/dictionary_search_index.h"

#include <QThread>

#include <algorithm>
#include <thread>

namespace {

// Prefixes matching more forms than this get their answer stored; the rest are
// answered by scanning at most this many neighbours in the sorted forms.
constexpr size_t kScanLimit = 64;

// The first four UTF-16 units of a text, the first in the highest bits, missing ones as zero:
// ordered as the texts are, except that texts equal here still need comparing.
quint64 headOf(std::u16string_view text)
{
    quint64 head = 0;
    const size_t n = std::min<size_t>(4, text.size());
    for (size_t i = 0; i < n; ++i)
        head |= quint64(text[i]) << (48 - 16 * i);
    return head;
}

std::u16string_view u16(QStringView text)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// Appends the lower case of `text`, as QString::toLower gives it.
void appendLower(std::vector<char16_t> &out, std::u16string_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        for (char16_t c : text)
            out.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        return;
    }
    const QString lower = QStringView(text.data(), qsizetype(text.size())).toString().toLower();
    const auto *p = reinterpret_cast<const char16_t *>(lower.utf16());
    out.insert(out.end(), p, p + lower.size());
}

void insertTop(std::vector<DictionarySearchIndex::EntryKey> &top, size_t limit, DictionarySearchIndex::EntryKey key)
{
    auto pos = std::lower_bound(top.begin(), top.end(), key);
    if (pos != top.end() && *pos == key)
        return;
    if (top.size() == limit) {
        if (pos == top.end())
            return;
        top.pop_back();
    }
    top.insert(pos, key);
}

// Sorts halves on threads of their own down to `parts` pieces, then merges them: the same order
// as one sort, on every core.
template<class It, class Less>
void parallelSort(It begin, It end, Less less, int parts)
{
    if (parts <= 1 || end - begin < 8192) {
        std::sort(begin, end, less);
        return;
    }
    const It mid = begin + (end - begin) / 2;
    std::thread lower([=] { parallelSort(begin, mid, less, parts / 2); });
    parallelSort(mid, end, less, parts - parts / 2);
    lower.join();
    std::inplace_merge(begin, mid, end, less);
}

} // namespace

void DictionarySearchIndex::Forms::addForm(QStringView form)
{
    _items.push_back({quint32(_text.size()), quint32(form.size()), _key});
    const auto *p = reinterpret_cast<const char16_t *>(form.utf16());
    _text.insert(_text.end(), p, p + form.size());
}

std::shared_ptr<const DictionarySearchIndex> DictionarySearchIndex::build(const std::vector<Source> &entries)
{
    constexpr size_t kRun = 1024;
    std::vector<Forms> runs((entries.size() + kRun - 1) / kRun);
    for (size_t i = 0; i < entries.size(); ++i) {
        Forms &run = runs[i / kRun];
        run.addEntry(entries[i].key);
        for (const QString &form : entries[i].forms)
            run.addForm(form);
    }
    return build(std::move(runs));
}

std::shared_ptr<const DictionarySearchIndex> DictionarySearchIndex::build(std::vector<Forms> runs)
{
    auto index = std::make_shared<DictionarySearchIndex>();
    // Where each run's texts and forms start.
    std::vector<size_t> textStart(runs.size() + 1, 0), formStart(runs.size() + 1, 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        index->_entryCount += runs[r]._entries;
        textStart[r + 1] = textStart[r] + runs[r]._text.size();
        formStart[r + 1] = formStart[r] + runs[r]._items.size();
    }
    const size_t forms = formStart.back();
    index->_text.resize(textStart.back());
    index->_byText.resize(forms);
    index->_byLower.resize(forms);

    // The forms (and their lower case) are filled in on every core, each thread a part of the runs;
    // each part lower-cases into a buffer of its own, joined afterwards.
    const int cores = std::clamp(QThread::idealThreadCount(), 1, 16);
    const int parts = forms < 8192 ? 1 : std::min<int>(cores, int(runs.size()));
    std::vector<std::vector<char16_t>> lowerParts(size_t(std::max(parts, 1)));
    const auto fill = [&](int part) {
        const size_t from = runs.size() * size_t(part) / size_t(parts), to = runs.size() * size_t(part + 1) / size_t(parts);
        std::vector<char16_t> &lower = lowerParts[size_t(part)];
        lower.reserve(textStart[to] - textStart[from] + 16);
        for (size_t r = from; r < to; ++r) {
            Forms &run = runs[r];
            std::copy(run._text.begin(), run._text.end(), index->_text.begin() + qsizetype(textStart[r]));
            size_t at = formStart[r];
            for (const Forms::Item &item : run._items) {
                const std::u16string_view text(run._text.data() + item.at, item.size);
                index->_byText[at] = {headOf(text), quint32(textStart[r] + item.at), item.size, item.key};
                const size_t lowerAt = lower.size();
                appendLower(lower, text);
                const std::u16string_view lowered(lower.data() + lowerAt, lower.size() - lowerAt);
                if (lowered == text) {
                    // Most forms are lower case already: theirs is read from the text.
                    lower.resize(lowerAt);
                    index->_byLower[at] = {headOf(text), quint32(textStart[r] + item.at), item.size, item.key, true};
                } else {
                    index->_byLower[at] = {headOf(lowered), quint32(lowerAt), quint32(lowered.size()), item.key};
                }
                ++at;
            }
            run = Forms();
        }
    };
    if (parts > 0) {
        std::vector<std::thread> fillers;
        for (int p = 1; p < parts; ++p)
            fillers.emplace_back(fill, p);
        fill(0);
        for (auto &t : fillers)
            t.join();
    }
    // The parts' lower cases side by side; their forms move with them.
    size_t lowerSize = 0;
    for (const auto &part : lowerParts)
        lowerSize += part.size();
    index->_lower.reserve(lowerSize);
    for (int p = 0; p < parts; ++p) {
        const size_t base = index->_lower.size();
        index->_lower.insert(index->_lower.end(), lowerParts[size_t(p)].begin(), lowerParts[size_t(p)].end());
        lowerParts[size_t(p)] = {};
        const size_t from = formStart[runs.size() * size_t(p) / size_t(parts)];
        const size_t to = formStart[runs.size() * size_t(p + 1) / size_t(parts)];
        for (size_t i = from; i < to; ++i)
            if (!index->_byLower[i].lowerInText)
                index->_byLower[i].at += quint32(base);
    }

    const auto lessIn = [](const std::vector<char16_t> &buffer, const std::vector<char16_t> &text) {
        return [&buffer, &text](const Form &a, const Form &b) {
            if (a.head != b.head)
                return a.head < b.head;
            const int c = view(a.lowerInText ? text : buffer, a).compare(view(b.lowerInText ? text : buffer, b));
            return c < 0 || (c == 0 && a.key < b.key);
        };
    };
    // The two orders are sorted side by side, each on half of the cores; the prefixes need only
    // the second.
    std::thread byLower([&] {
        parallelSort(index->_byLower.begin(), index->_byLower.end(), lessIn(index->_lower, index->_text), std::max(1, cores / 2));
    });
    parallelSort(index->_byText.begin(), index->_byText.end(), lessIn(index->_text, index->_text), std::max(1, cores - cores / 2));
    index->buildPrefixes(0, index->_byText.size(), 0);
    byLower.join();
    return index;
}

void DictionarySearchIndex::buildPrefixes(size_t lo, size_t hi, qsizetype depth)
{
    if (hi - lo <= kScanLimit)
        return;
    std::vector<EntryKey> top;
    top.reserve(kSteamLimit);
    for (size_t i = lo; i < hi; ++i)
        insertTop(top, kSteamLimit, _byText[i].key);
    Top stored;
    stored.count = int(top.size());
    std::copy(top.begin(), top.end(), stored.keys.begin());
    const std::u16string_view first = textOf(_byText[lo]);
    _heavyPrefixes.insert(QString(reinterpret_cast<const QChar *>(first.data()), depth), stored);

    // Forms equal to the prefix sort first; the rest split by their next character.
    size_t i = lo;
    while (i < hi && qsizetype(_byText[i].size) == depth)
        ++i;
    while (i < hi) {
        const char16_t c = textOf(_byText[i])[size_t(depth)];
        size_t j = i + 1;
        while (j < hi && textOf(_byText[j])[size_t(depth)] == c)
            ++j;
        buildPrefixes(i, j, depth + 1);
        i = j;
    }
}

std::vector<DictionarySearchIndex::EntryKey> DictionarySearchIndex::wordKeys(const QString &lowerWord) const
{
    const std::u16string_view word = u16(lowerWord);
    auto it = std::lower_bound(_byLower.begin(), _byLower.end(), word,
                               [this](const Form &f, std::u16string_view w) { return lowerOf(f) < w; });
    std::vector<EntryKey> keys;
    for (; it != _byLower.end() && lowerOf(*it) == word; ++it)
        if (keys.empty() || keys.back() != it->key)
            keys.push_back(it->key);
    return keys;
}

std::vector<DictionarySearchIndex::EntryKey> DictionarySearchIndex::steamEntryKeys(const QString &prefix) const
{
    auto heavy = _heavyPrefixes.constFind(prefix);
    if (heavy != _heavyPrefixes.constEnd())
        return std::vector<EntryKey>(heavy->keys.begin(), heavy->keys.begin() + heavy->count);
    const std::u16string_view start = u16(prefix);
    auto it = std::lower_bound(_byText.begin(), _byText.end(), start,
                               [this](const Form &f, std::u16string_view p) { return textOf(f) < p; });
    std::vector<EntryKey> top;
    for (; it != _byText.end() && textOf(*it).starts_with(start); ++it)
        insertTop(top, kSteamLimit, it->key);
    return top;
}
