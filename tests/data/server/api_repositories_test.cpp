/*
 * Runs repositories, with their data sources and services, over HTTP clients aimed at a fake
 * server, and checks results, outgoing requests, snack bars and the stored movie source record. A
 * typical test replaces a server route, awaits a call and compares what came back. Errors on the
 * way turn into code 601, while an envelope that reports a refusal keeps its own message; whether
 * a snack bar appears depends on the call. For the movie source the server encrypts addresses with
 * a public key and the repository decrypts them with the matching private one, so both halves must
 * come from the same test pair.
 */
#include "server_stack.h"

#include "data/repository/api_repositories.h"
#include "data/repository/makhzan_repository.h"
#include "data/service/api_services_impl.h"
#include "data/service/crypto/rsa_encrypter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

class ApiRepositoriesTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, so the stack and its client exist
    // by the time the repositories are built on them.
    ApiRepositoriesTest()
        : cinema(std::make_shared<CinemaRemoteDataSourceImpl>(std::make_shared<CinemaServiceImpl>(stack.mainClient)))
        , discount(std::make_shared<DiscountRemoteDataSourceImpl>(std::make_shared<DiscountServiceImpl>(stack.mainClient)))
        , app(std::make_shared<AppServiceImpl>(stack.mainClient))
    {
    }

    SnackBarRecorder snacks;
    ServerStack stack;
    // Refers into the stack and therefore has to stay declared after it.
    FakeApiServer &server = stack.server;
    CinemaRepositoryImpl cinema;
    DiscountRepositoryImpl discount;
    AppRepositoryImpl app;
};

TEST_F(ApiRepositoriesTest, CatalogueCallsSendTheirQueriesAndConfirmSuccess)
{
    auto recent = await(cinema.getRecentPosts());
    EXPECT_TRUE(recent.isSuccess);
    EXPECT_EQ(recent.code, 200);
    ASSERT_TRUE(recent.value.has_value());
    EXPECT_EQ(recent.value->movies.size(), 1);

    auto found = await(cinema.search(QStringLiteral("star wars")));
    EXPECT_EQ(found.code, 200);
    // The value is compared fully decoded, so the test does not depend on how the space was
    // escaped on the wire.
    EXPECT_EQ(server.requestsTo("/api/cinema/post/search").last().query.queryItemValue("text", QUrl::FullyDecoded),
              QStringLiteral("star wars"));

    EXPECT_EQ(await(cinema.getPagedPosts(EpisodeContentType::Movie, 0)).value->size(), 2);
    const FakeRequest paged = server.requestsTo("/api/cinema/post/pagedsearch").last();
    // The content type travels as its number, not as its name.
    EXPECT_EQ(paged.query.queryItemValue("type"), QStringLiteral("1"));
    EXPECT_EQ(paged.query.queryItemValue("page"), QStringLiteral("0"));

    EXPECT_EQ(await(cinema.getSubtitle(7)).code, 200);
    EXPECT_EQ(server.requestsTo("/api/cinema/subtitle/getdetails").last().query.queryItemValue("id"), QStringLiteral("7"));

    // The catalogue calls above report code 200 on success, whereas this result keeps an empty
    // code.
    auto config = await(app.getRemoteConfig());
    EXPECT_TRUE(config.isSuccess);
    EXPECT_FALSE(config.code.has_value()) << "passed through as it came";
    EXPECT_EQ(server.requestsTo("/api/config/setting").last().query.queryItemValue("platform"), QStringLiteral("2"));

    auto presenter = await(discount.getPresenterInfo());
    EXPECT_TRUE(presenter.isSuccess);
    EXPECT_EQ(presenter.value->displayName, QStringLiteral("Presenter"));
    EXPECT_TRUE(snacks.errors.isEmpty());
}

