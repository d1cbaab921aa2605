#include "support/fake_api_server.h"

#include "core/util/jwt_helper.h"
#include "core/util/json_file_helper.h"
#include "server_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString token(const QJsonObject &payload)
{
    return FakeApiServer::makeJwt(payload);
}

TEST(JWTHelperTest, ClaimReadersTable)
{
    struct Case
    {
        const char *name;
        QString token;
        QList<int> permissions;
        bool verified;
        std::optional<QString> email;
        std::optional<QString> accountId;
    };
    const Case cases[] = {
        {"no claims", token({}), {}, false, std::nullopt, std::nullopt},
        {"empty permissions text", token({{"permissions", "[]"}}), {}, false, std::nullopt, std::nullopt},
        {"presenter", token({{"permissions", "[5,1000101]"}}), {5, 1000101}, false, std::nullopt, std::nullopt},
        {"permissions as a real array", token({{"permissions", QJsonArray{5}}}), {}, false, std::nullopt, std::nullopt},
        {"permissions not a list", token({{"permissions", "5"}}), {}, false, std::nullopt, std::nullopt},
        {"permissions with a text item", token({{"permissions", "[5,\"x\"]"}}), {}, false, std::nullopt, std::nullopt},
        {"verified bool", token({{"isVerified", true}}), {}, true, std::nullopt, std::nullopt},
        {"verified text True", token({{"isVerified", "True"}}), {}, true, std::nullopt, std::nullopt},
        {"verified text 1", token({{"isVerified", "1"}}), {}, true, std::nullopt, std::nullopt},
        {"verified text False", token({{"isVerified", "False"}}), {}, false, std::nullopt, std::nullopt},
        {"verified text yes", token({{"isVerified", "yes"}}), {}, false, std::nullopt, std::nullopt},
        {"text claims", token({{"email", "a@b.c"}, {"id", "u1"}}), {}, false, QStringLiteral("a@b.c"), QStringLiteral("u1")},
        {"number claims", token({{"email", 5}, {"id", 7}}), {}, false, std::nullopt, std::nullopt},
        {"not a jwt", QStringLiteral("garbage"), {}, false, std::nullopt, std::nullopt},
        {"bad base64 payload", QStringLiteral("a.@@@.c"), {}, false, std::nullopt, std::nullopt},
        {"payload not json", QStringLiteral("a.") + QString::fromLatin1(QByteArray("[1,").toBase64()) + ".c", {}, false,
         std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JWTHelper::getPermissions(c.token), c.permissions);
        EXPECT_EQ(JWTHelper::isVerified(c.token), c.verified);
        EXPECT_EQ(JWTHelper::getEmail(c.token), c.email);
        EXPECT_EQ(JWTHelper::getAccountId(c.token), c.accountId);
    }
}

TEST(JWTHelperTest, DecodesPayloadsOfEveryPaddingLength)
{
    // Names of 1 to 4 characters move the Base64URL length through every remainder.
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcd"),
                                QStringLiteral("فارسی")}) {
        SCOPED_TRACE(name.toStdString());
        const QString jwt = token({{"name", name}, {"mobile", "0912"}});
        EXPECT_EQ(JWTHelper::getName(jwt), name);
        EXPECT_EQ(JWTHelper::getMobile(jwt), QStringLiteral("0912"));
    }
}

TEST(JWTHelperTest, ExpiryBoundary)
{
    const QDateTime exp = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QString jwt = token({{"exp", 1700000000}});
    EXPECT_FALSE(JWTHelper::isExpired(jwt, exp.addMSecs(-1)));
    EXPECT_FALSE(JWTHelper::isExpired(jwt, exp));
    EXPECT_TRUE(JWTHelper::isExpired(jwt, exp.addMSecs(1)));
    EXPECT_FALSE(JWTHelper::isExpired(token({}), exp)) << "no exp: does not expire";
    EXPECT_TRUE(JWTHelper::isExpired(token({{"exp", "soon"}}), exp));
    EXPECT_TRUE(JWTHelper::isExpired(QStringLiteral("garbage"), exp));
}

TEST(JsonFileHelperTest, ReadsAssetsAndRejectsBrokenOnes)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("assets/json/mock"));
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(root.filePath(QStringLiteral("assets/json/mock/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("ok.json"), "{\"v\":{\"t\":\"\xd8\xb3\\u0644\"},\"i\":true}");
    write(QStringLiteral("bad_utf8.json"), "{\"v\":\"\xff\xfe\"}");
    write(QStringLiteral("bad_json.json"), "{\"v\":");
    const JsonFileHelper helper(root.path());
    const JsonValue ok = server_test::await(helper.readFromFile(QStringLiteral("assets/json/mock/ok.json")));
    EXPECT_EQ(ok["v"]["t"].toString(), QStringLiteral("سل"));
    // The strict reader keeps the order of the keys and integers apart from fractions.
    EXPECT_EQ(ok.keys(), (QStringList{"v", "i"}));
    write(QStringLiteral("numbers.json"), "{\"z\":7,\"a\":7.0}");
    const JsonValue numbers = server_test::await(helper.readFromFile(QStringLiteral("assets/json/mock/numbers.json")));
    EXPECT_EQ(numbers.keys(), (QStringList{"z", "a"}));
    EXPECT_TRUE(numbers["z"].isInt());
    EXPECT_TRUE(numbers["a"].isDouble());
    for (const char *broken : {"missing.json", "bad_utf8.json", "bad_json.json"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(server_test::await(helper.readFromFile(QStringLiteral("assets/json/mock/") + broken)),
                     std::runtime_error);
    }
}

} // namespace
