// The account forms' checks, page by page, and what their submits send.

#include "presentation/auth/account_stack.h"

#include "core/navigation/route_table.h"
#include "presentation/page/auth/auth_forms.h"
#include "presentation/resource/strings.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace account_test;

// The same mobile number in Persian and in Latin digits. Login and forgotten password take the
// first and send the second; signup refuses the first.
const QString persianMobile = QString::fromUtf8("۰۹۱۲۱۲۳۴۵۶۷");
const QString latinMobile = QStringLiteral("09121234567");

// One submit and its outcome. A row either expects field errors and has an empty path, or expects
// no errors and names the request with its body. Inputs the page does not use are left empty.
struct FieldCase
{
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char *name;
    const char *page; // login, signup, forget, reset
    QString name_;
    QString userName;
    QString password;
    QVariantMap errors;      // expected field messages
    QString path;            // the request expected, "" = nothing sent
    QJsonObject body;        // its body
};

class AuthFormsTable : public ::testing::TestWithParam<FieldCase>
{
};

// Returns the field errors of the submit, an empty map when the input passed. A page name other
// than the first three falls through to the reset form, whose code is always complete here, so
// only the password can fail there.
QVariantMap submit(AuthViewModel &vm, const FieldCase &c)
{
    const QString page = QString::fromLatin1(c.page);
    const QStringList code{"1", "2", "3", "4", "5", "6"};
    if (page == QLatin1String("login"))
        return vm.submitLogin(c.userName, c.password);
    if (page == QLatin1String("signup"))
        return vm.submitSignup(c.name_, c.userName, c.password);
    if (page == QLatin1String("forget"))
        return vm.submitForgetPassword(c.userName);
    return vm.submitResetPassword(code, c.password);
}

TEST_P(AuthFormsTable, ChecksAndSends)
{
    const FieldCase &c = GetParam();
    SnackBars snacks;
    AccountStack stack;
    // The reset form has no field for the client, so the clientId in its request comes from the
    // store and has to be there before the submit.
    await(stack.storage->setUserId(QStringLiteral("client-1")));
    stack.router->go(RouteTable::locationOf(QStringLiteral("auth_login"), {}));
    AuthViewModel vm(stack.authRepository, stack.router);

    const QVariantMap errors = submit(vm, c);
    EXPECT_EQ(errors, c.errors);
    if (c.path.isEmpty()) {
        EXPECT_FALSE(vm.value().isLoading) << "nothing was sent";
        // Leaves time for an unwanted request to arrive before the list is checked.
        server_test::spin(100);
        EXPECT_TRUE(stack.server.requests().isEmpty());
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return stack.server.countOf(c.path) == 1; }, 20000));
    // The whole body is compared, so an extra field fails as well as a missing one.
    EXPECT_EQ(stack.server.requestsTo(c.path).first().json(), c.body)
        << QJsonDocument(stack.server.requestsTo(c.path).first().json()).toJson().toStdString();
    // Lets the request finish before the view model and the stack are destroyed. How the server
    // answers does not matter to this case.
    ASSERT_TRUE(waitUntil([&] { return !vm.value().isLoading; }, 20000));
}