TEST_F(ApiRepositoriesTest, CatalogueFailuresAndTheirSnackBars)
{
    // One server answer with the result and snack bars it must lead to. An empty code or message
    // means that the result must carry none.
    struct Case
    {
        const char *name;
        FakeApiServer::Handler handler;
        std::optional<int> code;
        std::optional<QString> message;
        QStringList snacks;
    };
    // The first two answers are proper envelopes: their message is kept, there is no code and no
    // snack bar. The others break on the way and give 601 without a message. Status 500 shows the
    // network text, while a body that cannot be read as the expected envelope shows "error".
    const Case cases[] = {
        {"success without value", [](const FakeRequest &) { return FakeReply::envelope(QJsonValue(), true, "x"); },
         std::nullopt, QStringLiteral("x"), {}},
        {"refused", [](const FakeRequest &) { return FakeReply::envelope(QJsonValue(), false, "no"); }, std::nullopt,
         QStringLiteral("no"), {}},
        {"status 500", [](const FakeRequest &) { return FakeReply::withStatus(500); }, 601, std::nullopt,
         {"error_message_network_error"}},
        {"envelope without i", [](const FakeRequest &) { return FakeReply::json(QJsonObject{{"v", QJsonArray{}}}); },
         601, std::nullopt, {"error"}},
        {"v not a list", [](const FakeRequest &) { return FakeReply::envelope(QJsonObject{}); }, 601, std::nullopt,
         {"error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder accumulates, so each case starts from an empty list.
        snacks.errors.clear();
        server.on("GET", "/api/cinema/post/search", c.handler);
        const auto result = await(cinema.search(QStringLiteral("x")));
        // This holds for "success without value" as well: an envelope that reports success but
        // carries null is turned into an unsuccessful result.
        EXPECT_FALSE(result.isSuccess);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(snacks.errors, c.snacks);
    }
}

TEST_F(ApiRepositoriesTest, PresenterAndConfigurationFailures)
{
    server.on("GET", "/api/discount/getPresenterInfo", [](const FakeRequest &) { return FakeReply::withStatus(502); });
    server.on("GET", "/api/config/setting", [](const FakeRequest &) { return FakeReply::withStatus(502); });
    EXPECT_EQ(await(discount.getPresenterInfo()).code, 601);
    EXPECT_EQ(snacks.errors, QStringList{"error"}) << "the presenter shows \"error\" for HTTP errors too";
    snacks.errors.clear();
    EXPECT_EQ(await(app.getRemoteConfig()).code, 601);
    EXPECT_TRUE(snacks.errors.isEmpty()) << "the configuration only logs";
}

TEST_F(ApiRepositoriesTest, DictionaryEntryIdTravelsInThePath)
{
    // The data source is used directly, with no repository above it that could turn errors into a
    // 601 result.
    DictionaryRemoteDataSourceImpl dictionary(std::make_shared<DictionaryServiceImpl>(stack.mainClient));
    const auto entry = await(dictionary.getEntry(12));
    EXPECT_TRUE(entry.isSuccess);
    EXPECT_EQ(entry.value->text, QStringLiteral("run"));
    EXPECT_EQ(server.requestsTo("/api/dictionary/entry").last().query.queryItemValue("id"), QStringLiteral("12"));
    // Services catch nothing: a failure reaches the caller as the client's error.
    server.on("GET", "/api/dictionary/entry", [](const FakeRequest &) { return FakeReply::withStatus(404); });
    EXPECT_THROW(await(dictionary.getEntry(12)), HttpError);
}

// Gives the repository callbacks for its key and its store, so a test can plant a record in
// memory, read back what was saved and count the saves.
class MakhzanRepositoryTest : public ::testing::Test
{
protected:
    MakhzanRepositoryTest()
    {
        // The server encrypts with this half and the repository decrypts with the other one.
        // Halves from different pairs would make the links undecryptable, as the "wrong key" case
        // below shows.
        server.publicKeyPem = testKeyPair().publicPem;
        keyPem = testKeyPair().privatePem;
        repository = std::make_unique<MakhzanRepositoryImpl>(
            std::make_shared<MakhzanRemoteDataSourceImpl>(std::make_shared<MakhzanServiceImpl>(stack.makhzanDio)),
            [this]() {
                return vesk_future::ready<std::shared_ptr<const RsaEncrypter>>(std::make_shared<RsaEncrypter>(keyPem));
            },
            MakhzanInfoStore{[this] { return stored; },
                             [this](const MakhzanBaseInfo &info) {
                                 ++writes;
                                 stored = info;
                                 return vesk_future::readyVoid();
                             }});
    }

    SnackBarRecorder snacks;
    ServerStack stack;
    FakeApiServer &server = stack.server;
    QByteArray keyPem;
    // Stands in for the saved preferences; empty means that no movie source has been stored.
    std::optional<MakhzanBaseInfo> stored;
    // Counts saves, which tells a skipped write from one that stored equal data.
    int writes = 0;
    // Declared last so that it is destroyed first, because its callbacks capture the fixture and
    // use the key, the record and the counter above.
    std::unique_ptr<MakhzanRepositoryImpl> repository;
};

TEST_F(MakhzanRepositoryTest, CheckStoresTheInformationUnderTheGivenAddress)
{
    auto checked = await(repository->checkMakhzan(server.makhzanAddress()));
    EXPECT_TRUE(checked.isSuccess);
    EXPECT_EQ(checked.code, 200);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->serverAddress, server.makhzanAddress());
    EXPECT_EQ(stored->addresses.size(), 1);
    EXPECT_EQ(await(repository->getSavedMakhzan())->serverAddress, server.makhzanAddress());

    // A failed envelope keeps the stored record; an empty address sends nothing.
    server.on("GET", "/makhzan/base/info", [](const FakeRequest &) {
        // The body is JSON but is sent as text, the form in which this repository expects the
        // movie source to answer.
        return FakeReply::text("{\"v\":null,\"m\":\"down\",\"i\":false}");
    });
    auto refused = await(repository->checkMakhzan(server.makhzanAddress()));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.message, QStringLiteral("down"));
    // Still the one write of the first check, so the refused answer was not saved.
    EXPECT_EQ(writes, 1);
    // Cleared so that the empty list below speaks for the next call alone.
    server.clearRequests();
    EXPECT_EQ(await(repository->checkMakhzan(QString())).code, 601);
    EXPECT_TRUE(server.requests().isEmpty());

    // A JSON content type is not the movie source's text answer.
    server.on("GET", "/makhzan/base/info", [](const FakeRequest &) { return FakeReply::envelope(QJsonObject{{"s", QJsonArray{}}}); });
    EXPECT_EQ(await(repository->checkMakhzan(server.makhzanAddress())).code, 601);
    EXPECT_TRUE(snacks.errors.isEmpty()) << "the check only logs";
}

