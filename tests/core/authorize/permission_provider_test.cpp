/*
 * Runs PermissionProvider against an in-memory token store and checks its answers on verification,
 * permissions and account details when the token is absent, malformed, expired or cannot be read.
 * A Store hands the provider two callbacks, one that reads the token and one that refreshes it;
 * both finish on timers, so an answer arrives only while the thread's event loop runs. The
 * callbacks count their calls, which lets a test tell whether a refresh ran and whether the store
 * was read afterwards. They also hold a plain pointer to the Store, so it must outlive the
 * provider and its pending answers.
 */
#include "core/authorize/permission_provider.h"
#include "core/util/jwt_helper.h"
#include "support/future_wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Builds a three-part token from the claims plus exp, which replaces one already in claims. A
// negative expiresInSeconds gives an expired token: -60 puts exp one minute in the past. The third
// part is the same fixed text for every token, not a signature computed over the other two.
QString jwt(QJsonObject claims, qint64 expiresInSeconds = 3600)
{
    claims.insert(QStringLiteral("exp"), double(QDateTime::currentSecsSinceEpoch() + expiresInSeconds));
    // Token parts use the URL-safe base64 alphabet and carry no trailing '=' signs.
    auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"HS256","typ":"JWT"})") + '.'
                               + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".c2ln");
}

template <class T>
QFuture<T> later(T value, int ms)
{
    // QPromise can only be moved while the timer's callback has to be copyable, hence the shared
    // pointer. The callback's copy also keeps the promise alive until the timer fires; a promise
    // destroyed unfinished would cancel the future.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QTimer::singleShot(ms, [promise, value] {
        promise->addResult(value);
        promise->finish();
    });
    return promise->future();
}

// A stored token and what the refresh leaves in the store, as the secure store
// and the token repository would.
struct Store
{
    std::optional<QString> token;
    // What the refresh stores; none deletes the token (a refused refresh).
    std::function<std::optional<QString>(const std::optional<QString> &)> refresh = [](const auto &kept) { return kept; };
    int failingRead = 0; // this read (from 1) fails: a keyring that did not answer once
    int reads = 0;
    int refreshes = 0;

    std::shared_ptr<PermissionProvider> provider()
    {
        return std::make_shared<PermissionProvider>(
            [this]() -> QFuture<std::optional<QString>> {
                // Counted before the comparison, so the failing read counts too: failingRead 2
                // fails the second read alone, and 0 never matches.
                if (++reads == failingRead)
                    return later(0, 5).then([](int) -> std::optional<QString> {
                        // Thrown inside a continuation, so the error travels in the future, as
                        // from a slow store, and not out of the call itself.
                        throw std::runtime_error("secure store locked");
                    });
                return later(token, 5);
            },
            [this] {
                ++refreshes;
                // The token changes only after 20 ms. A provider that read the store without
                // waiting for this future would still find the old token.
                return later(0, 20).then([this](int) { token = refresh(token); });
            });
    }
};

// Rethrows an exception the future carries, so it suits only questions that are expected to
// succeed.
template <class T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(waitFor(future));
    return future.result();
}

TEST(PermissionProvider, AnswersFollowTheStoredClaims)
{
    // The claim is text that holds a JSON array. The same numbers as a real array grant nothing,
    // as the bare array row shows.
    const QString presenter = QStringLiteral("[5,1000101]");
    struct Case
    {
        const char *name;
        std::optional<QString> token;
        bool authorized;
        bool presenter;
        // Total over both questions below. The malformed token gives 2: each question refreshes
        // once, and the default refresh leaves the same bad token for the next one.
        int refreshes;
    };
    const Case cases[] = {
        {"no token", std::nullopt, false, false, 0},
        {"empty token", QString(), false, false, 0},
        {"no claims", jwt({}), false, false, 0},
        {"verified", jwt({{"isVerified", "true"}}), true, false, 0},
        {"verified as a boolean", jwt({{"isVerified", true}}), true, false, 0},
        {"verified as 1", jwt({{"isVerified", "1"}}), true, false, 0},
        {"not verified", jwt({{"isVerified", "False"}}), false, false, 0},
        {"isVerified yes", jwt({{"isVerified", "yes"}}), false, false, 0},
        {"presenter among others", jwt({{"permissions", presenter}}), false, true, 0},
        {"other permissions only", jwt({{"permissions", "[5]"}}), false, false, 0},
        {"permissions as a bare array", jwt({{"permissions", QJsonArray{5, 1000101}}}), false, false, 0},
        {"permissions not JSON", jwt({{"permissions", "five"}}), false, false, 0},
        {"malformed token", QStringLiteral("not.a-token"), false, false, 2},
    };
    for (const Case &c : cases) {
        Store store;
        store.token = c.token;
        auto provider = store.provider();
        EXPECT_EQ(await(provider->isAuthorized()), c.authorized) << c.name;
        EXPECT_EQ(await(provider->guarantees(JWTHelper::kPresenterPermission)), c.presenter) << c.name;
        EXPECT_EQ(store.refreshes, c.refreshes) << c.name;
    }
}

