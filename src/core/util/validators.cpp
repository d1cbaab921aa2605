/*
 * The mobile and email checks share one whole-text matcher, while the password check returns the
 * message to show.
 */
#include "core/util/validators.h"

#include <QRegularExpression>

namespace {

// anchoredPattern: "$" alone would also match before a trailing newline.
bool matchesWhole(const QRegularExpression &re, const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return false;
    return re.match(*text).hasMatch();
}

} // namespace

bool Validators::isValidMobile(const std::optional<QString> &text)
{
    // Takes +98 or 0, then 9 and nine more digits: 09000000000 passes, 9000000000 does not.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((\+98|0)9[0-9]{9})")));
    return matchesWhole(re, text);
}

bool Validators::isValidEmail(const std::optional<QString> &text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([a-zA-Z0-9_\-\.]+)@([a-zA-Z0-9_\-\.]+)\.([a-zA-Z]{2,5}))")));
    return matchesWhole(re, text);
}

std::optional<QString> Validators::validatePassword(const std::optional<QString> &text)
{
    static const QString tooShort = QStringLiteral("رمز باید حداقل 8 حرف باشد");
    if (!text || text->isEmpty())
        return tooShort;
    // Tested before the length, so "a b" gets the message about spaces, not the one about length.
    if (text->contains(QLatin1Char(' ')))
        return QStringLiteral("رمز نمیتواند کاراکتر خالی داشته باشد");
    // Counts UTF-16 units, so a character outside the BMP counts as two.
    if (text->size() >= 8)
        return std::nullopt;
    return tooShort;
}
