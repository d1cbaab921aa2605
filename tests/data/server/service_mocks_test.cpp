// The services of the "test" environment: every operation over the real
// clients (token stage and logger) with the mock adapter in place of the
// network, against a recording loopback server that must never be asked.

#include "server_stack.h"

#include "core/util/json_file_helper.h"
#include "data/repository/api_repositories.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/crypto/rsa_encrypter.h"
#include "data/service/http/http_logger.h"
#include "data/service/http/http_mock_adapter.h"
#include "data/service/mock/canned_content_server.h"
#include "data/service/mock/service_mocks.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/future_wait.h"

namespace {

using server_test::await;

// Notes every request the client sends, after the stages before it.
class RecordingStage : public HttpInterceptor
{
public:
    // The options go on as they came in a future that is already finished, so the stage neither
    // changes nor delays the request. The copy holds whatever the earlier stages have added, which
    // is how the table test can check the Authorization header.
    QFuture<HttpRequestOptions> onRequest(HttpRequestOptions options) override
    {
        seen << options;
        return vesk_future::ready(options);
    }
    QList<HttpRequestOptions> seen;
};

// The build passes VESK_BINARY_DIR as a string literal, so the compiler joins it with the tail and
// QStringLiteral sees one literal.
const QString kAssetRoot = QStringLiteral(VESK_BINARY_DIR "/bin");
// Must still be unexpired when the slowest case sends its request, since the token stage leaves an
// expired token out.
const QString kToken = FakeApiServer::makeToken(3600);

// One set of real clients with mock adapters, built anew for each test so that no recorded request
// carries over. A different asset root points all three mocks at another tree of canned files,
// which is how the failure test makes them missing or malformed.
struct Mocks
{
    explicit Mocks(const QString &assetRoot = kAssetRoot)
    {
        files = std::make_shared<JsonFileHelper>(assetRoot);
        // Stored before a request goes out, because the token stage takes the bearer token from
        // this storage.
        stack.storage->jwt = kToken;
        // Each client gets its own recorder, added after the stages the stack gave it. A request
        // sent through the wrong client is still noticed, since sent() gathers from all three.
        for (HttpClient *client : {stack.mainClient, stack.authDio, stack.makhzanDio}) {
            auto stage = std::make_shared<RecordingStage>();
            client->addInterceptor(stage);
            stages << stage;
        }
        // An adapter belongs to one client, so there are three of them, while the file helper is
        // shared. Without its adapter a client would turn to the network and the checks for an
        // empty server log would fail.
        main = MockParts{stack.mainClient, new HttpMockAdapter(stack.mainClient), files};
        auth = MockParts{stack.authDio, new HttpMockAdapter(stack.authDio), files};
        makhzan = MockParts{stack.makhzanDio, new HttpMockAdapter(stack.makhzanDio), files};
    }
    // Joined client by client in the order main, authDio, makhzanDio, not by time. With more than
    // one client in use the result tells what was sent, not in which order.
    QList<HttpRequestOptions> sent() const
    {
        QList<HttpRequestOptions> all;
        for (const auto &stage : stages)
            all << stage->seen;
        return all;
    }

