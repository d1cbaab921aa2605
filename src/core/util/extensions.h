#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <type_traits>

// Small operations on texts, lists and numbers shared across the layers.

namespace ToEnglishNumber {
// Persian digits U+06F0..U+06F9 become ASCII digits; everything else is kept.
QString toEnglishNumber(const QString &text);
}

// Raised by toBoolean for a text other than true/false/1/0.
class UnsupportedOperation : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace ToLocaleNumber {
// ASCII digits become the default locale's digits (Persian locales write ۰..۹); everything
// else is kept.
QString toLocaleDigits(const QString &text);
}

namespace SrintToBool {
bool toBoolean(const QString &text);
}

namespace StringExtensions {
// Whole-element equality, ignoring case; not a substring search.
bool containsIgnoreCase(const QStringList &list, const QString &text);
}

namespace IterableExtensions {

// A stable sort, so elements with equal keys keep their order.
template<typename Seq, typename KeyOf>
auto orderBy(const Seq &source, KeyOf keyOf)
{
    using T = std::decay_t<decltype(*std::begin(source))>;
    QList<T> out(std::begin(source), std::end(source));
    std::stable_sort(out.begin(), out.end(),
                     [&](const T &a, const T &b) { return std::invoke(keyOf, a) < std::invoke(keyOf, b); });
    return out;
}

template<typename Seq, typename KeyOf>
auto orderByDescending(const Seq &source, KeyOf keyOf)
{
    using T = std::decay_t<decltype(*std::begin(source))>;
    QList<T> out(std::begin(source), std::end(source));
    std::stable_sort(out.begin(), out.end(), [&](const T &a, const T &b) {
        return static_cast<long long>(std::invoke(keyOf, b)) < static_cast<long long>(std::invoke(keyOf, a));
    });
    return out;
}

} // namespace IterableExtensions

namespace PriceFormatterExtention {
// "#,###,000" in the default locale's symbols; "" when formatting fails.
QString toPriceFormat(long long value);
}
