/*
 * Checks the text of each account form and prepares what is sent. A form function runs all its
 * field checks before deciding, so the user sees every invalid field at once, and fills the values
 * only when no error was recorded. AuthViewModel reads those values by index, so their order must
 * change together with its submit methods. Where digits are converted, before or after the check,
 * differs between the forms.
 */
#include "presentation/page/auth/auth_forms.h"

#include "core/util/extensions.h"
#include "core/util/validators.h"
#include "presentation/resource/strings.h"

using ToEnglishNumber::toEnglishNumber;

namespace AuthForms {

namespace {

constexpr int kCodeLength = 6;

// An empty message adds no entry, which lets an empty map stand for a form without errors.
void put(QVariantMap &errors, const char *field, const QString &message)
{
    if (!message.isEmpty())
        errors.insert(QString::fromLatin1(field), message);
}

// The code boxes: the indexes of the empty ones under "code", else the code.
QString checkCode(const QStringList &digits, QVariantMap &errors)
{
    QVariantList empty;
    QString code;
    // Always looks at six boxes: the list "1", "", "3" reports the indexes 1, 3, 4 and 5, and
    // entries past the sixth are ignored.
    for (int i = 0; i < kCodeLength; ++i) {
        const QString digit = i < digits.size() ? digits.at(i) : QString();
        if (digit.isEmpty())
            empty.append(i);
        code += digit;
    }
    if (!empty.isEmpty())
        errors.insert(QStringLiteral("code"), empty);
    return toEnglishNumber(code);
}

} // namespace

QString userNameError(const QString &text)
{
    return Validators::isValidEmail(text) || Validators::isValidMobile(text) ? QString()
                                                                               : Strings::wrong_mobile_or_email();
}

QString passwordError(const QString &text) { return Validators::validatePassword(text).value_or(QString()); }

QString nameError(const QString &text)
{
    // Counted after trimming, so " ab " has two characters and is refused.
    return text.trimmed().size() >= 3 ? QString() : Strings::name_min_3_leter();
}

Checked login(const QString &userName, const QString &password)
{
    Checked c;
    put(c.errors, "userName", userNameError(toEnglishNumber(userName)));
    // The login's password is checked as typed.
    put(c.errors, "password", passwordError(password));
    // The password's digits are converted only now, after the check of the typed text.
    if (c.errors.isEmpty())
        c.values = {toEnglishNumber(userName), toEnglishNumber(password)};
    return c;
}

Checked signup(const QString &name, const QString &userName, const QString &password)
{
    Checked c;
    put(c.errors, "name", nameError(name));
    // The sign-up's user name is checked as typed: Persian digits are refused here.
    put(c.errors, "userName", userNameError(userName));
    put(c.errors, "password", passwordError(toEnglishNumber(password)));
    if (!c.errors.isEmpty())
        return c;
    const QString user = userName.trimmed();
    // The kind follows from the trimmed user name, mobile first. If neither form matches, the
    // result has no errors and no values, so valid() is still false.
    int kind = 0;
    if (Validators::isValidMobile(user))
        kind = kMobileLogin;
    else if (Validators::isValidEmail(user))
        kind = kEmailLogin;
    else
        return c;
    c.values = {kind, name.trimmed(), toEnglishNumber(password.trimmed()), user};
    return c;
}

Checked verify(const QStringList &digits)
{
    Checked c;
    const QString code = checkCode(digits, c.errors);
    if (c.errors.isEmpty())
        c.values = {code};
    return c;
}

Checked forgetPassword(const QString &userName)
{
    Checked c;
    // Converted before the check, so a mobile number in Persian digits is accepted here.
    const QString user = toEnglishNumber(userName);
    put(c.errors, "userName", userNameError(user));
    if (c.errors.isEmpty())
        c.values = {user};
    return c;
}

Checked resetPassword(const QStringList &digits, const QString &newPassword)
{
    Checked c;
    const QString code = checkCode(digits, c.errors);
    const QString password = toEnglishNumber(newPassword);
    put(c.errors, "newPassword", passwordError(password));
    if (c.errors.isEmpty())
        c.values = {code, password};
    return c;
}

QString countdownText(int remainingSeconds)
{
    if (remainingSeconds <= 0)
        return QString();
    // Both parts are padded to two digits: 125 seconds give " 02:05 ". Minutes are not split into
    // hours, so 6000 gives " 100:00 ".
    return QStringLiteral(" %1:%2 ")
        .arg(remainingSeconds / 60, 2, 10, QLatin1Char('0'))
        .arg(remainingSeconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace AuthForms