    // Declared first and so destroyed last: the parts below hold plain pointers to its clients.
    server_test::ServerStack stack;
    std::shared_ptr<JsonFileHelper> files;
    QList<std::shared_ptr<RecordingStage>> stages;
    MockParts main, auth, makhzan;
};

// Turns results of different types into one text, so that operations with unlike models fit a
// single table. Callers name T themselves, because it cannot be deduced from a lambda passed as a
// std::function.
template<typename T>
QFuture<QString> summary(QFuture<Result<T>> future, std::function<QString(const T &)> describe)
{
    return future.then([describe](const Result<T> &r) {
        // A success without a value counts as a failure here. The text matches no expected value
        // in the table, so a failed call shows its message in the mismatch instead of
        // dereferencing an empty value.
        if (!r.isSuccess || !r.value)
            return QStringLiteral("failed: ") + r.message.value_or(QString());
        return describe(*r.value);
    });
}

// Keeps the order of the posts, so a reordered canned file changes the text; an empty list gives
// an empty string.
QString titles(const QList<MediaPost> &posts)
{
    QStringList out;
    for (const MediaPost &p : posts)
        out << p.englishTitle();
    return out.join(QLatin1Char(','));
}

// One row of the table: the operation, the request it must send and the summary it must return.
struct MockCase
{
    // Also becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    // The rows build their service as a temporary that is gone when the lambda returns, well
    // before the delayed answer. The future therefore has to work without the service object,
    // while the Mocks passed in must live until it is awaited.
    std::function<QFuture<QString>(Mocks &)> call;
    QString path;
    // Compared as a list, so the order of the parameters counts as well as their text.
    QList<QPair<QString, QString>> query;
    QString expected;
};

// Lets the test library print a row by its name when a case fails, in place of its raw bytes.
std::ostream &operator<<(std::ostream &os, const MockCase &c) { return os << c.name; }

const QString kMakhzan = QStringLiteral("https://movies.example.org/makhzan");
// Nothing has to listen here: the table counts the addresses and reads the qualities but follows
// no link.
const QString kCannedHost = QStringLiteral("http://127.0.0.1:4321/");
// Built from kAssetRoot, so it must stay below it: constants of one file are initialised in the
// order they are written.
const QString kKeyFile = kAssetRoot + QStringLiteral("/makhzan_test_private_key.pem");

class MockOperations : public ::testing::TestWithParam<MockCase>
{
};

// Runs one row from call to summary and checks four things: the value, the delay, the single
// request as the stages left it, and that the loopback server saw nothing.
TEST_P(MockOperations, AnswerFromTheirCannedFileThroughTheClientAfterASecond)
{
    const MockCase &c = GetParam();
    QStringList logLines;
    // The sink is static and captures a local list by reference, so it must not outlive this test.
    HttpLogger::setSink([&](const QString &line) { logLines << line; });
    Mocks mocks;
    QElapsedTimer clock;
    clock.start();
    const QString value = await(c.call(mocks));
    const qint64 elapsed = clock.elapsed();
    // Reset before the checks, since a failing ASSERT returns at once and would leave the sink
    // pointing at a dead list.
    HttpLogger::setSink({});

    EXPECT_EQ(value, c.expected);
    // The clock started before the call, so an answer that skipped the adapter's delay shows up as
    // too short a time.
    EXPECT_GE(elapsed, HttpMockAdapter::kDefaultDelayMs);
    const auto sent = mocks.sent();
    // Fatal, because the lines below read sent[0]. One request over all three clients also rules
    // out a hidden refresh or repetition.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "GET");
    // This is the path as the service wrote it, before any base address is joined. The rows
    // getEntry and getRemoteConfig carry their parameter inside it, so their query list is empty.
    EXPECT_EQ(sent[0].path, c.path);
    EXPECT_EQ(sent[0].queryParameters, c.query);
    EXPECT_FALSE(sent[0].data.has_value()) << "the mocks send no body";
    // The main client's token stage ran before the canned answer.
    if (sent[0].path.startsWith(QLatin1String("/api/")))
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + kToken.toUtf8());
    // Shows that a canned answer still goes through the logger, though nothing reached a network.
    EXPECT_TRUE(logLines.join('\n').contains(c.path)) << logLines.join('\n').toStdString();
    EXPECT_TRUE(mocks.stack.server.requests().isEmpty()) << "no request may leave the machine";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MockOperations,
    ::testing::Values(
        MockCase{"login",
                 [](Mocks &m) {
                     // The flag is printed as a number, so "mock-user-1/0" means the id followed
                     // by a false isNotVerified.
                     return summary<ResponseModelLogin>(AuthServiceMock(m.main).login({}), [](const ResponseModelLogin &r) {
                         return r.id + QLatin1Char('/') + QString::number(r.isNotVerified);
                     });
                 },
                 "/api/client/login", {}, "mock-user-1/0"},
        MockCase{"signup",
                 [](Mocks &m) {
                     return summary<ResponseModelSignup>(AuthServiceMock(m.main).signup({}),
                                                         [](const ResponseModelSignup &r) { return r.id; });
                 },
                 "/api/client/signup", {}, "mock-user-1"},
        MockCase{"signupVerify",
                 [](Mocks &m) {
                     return summary<ResponseModelLogin>(AuthServiceMock(m.main).signupVerify({}),
                                                        [](const ResponseModelLogin &r) { return r.refreshToken; });
                 },
                 "/api/client/signupVerify", {}, "mock-refresh-token"},
        MockCase{"resendVerifyCode",
                 [](Mocks &m) {
                     // An Empty has nothing to compare. The fixed word appears only if summary()
                     // found a success with a value, so it still tells success from failure.
                     return summary<Empty>(AuthServiceMock(m.main).resendVerifyCode({}),
                                           [](const Empty &) { return QStringLiteral("empty"); });
                 },
                 "/api/client/ResendVerifyCode", {}, "empty"},
        MockCase{"forgetPassword",
                 [](Mocks &m) {
                     return summary<ResponseModelSignup>(AuthServiceMock(m.main).forgetPassword({}),
                                                         [](const ResponseModelSignup &r) { return r.id; });
                 },
                 "/api/client/forgetPassword", {}, "mock-user-1"},
        MockCase{"resetPassword",
                 [](Mocks &m) {
                     return summary<ResponseModelLogin>(AuthServiceMock(m.main).resetPassword({}),
                                                        [](const ResponseModelLogin &r) { return r.id; });
                 },
                 "/api/client/resetPassword", {}, "mock-user-1"},
        MockCase{"logout",
                 [](Mocks &m) {
                     return summary<Empty>(AuthServiceMock(m.main).logout({}),
                                           [](const Empty &) { return QStringLiteral("empty"); });
                 },
                 "/api/client/logout", {}, "empty"},
        MockCase{"refreshAuthToken",
                 [](Mocks &m) {
                     // The one row on authDio. Its path does not begin with "/api/", so the bearer
                     // check of the test passes it by.
                     return summary<ResponseModelRefreshAuthToken>(
                         AuthTokenServiceMock(m.auth).refreshAuthToken({}),
                         [](const ResponseModelRefreshAuthToken &r) { return r.refreshToken; });
                 },
                 "/auth/refreshToken", {}, "mock-refresh-token"},
        MockCase{"getRecentPosts",
                 [](Mocks &m) {
                     return summary<GetRecentPostResponseModel>(
                         CinemaServiceMock(m.main).getRecentPosts(), [](const GetRecentPostResponseModel &r) {
                             // The bar keeps the two lists apart: a post filed under series
                             // instead of movies changes the text even if the titles stay the
                             // same.
                             return titles(r.movies) + QLatin1Char('|') + titles(r.series);
                         });
                 },
                 "/api/cinema/post/GetRecent", {}, "The Quiet Harbour,Paper Lanterns|Night Shift Diaries"},
        MockCase{"search",
                 [](Mocks &m) {
                     return summary<QList<MediaPost>>(CinemaServiceMock(m.main).search(QStringLiteral("found")), titles);
                 },
                 "/api/cinema/post/search", {{"text", "found"}}, "Paper Lanterns,The Fox and the Moon"},
        MockCase{"getPagedPosts",
                 [](Mocks &m) {
                     // Both arguments must reach the query as plain numbers: content type 1 and
                     // page 2 become type=1 and page=2, in that order.
                     return summary<QList<MediaPost>>(
                         CinemaServiceMock(m.main).getPagedPosts(EpisodeContentType(1), 2), titles);
                 },
                 "/api/cinema/post/pagedsearch", {{"type", "1"}, {"page", "2"}},
                 "The Quiet Harbour,Paper Lanterns,Night Shift Diaries,Morning Song,The Fox and the Moon,How to Use V E S K"},
        MockCase{"getSubtitleCapitalS",
                 [](Mocks &m) {
                     // In "7/7" the first number is the subtitle's id and the second the count of
                     // its sentences; they are equal by chance of the canned data.
                     return summary<VeskSubtitle>(CinemaServiceMock(m.main).getSubtitle(7), [](const VeskSubtitle &s) {
                         return QString::number(s.id) + QLatin1Char('/') + QString::number(s.sentences.size());
                     });
                 },
                 "/api/cinema/Subtitle/getdetails", {{"id", "7"}}, "7/7"},
        MockCase{"getEntry",
                 [](Mocks &m) {
                     return summary<DictionaryEntry>(DictionaryServiceMock(m.main).getEntry(12), [](const DictionaryEntry &e) {
                         return QString::number(e.id) + QLatin1Char('/') + e.text;
                     });
                 },
                 "/api/dictionary/entry?id=12", {}, "12/run"},
        MockCase{"getPresenterInfo",
                 [](Mocks &m) {
                     return summary<Presenter>(DiscountServiceMock(m.main).getPresenterInfo(),
                                               [](const Presenter &p) { return p.displayName; });
                 },
                 "/api/discount/getPresenterInfo", {}, "Test Presenter"},
        MockCase{"getRemoteConfig",
                 [](Mocks &m) {
                     return summary<RemoteConfigModel>(AppServiceMock(m.main, 2).getRemoteConfig(),
                                                       [](const RemoteConfigModel &r) { return QString::number(r.vc); });
                 },
                 "/api/config/setting?platform=2", {}, "0"},
        MockCase{"getBaseInfo",
                 [](Mocks &m) {
                     // The addresses come encrypted, so this row just counts them; the
                     // MockMovieSource test below decrypts and follows them.
                     return summary<MakhzanBaseInfo>(MakhzanServiceMock(m.makhzan, kCannedHost, kKeyFile).getBaseInfo(kMakhzan),
                                                     [](const MakhzanBaseInfo &b) { return QString::number(b.addresses.size()); });
                 },
                 kMakhzan + "/base/info", {}, "1"},
        MockCase{"getDownloadLinks",
                 [](Mocks &m) {
                     // Four links in two qualities: repeated qualities are kept and the order is
                     // that of the canned file.
                     return summary<QList<DownloadLink>>(MakhzanServiceMock(m.makhzan, kCannedHost, kKeyFile).getDownloadLinks(kMakhzan, 9),
                                                         [](const QList<DownloadLink> &links) {
                                                             QStringList q;
                                                             for (const auto &l : links)
                                                                 q << l.quality;
                                                             return q.join(',');
                                                         });
                 },
                 kMakhzan + "/content/9", {}, "360p,240p,360p,240p"}),
    [](const ::testing::TestParamInfo<MockCase> &info) { return std::string(info.param.name); });