TEST_F(MakhzanRepositoryTest, UpdateKeepsTheStoredAddress)
{
    EXPECT_EQ(await(repository->updateMakhzan()).code, 601) << "nothing stored";
    EXPECT_TRUE(server.requests().isEmpty());
    // A record with a server address and no base addresses is enough for an update, which asks
    // that server for the rest.
    stored = MakhzanBaseInfo({}, server.makhzanAddress());
    server.baseAddresses = {{1, "https://cdn.example.org/a/"}, {2, "https://cdn.example.org/b/"}};
    auto updated = await(repository->updateMakhzan());
    EXPECT_EQ(updated.code, 200);
    EXPECT_EQ(stored->addresses.size(), 2);
    EXPECT_EQ(stored->serverAddress, server.makhzanAddress());

    server.on("GET", "/makhzan/base/info", [](const FakeRequest &) { return FakeReply::withStatus(503); });
    EXPECT_EQ(await(repository->updateMakhzan()).code, 601);
    // Unlike the check, a failed update is shown to the user.
    EXPECT_EQ(snacks.errors, QStringList{"error_message_network_error"});
    // The failed update leaves the two addresses of the earlier one in place.
    EXPECT_EQ(stored->addresses.size(), 2);
}

TEST_F(MakhzanRepositoryTest, DownloadLinksAreDecryptedAndJoinedExactly)
{
    // With no stored record there is no server to ask, so the call ends with this message before
    // anything is sent.
    EXPECT_EQ(await(repository->getDownloadLinks(5)).message, QStringLiteral("error_message_makhzan_notfound"));
    EXPECT_TRUE(server.requests().isEmpty());

    const QString base = QStringLiteral("https://cdn.example.org/films/");
    // Both base addresses have code 3 on purpose, so the results show which of them is taken.
    stored = MakhzanBaseInfo({MakhzanAddress(1, 3, server.encrypt64(base.toUtf8())),
                              MakhzanAddress(2, 3, server.encrypt64("https://cdn.example.org/second/"))},
                             server.makhzanAddress());
    // Serves the given links for any content id and then asks for id 5. The handler captures the
    // list by value because the arguments passed in are mostly temporaries.
    auto linksWith = [&](const QJsonArray &links) {
        server.on("GET", "/makhzan/content/*", [links](const FakeRequest &) {
            return FakeReply::text(QJsonDocument(QJsonObject{{"v", links}, {"m", QJsonValue()}, {"i", true}}).toJson());
        });
        return await(repository->getDownloadLinks(5));
    };
    // Builds one link as the server would send it: "l" is the encrypted end of the address and "t"
    // the code that selects its base address.
    auto link = [&](int code, const QByteArray &tail) {
        return QJsonObject{{"a", 1}, {"e", 2}, {"q", "1080p"}, {"s", "1GB"}, {"l", server.encrypt64(tail)}, {"t", code}};
    };
    // Codes 3, 9 and 3 with bases for 3 alone leave two links. The first keeps both slashes,
    // giving "films//movie.mp4", and the second turns "x y.mkv" into "x%20y.mkv".
    auto result = linksWith(QJsonArray{link(3, "/movie.mp4"), link(9, "orphan.mp4"), link(3, "x y.mkv")});
    ASSERT_TRUE(result.isSuccess);
    ASSERT_EQ(result.value->size(), 2) << "a link without its base address is left out";
    EXPECT_EQ(result.value->at(0).link, base + QStringLiteral("/movie.mp4")) << "first base address of the code, joined as is";
    EXPECT_EQ(result.value->at(1).link, base + QStringLiteral("x%20y.mkv")) << "encoded where an address must be";
    // The id is part of the path, and a count of one confirms that the call without a record sent
    // nothing.
    EXPECT_EQ(server.requestsTo("/makhzan/content/5").size(), 1);

    struct Broken
    {
        const char *name;
        QJsonArray links;
    };
    QJsonObject badBase64 = link(3, "t");
    badBase64["l"] = "%%%not base64%%%";
    QJsonObject wrongKey = link(3, "t");
    // Not started; it only lends its encryption with the second key pair, which gives well-formed
    // text that the repository's key cannot open.
    FakeApiServer other;
    other.publicKeyPem = testKeyPair(1).publicPem;
    wrongKey["l"] = other.encrypt64("/movie.mp4");
    const Broken broken[] = {{"bad base64", {badBase64}}, {"wrong key", {wrongKey}}};
    // A link that cannot be decrypted fails the call with 601, in contrast to a link with an
    // unknown code, which is merely left out.
    for (const Broken &b : broken) {
        SCOPED_TRACE(b.name);
        auto failed = linksWith(b.links);
        EXPECT_FALSE(failed.isSuccess);
        EXPECT_EQ(failed.code, 601);
    }

    server.on("GET", "/makhzan/content/*", [](const FakeRequest &) { return FakeReply::text("{\"v\":null,\"i\":true}"); });
    // A null list with a success flag stays a success without a value here, whereas the catalogue
    // search treats the same answer as unsuccessful.
    auto none = await(repository->getDownloadLinks(5));
    EXPECT_TRUE(none.isSuccess);
    EXPECT_FALSE(none.value.has_value());
    EXPECT_TRUE(snacks.errors.isEmpty());
}

