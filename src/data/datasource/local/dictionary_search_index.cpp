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
quint64 headOf(const QString &text)
{
    quint64 head = 0;
    const qsizetype n = std::min<qsizetype>(4, text.size());
    for (qsizetype i = 0; i < n; ++i)
        head |= quint64(text.at(i).unicode()) << (48 - 16 * i);
    return head;
}

void insertTop(std::vector<int> &top, size_t limit, int key)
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

std::shared_ptr<const DictionarySearchIndex> DictionarySearchIndex::build(std::vector<Source> entries)
{
    auto index = std::make_shared<DictionarySearchIndex>();
    index->_entryCount = qsizetype(entries.size());
    // Where each entry's forms start in the two lists.
    std::vector<size_t> firstForm(entries.size() + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i)
        firstForm[i + 1] = firstForm[i] + size_t(entries[i].forms.size());
    const size_t forms = firstForm.back();
    index->_byLower.resize(forms);
    index->_byText.resize(forms);
    // The forms (and their lower case) are filled in on every core, each thread a run of entries.
    const int cores = std::clamp(QThread::idealThreadCount(), 1, 16);
    const auto fill = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            Source &e = entries[i];
            size_t at = firstForm[i];
            for (const QString &f : std::as_const(e.forms)) {
                QString lower = f.toLower();
                const quint64 lowerHead = headOf(lower);
                index->_byLower[at] = {std::move(lower), lowerHead, e.key};
                index->_byText[at] = {f, headOf(f), e.key};
                ++at;
            }
            e.forms = QStringList();
        }
    };
    {
        const int parts = entries.size() < 8192 ? 1 : cores;
        std::vector<std::thread> fillers;
        for (int p = 1; p < parts; ++p)
            fillers.emplace_back(fill, entries.size() * size_t(p) / size_t(parts), entries.size() * size_t(p + 1) / size_t(parts));
        fill(0, entries.size() / size_t(parts));
        for (auto &t : fillers)
            t.join();
    }
    auto less = [](const Form &a, const Form &b) {
        if (a.head != b.head)
            return a.head < b.head;
        int c = QString::compare(a.text, b.text, Qt::CaseSensitive);
        return c < 0 || (c == 0 && a.key < b.key);
    };
    // The two orders are sorted side by side, each on half of the cores; the prefixes need only
    // the second.
    std::thread byLower([&] { parallelSort(index->_byLower.begin(), index->_byLower.end(), less, std::max(1, cores / 2)); });
    parallelSort(index->_byText.begin(), index->_byText.end(), less, std::max(1, cores - cores / 2));
    index->buildPrefixes(0, index->_byText.size(), 0);
    byLower.join();
    return index;
}

void DictionarySearchIndex::buildPrefixes(size_t lo, size_t hi, qsizetype depth)
{
    if (hi - lo <= kScanLimit)
        return;
    std::vector<int> top;
    top.reserve(kSteamLimit);
    for (size_t i = lo; i < hi; ++i)
        insertTop(top, kSteamLimit, _byText[i].key);
    Top stored;
    stored.count = int(top.size());
    std::copy(top.begin(), top.end(), stored.keys.begin());
    _heavyPrefixes.insert(_byText[lo].text.left(depth), stored);

    // Forms equal to the prefix sort first; the rest split by their next character.
    size_t i = lo;
    while (i < hi && _byText[i].text.size() == depth)
        ++i;
    while (i < hi) {
        const QChar c = _byText[i].text.at(depth);
        size_t j = i + 1;
        while (j < hi && _byText[j].text.at(depth) == c)
            ++j;
        buildPrefixes(i, j, depth + 1);
        i = j;
    }
}

std::vector<int> DictionarySearchIndex::wordKeys(const QString &lowerWord) const
{
    auto it = std::lower_bound(_byLower.begin(), _byLower.end(), lowerWord, [](const Form &f, const QString &w) {
        return QString::compare(f.text, w, Qt::CaseSensitive) < 0;
    });
    std::vector<int> keys;
    for (; it != _byLower.end() && it->text == lowerWord; ++it)
        if (keys.empty() || keys.back() != it->key)
            keys.push_back(it->key);
    return keys;
}

std::vector<int> DictionarySearchIndex::steamEntryKeys(const QString &prefix) const
{
    auto heavy = _heavyPrefixes.constFind(prefix);
    if (heavy != _heavyPrefixes.constEnd())
        return std::vector<int>(heavy->keys.begin(), heavy->keys.begin() + heavy->count);
    auto it = std::lower_bound(_byText.begin(), _byText.end(), prefix, [](const Form &f, const QString &p) {
        return QString::compare(f.text, p, Qt::CaseSensitive) < 0;
    });
    std::vector<int> top;
    for (; it != _byText.end() && it->text.startsWith(prefix); ++it)
        insertTop(top, kSteamLimit, it->key);
    return top;
}