// The canned movie source names the program's own film server: its base
// address is encrypted for the built test key when it answers, the link tails
// were at build time, and the repository joins them into addresses that the
// server answers with the built films.
TEST(MockMovieSource, CannedLinksDecryptToTheFilmsTheCannedServerServes)
{
    // These clients answer the repository's two calls from canned files; the films themselves come
    // from the separate server started next.
    Mocks mocks;
    CannedContentServer films(kAssetRoot + QStringLiteral("/assets/canned"));
    ASSERT_TRUE(films.start());
    // Stands in for the program's saved settings. The store's two functions capture it by
    // reference, so it is declared before the repository and outlives it.
    std::optional<MakhzanBaseInfo> stored;
    QFile keyFile(kKeyFile);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // Made from the same key file that the mock is given, because what the mock encrypts must be
    // readable by the repository. With another key the links below could not be recovered.
    auto encrypter = std::make_shared<const RsaEncrypter>(keyFile.readAll());
    MakhzanRepositoryImpl repository(
        std::make_shared<MakhzanRemoteDataSourceImpl>(
            std::make_shared<MakhzanServiceMock>(mocks.makhzan, films.address(), kKeyFile)),
        [encrypter] { return vesk_future::ready(encrypter); },
        MakhzanInfoStore{[&] { return stored; },
                         [&](const MakhzanBaseInfo &info) {
                             // Has to be filled by checkMakhzan first: getDownloadLinks is later
                             // given just an id and depends on the address saved here.
                             stored = info;
                             return vesk_future::readyVoid();
                         }});
    const auto checked = await(repository.checkMakhzan(kMakhzan));
    ASSERT_TRUE(checked.isSuccess);
    // Fatal, since the next lines dereference both optionals.
    ASSERT_TRUE(stored && stored->serverAddress);
    EXPECT_EQ(*stored->serverAddress, kMakhzan);
    ASSERT_EQ(stored->addresses.size(), 1);
    EXPECT_NE(stored->addresses[0].address, QStringLiteral("films/")) << "stored as the server sends it, encrypted";
    const auto links = await(repository.getDownloadLinks(9));
    ASSERT_TRUE(links.isSuccess && links.value);
    ASSERT_EQ(links.value->size(), 4);
    // A plain manager without a mock adapter, so these requests really travel to the film server.
    QNetworkAccessManager network;
    for (const DownloadLink &link : *links.value) {
        SCOPED_TRACE(link.quality.toStdString());
        // The quality picks the file: "360p" leads to canned-360p.mp4. The four links thus end at
        // two films, each fetched twice.
        const QString file = QStringLiteral("canned-%1.mp4").arg(link.quality);
        EXPECT_EQ(link.link, films.address() + QStringLiteral("films/") + file);
        QFile built(kAssetRoot + QStringLiteral("/assets/canned/films/") + file);
        ASSERT_TRUE(built.open(QIODevice::ReadOnly));
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(link.link)));
        // Ends the test if the film does not arrive in time; reading an unfinished reply would
        // compare half a film.
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Compared inside EXPECT_TRUE, so a mismatch is reported as false and does not print the
        // bytes of two films.
        EXPECT_TRUE(reply->readAll() == built.readAll());
        reply->deleteLater();
    }
    EXPECT_TRUE(mocks.stack.server.requests().isEmpty());
}

