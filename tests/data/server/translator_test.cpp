/*
 * Runs the translator against a fake HTTP server on the local host and checks both ends of its
 * path. On the way out, a text and a key give a token, which travels with the text in one GET
 * query. On the way back, status and body pass through parseAnswer and become a Result with either
 * a translation or a message. The parser and the token generator are also called directly, without
 * a server. The last test covers the mock, which answers from a table on disk.
 */
#include "data/service/translate/translate_token_generator.h"
#include "data/service/translate/translator_impl.h"
#include "data/service/translate/translator_mock.h"
#include "core/util/json_file_helper.h"
#include "support/fake_api_server.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>

namespace {

// Two numbers joined by a dot, the form that fromKey accepts. Expected tokens are computed from
// this same key, so no test depends on a token written out by hand.
const QString kKey = QStringLiteral("406398.2087938574");

// After a time-out, or when the future ends without a result, this returns a default Result,
// because result() on an unfinished future would block the test. The check inside is EXPECT since
// gtest's ASSERT macros need a function returning void.
Result<Translation> await(QFuture<Result<Translation>> future, int timeoutMs = 15000)
{
    EXPECT_TRUE(waitFor(future, timeoutMs)) << "timed out";
    return future.isFinished() && future.resultCount() > 0 ? future.result() : Result<Translation>();
}

// gtest builds a new fixture for each test, so canned replies and recorded requests do not leak
// from one test to the next. A failed start in SetUp keeps the test body from running.
class TranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    QString host() const { return server.baseUrl(); }

    FakeApiServer server;
};

} // namespace

TEST_F(TranslatorTest, RequestCarriesTheKeysInOrderAndTheTextPercentEncoded)
{
    // Holds characters that would change the query if sent raw: & would end the value, # would
    // start a fragment and + may be read as a space. The trailing space must survive too.
    const QString text = QStringLiteral("it's a \"test\" & more+1 #x/y?=z% \u00fc \u0633\u0644\u0627\u0645 ");
    server.on("GET", QStringLiteral("/translate_a/single"),
              [](const FakeRequest &) { return FakeReply::text(R"([[["t",null]]])"); });
    TranslatorImpl translator(host(), kKey);
    const Result<Translation> r = await(translator.translate(text, QStringLiteral("en"), QStringLiteral("fa")));
    ASSERT_TRUE(r.isSuccess) << r.message.value_or(QString()).toStdString();

    const auto requests = server.requestsTo(QStringLiteral("/translate_a/single"));
    ASSERT_EQ(requests.size(), 1);
    const QUrlQuery &query = requests[0].query;
    QStringList keys;
    for (const auto &item : query.queryItems())
        keys << item.first;
    EXPECT_EQ(keys.join(QLatin1Char(',')), QStringLiteral("client,sl,tl,hl,dt,ie,oe,otf,ssel,tsel,kc,tk,q"));

    // Generated from the raw text, before any percent encoding. This checks that the translator
    // sends the token for that text, not that the algorithm itself is right.
    const QString token = TranslateTokenGenerator::fromKey(kKey)->generate(text);
    const QString expected = QStringLiteral("client=t&sl=en&tl=fa&hl=fa&dt=t&ie=UTF-8&oe=UTF-8&otf=1&ssel=0&tsel=0&kc=7&tk=")
                             + token
                             + QStringLiteral("&q=it%27s%20a%20%22test%22%20%26%20more%2B1%20%23x%2Fy%3F%3Dz%25%20%C3%BC%20"
                                              "%D8%B3%D9%84%D8%A7%D9%85%20");
    // The fully encoded form keeps escapes visible: + must appear as %2B, and ü as its two UTF-8
    // bytes, %C3%BC.
    EXPECT_EQ(query.toString(QUrl::FullyEncoded), expected);
    // The service reads back exactly the text that was selected.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), text);
    EXPECT_EQ(r.value->source, text);
}

