/*
 * Pins the JSON that account requests and answers are written as, the errors for answers that do
 * not fit, and the toString forms, where passwords, verification codes and tokens appear as ***.
 * The JSON is compared as exact text, so a change in key order fails as surely as a change in
 * value.
 */
#include "core/models/account_request_models.h"
#include "core/models/account_response_models.h"
#include "json_test_support.h"

TEST(AccountRequests, BodiesInKeyOrderAndMaskedTextForms)
{
    RequestModelSignup signup{"Ali", "ali@example.com", "secret-pw", RequestModelSignup::kEmailLoginType};
    EXPECT_EQ(text(signup.toJson()), R"({"name":"Ali","username":"ali@example.com","password":"secret-pw","loginType":102})");
    // TypeLogin is not set here, so the 101 in the expected body is the model's default.
    RequestModelRefreshAuthToken refresh;
    refresh.id = "u1";
    refresh.refreshToken = "rt-secret";
    EXPECT_EQ(text(refresh.toJson()), R"({"TypeLogin":101,"id":"u1","refreshToken":"rt-secret"})");

    struct Case { const char *name; QString textForm; const char *body; };
    // Rows are picked by position further down (0 login, 2 verify, 5 reset, 6 logout), so a row
    // inserted among them shifts those checks. A null body marks a request whose JSON was compared
    // above.
    const Case cases[] = {
        {"login", RequestModelLogin{"0912", "secret-pw"}.toString(), R"({"username":"0912","password":"secret-pw"})"},
        {"signup", signup.toString(), nullptr},
        {"verify", RequestModelSignupVerify{"u1", "123456"}.toString(), R"({"clientId":"u1","verifyCode":"123456"})"},
        {"resend", RequestModelResendVerifyCode{"u1"}.toString(), R"({"clientId":"u1"})"},
        {"forget", RequestModelForgetPassword{"0912"}.toString(), R"({"username":"0912"})"},
        {"reset", RequestModelResetPassword{"u1", "123456", "secret-pw"}.toString(),
         R"({"clientId":"u1","verifyCode":"123456","newPassword":"secret-pw"})"},
        {"logout", RequestModelLogout{"rt-secret"}.toString(), R"({"refreshToken":"rt-secret"})"},
        {"refresh", refresh.toString(), nullptr},
    };
    for (const Case &c : cases) {
        // Every password and token in the rows contains "secret" and every code is 123456, so
        // these two searches cover them all. A new row needs sample values that follow this.
        EXPECT_FALSE(c.textForm.contains("secret")) << c.name << ": " << c.textForm.toStdString();
        EXPECT_FALSE(c.textForm.contains("123456")) << c.name << ": " << c.textForm.toStdString();
        EXPECT_TRUE(c.textForm.startsWith('{')) << c.name;
    }
    EXPECT_EQ(text(RequestModelLogin{"0912", "secret-pw"}.toJson()), cases[0].body);
    EXPECT_EQ(text(RequestModelSignupVerify{"u1", "123456"}.toJson()), cases[2].body);
    EXPECT_EQ(text(RequestModelResetPassword{"u1", "123456", "secret-pw"}.toJson()), cases[5].body);
    EXPECT_EQ(text(RequestModelLogout{"rt-secret"}.toJson()), cases[6].body);
    // A password of two characters still gives three stars, so the mask does not follow its
    // length. The username stays readable.
    EXPECT_EQ(RequestModelLogin({"0912", "pw"}).toString(), "{username: 0912, password: ***}");
}

TEST(AccountAnswers, Decoding)
{
    const auto login = ResponseModelLogin::fromJson(J(R"({"jwtToken":"j-secret","refreshToken":"r-secret","id":"u1","isNotVerified":true})"));
    EXPECT_TRUE(login.isNotVerified);
    EXPECT_FALSE(login.movieSourceAddress.has_value());
    // The absent "m" is written back as null, not left out.
    EXPECT_EQ(text(login.toJson()), R"({"jwtToken":"j-secret","refreshToken":"r-secret","id":"u1","isNotVerified":true,"m":null})");
    EXPECT_EQ(login.toString(), "{jwtToken: ***, refreshToken: ***, id: u1, isNotVerified: true, m: null}");
    EXPECT_EQ(ResponseModelLogin::fromJson(J(R"({"jwtToken":"j","refreshToken":"r","id":"u1","isNotVerified":false,"m":"https://ms.example"})"))
                  .movieSourceAddress,
              QString("https://ms.example"));

    auto loginDecode = [](const JsonValue &v) { ResponseModelLogin::fromJson(v); };
    // mentions is the quoted key that the error text must name, so a failure points to the field
    // at fault.
    struct Case { const char *name; const char *json; const char *mentions; };
    // Types are not converted: the number 5 is refused as an id, and the text "false" as a flag.
    // "m" may be absent, but when present it has to be text.
    const Case cases[] = {
        {"no jwt", R"({"refreshToken":"r","id":"u","isNotVerified":false})", "\"jwtToken\""},
        {"no refresh", R"({"jwtToken":"j","id":"u","isNotVerified":false})", "\"refreshToken\""},
        {"id as number", R"({"jwtToken":"j","refreshToken":"r","id":5,"isNotVerified":false})", "\"id\""},
        {"flag missing", R"({"jwtToken":"j","refreshToken":"r","id":"u"})", "\"isNotVerified\""},
        {"flag as text", R"({"jwtToken":"j","refreshToken":"r","id":"u","isNotVerified":"false"})", "\"isNotVerified\""},
        {"m as number", R"({"jwtToken":"j","refreshToken":"r","id":"u","isNotVerified":false,"m":1})", "\"m\""},
    };
    for (const Case &c : cases) {
        const QString msg = decodeError(loginDecode, c.json);
        EXPECT_TRUE(msg.contains(c.mentions)) << c.name << ": " << msg.toStdString();
        // Error texts never carry a token.
        EXPECT_FALSE(msg.contains("\"j\"")) << c.name;
    }

    EXPECT_EQ(ResponseModelSignup::fromJson(J(R"({"id":"u9"})")).id, "u9");
    EXPECT_THROW(ResponseModelSignup::fromJson(J(R"({})")), JsonDecodeError);
    const auto pair = ResponseModelRefreshAuthToken::fromJson(J(R"({"jwtToken":"a","refreshToken":"b"})"));
    EXPECT_EQ(text(pair.toJson()), R"({"jwtToken":"a","refreshToken":"b"})");
    EXPECT_EQ(pair.toString(), "{jwtToken: ***, refreshToken: ***}");
    // Both tokens are required; half a pair is refused.
    EXPECT_THROW(ResponseModelRefreshAuthToken::fromJson(J(R"({"jwtToken":"a"})")), JsonDecodeError);
}
