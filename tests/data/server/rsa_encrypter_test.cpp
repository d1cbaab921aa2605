#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "data/service/crypto/rsa_encrypter.h"

#include <gtest/gtest.h>

namespace {

TEST(RsaEncrypterTest, DecryptsWhatTheServerEncrypted)
{
    const auto &keys = server_test::testKeyPair();
    ASSERT_FALSE(keys.privatePem.isEmpty()) << "openssl made no key";
    FakeApiServer server;
    server.publicKeyPem = keys.publicPem;
    const RsaEncrypter encrypter(keys.privatePem);
    for (const QString &plain : {QStringLiteral("https://cdn.example.org/films/"), QStringLiteral("/a b/فیلم.mp4"),
                                 QString()}) {
        SCOPED_TRACE(plain.toStdString());
        EXPECT_EQ(encrypter.decrypt64(server.encrypt64(plain.toUtf8())), plain);
    }
}

TEST(RsaEncrypterTest, RejectsBadInputAndWrongKeys)
{
    const auto &keys = server_test::testKeyPair();
    const auto &other = server_test::testKeyPair(1);
    FakeApiServer server;
    server.publicKeyPem = keys.publicPem;
    const QString cipher = server.encrypt64("secret tail");
    const RsaEncrypter encrypter(keys.privatePem);
    for (const QString &bad : {QStringLiteral("not base64 !"), QStringLiteral(""), QStringLiteral("QUJD")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(encrypter.decrypt64(bad), RsaError);
    }
    const RsaEncrypter wrong(other.privatePem);
    try {
        EXPECT_NE(wrong.decrypt64(cipher), QStringLiteral("secret tail"));
    } catch (const RsaError &) {
        SUCCEED();
    }
    EXPECT_THROW(RsaEncrypter("not a key"), RsaError);
    EXPECT_THROW(RsaEncrypter(keys.publicPem), RsaError);
}

} // namespace