TEST(TranslateToken, ShapeAndKeyHandling)
{
    const auto generator = TranslateTokenGenerator::fromKey(kKey);
    ASSERT_TRUE(generator.has_value());
    const QRegularExpression shape(QStringLiteral("^\\d{1,6}\\.\\d+$"));
    QSet<QString> tokens;
    // Near twins are deliberate: "go " against "go" shows that a trailing space counts, and "Go"
    // against "go" that case does.
    for (const QString &text : {QStringLiteral(""), QStringLiteral("go "), QStringLiteral("go"), QStringLiteral("Go"),
                                QStringLiteral("\u0633\u0644\u0627\u0645"), QString(2000, QLatin1Char('z'))}) {
        const QString token = generator->generate(text);
        EXPECT_TRUE(shape.match(token).hasMatch()) << token.toStdString();
        EXPECT_EQ(token, generator->generate(text)) << "the same text gives the same token";
        tokens.insert(token);
    }
    // The set drops duplicates, so a size of 6 means that no two of the six texts share a token.
    EXPECT_EQ(tokens.size(), 6) << "different texts give different tokens";
    // Same text, other key: the key must take part in the token.
    EXPECT_NE(TranslateTokenGenerator::fromKey(QStringLiteral("1.2"))->generate(QStringLiteral("go")),
              generator->generate(QStringLiteral("go")));
    for (const QString &bad : {QStringLiteral(""), QStringLiteral("12"), QStringLiteral("a.b"), QStringLiteral("1.2.3")})
        EXPECT_FALSE(TranslateTokenGenerator::fromKey(bad).has_value()) << bad.toStdString();
}

TEST(TranslateAnswer, ParserCases)
{
    const QString parseError = QStringLiteral("Error: Can't parse json data");
    // value has two meanings: the translated text when ok is true, the error message when it is
    // false.
    struct Case { const char *name; int status; QByteArray body; bool ok; QString value; };
    // The first element of the outer list holds the entries, and the first element of each entry
    // is a translated piece. So [["یک. ","One. "],["دو","two"]] gives "یک. " + "دو". An empty list
    // of entries is a success with empty text, while a missing list is a parse error. A status
    // such as 500 decides before the body is parsed: "boom" is no JSON, yet the message is "Error
    // 500: boom".
    const Case cases[] = {
        {"one sentence", 200, R"([[["سلام","hello",null,null,10]],null,"en"])", true, QStringLiteral("سلام")},
        {"pieces joined in order", 200, R"([[["یک. ","One. "],["دو","two"]],null,"en"])", true,
         QStringLiteral("یک. دو")},
        {"null and empty pieces add nothing", 200, R"([[["الف"],[null,"x"],["","y"],["ب"]]])", true,
         QStringLiteral("الفب")},
        {"a number is read as its text", 200, R"([[[7,"seven"]]])", true, QStringLiteral("7")},
        {"an empty first list", 200, R"([[],null,"en"])", true, QString()},
        {"json null", 200, "null", false, parseError},
        {"empty body", 200, "", false, parseError},
        {"not json", 200, "<html>hi</html>", false, parseError},
        {"first list missing", 200, "[]", false, parseError},
        {"an object", 200, R"({"sentences":[]})", false, parseError},
        {"first element not a list", 200, R"(["x"])", false, parseError},
        {"an entry not a list", 200, R"([["x"]])", false, parseError},
        {"server error", 500, "boom", false, QStringLiteral("Error 500: boom")},
        {"too many requests", 429, "", false, QStringLiteral("Error 429: ")},
    };
    for (const Case &c : cases) {
        const Result<Translation> r = TranslatorImpl::parseAnswer(QStringLiteral("src"), c.status, c.body);
        EXPECT_EQ(r.isSuccess, c.ok) << c.name;
        if (c.ok) {
            ASSERT_TRUE(r.value.has_value()) << c.name;
            EXPECT_EQ(r.value->text, c.value) << c.name;
            EXPECT_EQ(r.value->source, QStringLiteral("src")) << c.name;
        } else {
            EXPECT_EQ(r.message.value_or(QString()), c.value) << c.name;
            // Parse errors and HTTP errors share this code, so only the message tells them apart.
            EXPECT_EQ(r.code, 601) << c.name;
        }
    }
}