TEST(PermissionProvider, ExpiredTokenAnswersFromWhatTheRefreshLeft)
{
    const QString verifiedPresenter = jwt({{"isVerified", "true"}, {"permissions", "[1000101]"}, {"name", "Sara"}});
    // Its claims are the opposite of the refreshed token's, so an answer taken from the old token
    // would fail the first row.
    const QString expiredUnverified = jwt({{"isVerified", "false"}, {"name", "Old"}}, -60);
    const QString expiredVerified = jwt({{"isVerified", "true"}, {"permissions", "[1000101]"}, {"name", "Kept"}}, -60);
    struct Case
    {
        const char *name;
        QString stored;
        std::function<std::optional<QString>(const std::optional<QString> &)> refresh;
        bool authorized;
        bool presenter;
        std::optional<QString> accountName;
    };
    const Case cases[] = {
        {"refresh gives new claims", expiredUnverified, [&](const auto &) { return verifiedPresenter; }, true, true,
         QStringLiteral("Sara")},
        {"refresh refused deletes the tokens", expiredVerified, [](const auto &) { return std::nullopt; }, false, false,
         std::nullopt},
        {"server out of reach keeps the token", expiredVerified, [](const auto &kept) { return kept; }, true, true,
         QStringLiteral("Kept")},
    };
    for (const Case &c : cases) {
        // Each question gets its own store and provider, so the counts belong to that question
        // alone.
        for (int question = 0; question < 3; ++question) {
            Store store;
            store.token = c.stored;
            store.refresh = c.refresh;
            auto provider = store.provider();
            switch (question) {
            case 0:
                EXPECT_EQ(await(provider->isAuthorized()), c.authorized) << c.name;
                break;
            case 1:
                EXPECT_EQ(await(provider->guarantees(JWTHelper::kPresenterPermission)), c.presenter) << c.name;
                break;
            default: {
                const auto info = await(provider->getAccountInfo());
                EXPECT_EQ(info.has_value(), c.accountName.has_value()) << c.name;
                if (info && c.accountName)
                    EXPECT_EQ(info->name, *c.accountName) << c.name;
            }
            }
            // Holds for the kept token as well: it is still expired on the second read, yet its
            // claims are used and no second refresh follows.
            EXPECT_EQ(store.refreshes, 1) << c.name;
            EXPECT_EQ(store.reads, 2) << c.name << ": the store is read again after the refresh";
        }
    }
}

// A store that fails one read: that answer fails (the sign-in is not taken for
// gone), and the next question reads the store again and answers from it.
TEST(PermissionProvider, AStoreThatFailsOneReadKeepsTheSignIn)
{
    const QString verifiedPresenter = jwt({{"isVerified", "true"}, {"permissions", "[1000101]"}, {"name", "Sara"}});
    struct Case
    {
        const char *name;
        QString stored;
        int failingRead; // which read fails, counting from 1
        // Also decides whether the store gets a refresh that brings a new token. In the second row
        // read 1 finds the expired token, the refresh stores verifiedPresenter, and read 2 fails.
        int refreshes;
    };
    const Case cases[] = {
        {"the first read", verifiedPresenter, 1, 0},
        {"the read after a refresh", jwt({{"isVerified", "true"}}, -60), 2, 1},
    };
    for (const Case &c : cases) {
        for (int question = 0; question < 3; ++question) {
            SCOPED_TRACE(std::string(c.name) + ", question " + std::to_string(question));
            Store store;
            store.token = c.stored;
            store.failingRead = c.failingRead;
            if (c.refreshes)
                store.refresh = [&](const auto &) { return verifiedPresenter; };
            auto provider = store.provider();
            // Drops the three result types so that one check serves all questions. An exception
            // skips these continuations and stays in the returned future.
            auto ask = [&]() -> QFuture<void> {
                switch (question) {
                case 0: return provider->isAuthorized().then([](bool) {});
                case 1: return provider->guarantees(JWTHelper::kPresenterPermission).then([](bool) {});
                default: return provider->getAccountInfo().then([](const std::optional<AccountInfoModel> &) {});
                }
            };
            auto failed = ask();
            ASSERT_TRUE(waitFor(failed));
            // The store threw a std::runtime_error; the provider has to report it as its own type,
            // which callers can tell from a missing sign-in.
            EXPECT_THROW(failed.waitForFinished(), StoredSignInUnreadable);
            EXPECT_EQ(store.refreshes, c.refreshes);
            EXPECT_TRUE(store.token.has_value()) << "nothing is deleted";

            // The read counter is now past failingRead, so the same provider succeeds from here
            // on, unless it had kept the failed answer.
            EXPECT_TRUE(await(provider->isAuthorized())) << "the next question reads the store again";
            EXPECT_TRUE(await(provider->guarantees(JWTHelper::kPresenterPermission)));
            EXPECT_EQ(await(provider->getAccountInfo())->name, QStringLiteral("Sara"));
        }
    }
}

TEST(PermissionProvider, AccountInfoFromTheClaims)
{
    Store store;
    store.token = jwt({{"name", "Sara"}, {"mobile", "09120000000"}});
    const auto info = await(store.provider()->getAccountInfo());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, QStringLiteral("Sara"));
    EXPECT_EQ(info->mobile, std::optional<QString>(QStringLiteral("09120000000")));
    // A missing email stays empty as an optional, whereas a missing name, checked below, becomes
    // an empty string in an account that is still returned.
    EXPECT_EQ(info->email, std::nullopt);
    EXPECT_EQ(info->jwtToken, *store.token);

    Store nameless;
    nameless.token = jwt({});
    EXPECT_EQ(await(nameless.provider()->getAccountInfo())->name, QString());
}

} // namespace