TEST_F(MakhzanRepositoryTest, CodesEqualModulo32BitsKeepTheirOwnBaseAddresses)
{
    // Each code's base address is decrypted once and kept for the code's later links.
    const qint64 low = 7;
    // 7 + 4294967296 = 4294967303, which is 7 again when cut to 32 bits. Kept in a narrower type,
    // the two codes would share one base address. The cast matters too, since shifting a plain int
    // by 32 is undefined.
    const qint64 high = low + (qint64(1) << 32);
    stored = MakhzanBaseInfo({MakhzanAddress(1, low, server.encrypt64("https://low.example.org/")),
                              MakhzanAddress(2, high, server.encrypt64("https://high.example.org/"))},
                             server.makhzanAddress());
    QJsonArray links;
    // The order low, high, low makes the third link use the base address kept from the first after
    // another code has come in between.
    for (const auto &[code, tail] : {std::pair{low, "a.mp4"}, std::pair{high, "b.mp4"}, std::pair{low, "c.mp4"}})
        links.append(QJsonObject{{"a", 1}, {"e", 1}, {"q", "720p"}, {"s", "1GB"}, {"l", server.encrypt64(tail)},
                                 {"t", code}});
    server.on("GET", "/makhzan/content/*", [links](const FakeRequest &) {
        return FakeReply::text(QJsonDocument(QJsonObject{{"v", links}, {"m", QJsonValue()}, {"i", true}}).toJson());
    });
    const auto result = await(repository->getDownloadLinks(5));
    ASSERT_TRUE(result.isSuccess);
    ASSERT_EQ(result.value->size(), 3);
    EXPECT_EQ(result.value->at(0).link, QStringLiteral("https://low.example.org/a.mp4"));
    EXPECT_EQ(result.value->at(1).link, QStringLiteral("https://high.example.org/b.mp4"));
    EXPECT_EQ(result.value->at(2).link, QStringLiteral("https://low.example.org/c.mp4"));
}

TEST_F(MakhzanRepositoryTest, LoginWithAMovieSourceChecksItFirst)
{
    // The login runs this with the address from its answer. The check's result is dropped, so the
    // login receives only the fact that it has finished.
    stack.checkMovieSource = [this](const QString &address) {
        return repository->checkMakhzan(address).then(&stack.context, [](const Result<MakhzanBaseInfo> &) {});
    };
    server.on("POST", "/api/client/login", [&](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"jwtToken", "a.b.c"}, {"refreshToken", "r"}, {"id", "u"},
                                               {"isNotVerified", false}, {"m", server.makhzanAddress()}});
    });
    EXPECT_TRUE(await(stack.authRepository->login("u", secrets()[0])).isSuccess);
    ASSERT_TRUE(stored.has_value()) << "stored before the login completed";
    EXPECT_EQ(stored->serverAddress, server.makhzanAddress());
}

} // namespace
