/*
 * Converts digits, flags and prices between their text forms, with one case-blind list lookup
 * beside them. Digits go both ways: one function folds Persian digits to ASCII, another writes
 * ASCII digits in the default QLocale, and the price formatter passes its grouped digits through
 * the latter. No state is kept here, but localised results depend on the default locale at the
 * time of the call.
 */
#include "core/util/extensions.h"

#include <QLocale>

QString ToEnglishNumber::toEnglishNumber(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

QString ToLocaleNumber::toLocaleDigits(const QString &text)
{
    const QString zero = QLocale().zeroDigit();
    if (zero == QLatin1String("0"))
        return text;
    // Read as a full code point, since some scripts' digits take two UTF-16 units; '7' becomes
    // base + 7.
    const char32_t base = zero.toUcs4().value(0);
    QString native;
    native.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const char32_t code = base + (c.unicode() - u'0');
            native += QString::fromUcs4(&code, 1);
        } else {
            native += c;
        }
    }
    return native;
}

// Case is ignored but blanks are not: " true" throws.
bool SrintToBool::toBoolean(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("1"))
        return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("0"))
        return false;
    throw UnsupportedOperation("Unsupported boolean text: " + text.toStdString());
}

bool StringExtensions::containsIgnoreCase(const QStringList &list, const QString &text)
{
    const QString needle = text.toLower();
    return std::any_of(list.begin(), list.end(), [&](const QString &e) { return e.toLower() == needle; });
}

QString PriceFormatterExtention::toPriceFormat(long long value)
{
    const QLocale locale;
    const bool negative = value < 0;
    // Magnitude as unsigned so the most negative value cannot overflow.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    QString digits = QString::number(magnitude);
    // Pads to three digits, so 5 becomes 005.
    while (digits.size() < 3)
        digits.prepend(QLatin1Char('0'));
    const QString group = locale.groupSeparator();
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 gets one at i
        // = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += group;
        grouped += digits.at(i);
    }
    // Localised only after grouping, because a native digit may take two QChars and upset the
    // count.
    grouped = ToLocaleNumber::toLocaleDigits(grouped);
    return negative ? locale.negativeSign() + grouped : grouped;
}
