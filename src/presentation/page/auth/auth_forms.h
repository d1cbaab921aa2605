#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The account pages' form checks, run when a submit button is pressed. Each
// gives the messages of the invalid fields by field name and, when every field
// is valid, the values to send in the view model's order.
namespace AuthForms {

// Login kinds sent with a sign-up.
inline constexpr int kMobileLogin = 101;
inline constexpr int kEmailLogin = 102;

struct Checked
{
    // Field name -> message. "code" holds the indexes of the empty code boxes
    // (their message is the red border alone).
    QVariantMap errors;
    QVariantList values;
    bool valid() const { return errors.isEmpty() && !values.isEmpty(); }
};

// username, password: both with Persian digits made Latin, not trimmed.
Checked login(const QString &userName, const QString &password);
// loginType, name, password, username.
Checked signup(const QString &name, const QString &userName, const QString &password);
// code: the six boxes joined in order, Persian digits made Latin.
Checked verify(const QStringList &digits);
// username.
Checked forgetPassword(const QString &userName);
// verifyCode, newPassword.
Checked resetPassword(const QStringList &digits, const QString &newPassword);

// The shared field checks: the message, or the empty text when valid.
QString userNameError(const QString &text);
QString passwordError(const QString &text);
QString nameError(const QString &text);

// The countdown's text: " mm:ss ", or the empty text at 0.
QString countdownText(int remainingSeconds);

} // namespace AuthForms