TEST_F(TranslatorTest, FailuresEndTheRequest)
{
    // The text sent as q picks the behaviour: "slow" is answered after 5000 ms, anything else gets
    // a 503 at once.
    server.on("GET", QStringLiteral("/translate_a/single"), [](const FakeRequest &request) {
        if (request.query.queryItemValue(QStringLiteral("q")) == QStringLiteral("slow")) {
            FakeReply reply = FakeReply::text(R"([[["دیر"]]])");
            reply.delayMs = 5000;
            return reply;
        }
        return FakeReply::text("quota", 503);
    });
    // The third argument is the time limit in milliseconds, far below the 5000 ms delay of the
    // slow reply.
    TranslatorImpl translator(host(), kKey, 400);

    const Result<Translation> status = await(translator.translate(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("fa")));
    EXPECT_FALSE(status.isSuccess);
    EXPECT_EQ(status.message.value_or(QString()), QStringLiteral("Error 503: quota"));

    QElapsedTimer timer;
    timer.start();
    const Result<Translation> late = await(translator.translate(QStringLiteral("slow"), QStringLiteral("en"), QStringLiteral("fa")));
    EXPECT_FALSE(late.isSuccess);
    // 4000 leaves a loaded machine ample slack over the 400 ms limit, yet stays under 5000, so
    // waiting for the reply itself would fail here.
    EXPECT_LT(timer.elapsed(), 4000) << "the time-out ends the wait";
    EXPECT_TRUE(late.message.value_or(QString()).contains(QStringLiteral("timed out")));

    // Nobody listens on the port: a failure that names no address (the token stays private).
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Its number must be read before close(), after which
    // serverPort() returns 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    TranslatorImpl refused(QStringLiteral("http://127.0.0.1:%1").arg(port), kKey, 2000);
    const Result<Translation> noServer = await(refused.translate(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("fa")));
    EXPECT_FALSE(noServer.isSuccess);
    // A network error text may quote the whole URL, and tk= in its query carries the token.
    EXPECT_FALSE(noServer.message.value_or(QString()).contains(QStringLiteral("tk="))) << noServer.message->toStdString();

    // A broken key fails at once, without a request.
    server.clearRequests();
    // Clearing comes first because the requests made above went to the same path and would spoil
    // the count of zero.
    TranslatorImpl keyless(host(), QStringLiteral("not a key"));
    EXPECT_FALSE(await(keyless.translate(QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("fa"))).isSuccess);
    EXPECT_EQ(server.countOf(QStringLiteral("/translate_a/single")), 0);
}

// The canned environment's translation: every word of the canned table in
// Persian, the rest as it stands, marked canned, and no service asked.
TEST(TranslatorMockTest, AnswersFromTheCannedTableMarkedCanned)
{
    struct Case
    {
        const char *name;
        QString text;
        QString translation;
    };
    // Words are looked up one by one without regard to case, keeping their order and punctuation:
    // "Hello, " becomes "سلام,". The trailing space is dropped from the translation, but source
    // keeps it.
    const Case cases[] = {
        {"a word with its space", QStringLiteral("today "), QStringLiteral("امروز")},
        {"upper case and punctuation", QStringLiteral("Hello, "), QStringLiteral("سلام,")},
        {"two words", QStringLiteral("next time! "), QStringLiteral("بعدی بار!")},
        {"a word the table lacks", QStringLiteral("zebra "), QStringLiteral("zebra")},
    };
    // The table is read from the build's bin directory, so it has to be there before this test
    // runs.
    auto files = std::make_shared<JsonFileHelper>(QStringLiteral(VESK_BINARY_DIR "/bin"));
    TranslatorMock translator(files);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<Translation> r = await(translator.translate(c.text, QStringLiteral("en"), QStringLiteral("fa")));
        ASSERT_TRUE(r.isSuccess) << r.message.value_or(QString()).toStdString();
        EXPECT_EQ(r.value->text, c.translation);
        EXPECT_EQ(r.value->source, c.text);
        EXPECT_TRUE(r.value->canned);
    }
    // No table beside the program: a failed answer, never the network.
    TranslatorMock without(std::make_shared<JsonFileHelper>(QStringLiteral("/nonexistent")));
    // "today " is translated above, so the failure comes from the absent table. Without one, the
    // text is not echoed back as the unknown "zebra" is.
    const Result<Translation> missing = await(without.translate(QStringLiteral("today "), QStringLiteral("en"), QStringLiteral("fa")));
    EXPECT_FALSE(missing.isSuccess);
}