// A key that is missing fails the answer, as a broken canned file does.
TEST(MockMovieSource, AMissingKeyFailsTheBaseInformation)
{
    Mocks mocks;
    // Building the mock with a bad path succeeds; the failure belongs to the answer, so it comes
    // out of the awaited future.
    MakhzanServiceMock mock(mocks.makhzan, kCannedHost, QStringLiteral("/nonexistent/key.pem"));
    // The service is asked directly. With no repository in between, the exception arrives as it is
    // and is not turned into a failed result.
    EXPECT_THROW(await(mock.getBaseInfo(kMakhzan)), std::runtime_error);
}

// A canned file that is missing or not JSON reaches the repository as an
// error of its own: code 601 and the "error" snack bar.
TEST(MockFailures, MissingAndMalformedCannedFilesGive601AndTheSnackBar)
{
    // Holds a single canned file, the one for search. The file for getRecentPosts is left out on
    // purpose, which gives the missing case.
    QTemporaryDir root;
    QDir(root.path()).mkpath("assets/json/mock/cinema");
    QFile bad(root.filePath("assets/json/mock/cinema/api_cinema_post_search.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Breaks off inside an array after a bare word, so the file opens well and fails in the
    // parser.
    bad.write("{\"v\": [ not json");
    // Closing writes out the buffered text before the mock reads the file; otherwise it might find
    // it empty.
    bad.close();

    server_test::SnackBarRecorder snacks;
    Mocks mocks(root.path());
    CinemaRepositoryImpl repository(
        std::make_shared<CinemaRemoteDataSourceImpl>(std::make_shared<CinemaServiceMock>(mocks.main)));
    const auto missing = await(repository.getRecentPosts());
    const auto malformed = await(repository.search(QStringLiteral("x")));
    for (const auto &[name, code, ok] : {std::tuple{"missing", missing.code, missing.isSuccess},
                                         std::tuple{"malformed", malformed.code, malformed.isSuccess}}) {
        EXPECT_FALSE(ok) << name;
        EXPECT_EQ(code, 601) << name;
    }
    // One snack bar for each failed call, so neither failure is silent and neither is shown twice.
    EXPECT_EQ(snacks.errors, (QStringList{"error", "error"}));
    EXPECT_TRUE(mocks.stack.server.requests().isEmpty());
}

// A request without a handler is answered "not found" by the adapter, never by the network.
TEST(MockAdapter, UnknownPathIsNotFoundAndNeverLeaves)
{
    // No service mock is built here, so nothing has registered a handler with the adapter.
    Mocks mocks;
    try {
        await(mocks.stack.mainClient->get(QStringLiteral("/api/unknown")));
        // Reached if the call returns normally; without it an answered request would pass the test
        // unnoticed.
        FAIL() << "expected an error";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.statusCode(), 404);
    }
    EXPECT_TRUE(mocks.stack.server.requests().isEmpty());
}

} // namespace