std::vector<FieldCase> fieldCases()
{
    const QString wrongUser = Strings::wrong_mobile_or_email();
    // The limit is tested from both sides: "passwor" and "secret9" have seven characters and are
    // refused, while "pass۱۲۳۴" has eight, passes, and is sent as "pass1234".
    const QString shortPassword = QStringLiteral("رمز باید حداقل 8 حرف باشد");
    const QString spacedPassword = QStringLiteral("رمز نمیتواند کاراکتر خالی داشته باشد");
    const QString shortName = Strings::name_min_3_leter();
    // Keys are the form's field names. The reset form reports its password under newPassword, not
    // password.
    auto errs = [](std::initializer_list<std::pair<const char *, QString>> items) {
        QVariantMap m;
        for (const auto &[k, v] : items)
            m.insert(QString::fromLatin1(k), v);
        return m;
    };
    // Signup adds a loginType, 101 for a mobile and 102 for an e-mail, and trims the name before
    // measuring it: "  Sara  " is sent as "Sara", while "  Al  " leaves two letters and is
    // refused. A +98 mobile is sent as typed by both login and signup.
    return {
        {"login_persian_digit_mobile_is_sent_latin", "login", "", persianMobile, QString::fromUtf8("pass۱۲۳۴"), {},
         "/api/client/login", QJsonObject{{"username", latinMobile}, {"password", "pass1234"}}},
        {"login_email_not_trimmed", "login", "", "sara@example.org", "password1", {}, "/api/client/login",
         QJsonObject{{"username", "sara@example.org"}, {"password", "password1"}}},
        {"login_plus98_mobile", "login", "", "+989121234567", "password1", {}, "/api/client/login",
         QJsonObject{{"username", "+989121234567"}, {"password", "password1"}}},
        {"login_bad_user_and_seven_letter_password", "login", "", "sara", "passwor", errs({{"userName", wrongUser}, {"password", shortPassword}}), "", {}},
        {"login_password_with_space", "login", "", latinMobile, "pass word1", errs({{"password", spacedPassword}}), "", {}},
        {"signup_persian_digit_mobile_refused", "signup", "Sara", persianMobile, "password1", errs({{"userName", wrongUser}}), "", {}},
        {"signup_plus98_mobile_is_kind_101", "signup", "  Sara  ", "+989121234567", "password1", {}, "/api/client/signup",
         QJsonObject{{"name", "Sara"}, {"username", "+989121234567"}, {"password", "password1"}, {"loginType", 101}}},
        {"signup_email_is_kind_102", "signup", "Sara", "sara@example.org", QString::fromUtf8("pass۱۲۳۴"), {}, "/api/client/signup",
         QJsonObject{{"name", "Sara"}, {"username", "sara@example.org"}, {"password", "pass1234"}, {"loginType", 102}}},
        {"signup_two_letter_name_in_spaces", "signup", "  Al  ", "sara@example.org", "password1", errs({{"name", shortName}}), "", {}},
        {"signup_eight_letter_password_accepted_seven_refused", "signup", "Sara", "sara@example.org", "passwor", errs({{"password", shortPassword}}), "", {}},
        {"signup_password_with_space", "signup", "Sara", "sara@example.org", "pass word1", errs({{"password", spacedPassword}}), "", {}},
        {"forget_persian_digits_sent_latin", "forget", "", persianMobile, "", {}, "/api/client/forgetPassword",
         QJsonObject{{"username", latinMobile}}},
        {"forget_bad_user", "forget", "", "0912", "", errs({{"userName", wrongUser}}), "", {}},
        {"reset_new_password_persian_digits", "reset", "", "", QString::fromUtf8("secret۹۸"), {}, "/api/client/resetPassword",
         QJsonObject{{"clientId", "client-1"}, {"verifyCode", "123456"}, {"newPassword", "secret98"}}},
        {"reset_short_password", "reset", "", "", "secret9", errs({{"newPassword", shortPassword}}), "", {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Pages, AuthFormsTable, ::testing::ValuesIn(fieldCases()),
                         [](const ::testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

// The errors under "code" are the zero-based positions of the empty boxes: with boxes 1 and 4
// empty the list is {1, 4}. A list without any boxes counts as six empty ones. Only a valid result
// is asked for its joined code, so the code of the refused rows is not compared.
TEST(AuthFormsTest, CodeBoxes)
{
    struct Case
    {
        const char *name;
        QStringList digits;
        QVariantList empty;
        QString code;
    };
    const Case cases[] = {
        {"all six Latin", {"7", "3", "9", "1", "8", "4"}, {}, "739184"},
        {"Persian digits sent Latin", {"۷", "۳", "۹", "۱", "۸", "۴"}, {}, "739184"},
        {"two empty boxes", {"7", "", "9", "1", "", "4"}, {1, 4}, ""},
        {"no boxes", {}, {0, 1, 2, 3, 4, 5}, ""},
    };
    for (const Case &c : cases) {
        const AuthForms::Checked checked = AuthForms::verify(c.digits);
        EXPECT_EQ(checked.errors.value(QStringLiteral("code")).toList(), c.empty) << c.name;
        EXPECT_EQ(checked.valid(), c.empty.isEmpty()) << c.name;
        if (checked.valid())
            EXPECT_EQ(checked.values.value(0).toString(), c.code) << c.name;
    }
}

// Minutes and seconds are padded to two digits with a space on either side: 61 is one minute and
// one second, " 01:01 ". At 0 the text is empty, not " 00:00 ".
TEST(AuthFormsTest, CountdownText)
{
    const std::pair<int, const char *> cases[] = {{240, " 04:00 "}, {61, " 01:01 "}, {59, " 00:59 "}, {1, " 00:01 "}, {0, ""}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(AuthForms::countdownText(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace
