/*
 * Checks decryption with an RSA private key, the joining of decrypted parts into a movie address,
 * and the loading of the key from a file, at once or lazily. The fake server encrypts with the
 * public half of a key pair from testKeyPair(), and RsaEncrypter must recover the text with the
 * private half. Unusable input or keys must end in RsaError, while movieAddress() answers nullopt
 * for text that decrypted but makes no acceptable address.
 */
#include "server_test_support.h"
#include "support/fake_api_server.h"

#include "data/service/crypto/rsa_encrypter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(RsaEncrypterTest, DecryptsWhatTheServerEncrypted)
{
    const auto &keys = server_test::testKeyPair();
    ASSERT_FALSE(keys.privatePem.isEmpty()) << "openssl made no key";
    // The server is never started in these tests; it only lends its encrypt64(), which needs
    // publicKeyPem set first.
    FakeApiServer server;
    server.publicKeyPem = keys.publicPem;
    const RsaEncrypter encrypter(keys.privatePem);
    // The second sample has a space and letters that take several bytes in UTF-8, so a decoder
    // working byte by byte would spoil it.
    for (const QString &plain : {QStringLiteral("https://cdn.example.org/films/"), QStringLiteral("/a b/فیلم.mp4"),
                                 QString()}) {
        SCOPED_TRACE(plain.toStdString());
        EXPECT_EQ(encrypter.decrypt64(server.encrypt64(plain.toUtf8())), plain);
    }
}

TEST(RsaEncrypterTest, RejectsBadInputAndWrongKeys)
{
    const auto &keys = server_test::testKeyPair();
    // Index 1 gives a second, unrelated pair of the same size, so the wrong key fails for its
    // value and not for its length.
    const auto &other = server_test::testKeyPair(1);
    FakeApiServer server;
    server.publicKeyPem = keys.publicPem;
    const QString cipher = server.encrypt64("secret tail");
    const RsaEncrypter encrypter(keys.privatePem);
    // The last sample is well-formed Base64, but its 4 characters carry 3 bytes, where a 2048-bit
    // key works on blocks of 256.
    for (const QString &bad : {QStringLiteral("not base64 !"), QStringLiteral(""), QStringLiteral("QUJD")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(encrypter.decrypt64(bad), RsaError);
    }
    const RsaEncrypter wrong(other.privatePem);
    EXPECT_THROW(wrong.decrypt64(cipher), RsaError);
    // About one wrong-key decryption in 256 passes the padding check by chance
    // and gives random bytes: none of them may come out as a movie address.
    const QString base = QStringLiteral("https://cdn.example.org/films/");
    int passedPadding = 0;
    // At one in 256, 1200 rounds give about 4.7 passes on average, and fewer than one run in a
    // hundred sees none, so the check inside is nearly always exercised.
    for (int i = 0; i < 1200; ++i) {
        // Encrypted anew in each round: the padding is random, so each ciphertext is another draw,
        // while a repeated one would give the same outcome 1200 times.
        const QString tail = server.encrypt64("/movie.mp4");
        // Both outcomes are accepted, an RsaError or garbage; the test fails only if the garbage
        // is taken for an address.
        try {
            const QString garbage = wrong.decrypt64(tail);
            ++passedPadding;
            EXPECT_EQ(movieAddress(base, garbage), std::nullopt) << garbage.toStdString();
        } catch (const RsaError &) {
        }
    }
    // The number is printed and not asserted because it depends on chance.
    std::printf("wrong-key decryptions that passed the padding check: %d of 1200\n", passedPadding);
    EXPECT_THROW(RsaEncrypter("not a key"), RsaError);
    // A well-formed PEM is not enough: without the private half nothing could be decrypted, so the
    // constructor already refuses it.
    EXPECT_THROW(RsaEncrypter(keys.publicPem), RsaError);
}

TEST(RsaEncrypterTest, MovieAddressTakesOnlyAPlainAddressOnTheBaseHost)
{
    const QString base = QStringLiteral("https://cdn.example.org/films/");
    struct Case
    {
        const char *name;
        QString base;
        QString tail;
        std::optional<QString> expected;
    };
    // Base and tail are joined as they stand, so the first row keeps its double slash. Characters
    // not allowed in an address are percent-encoded, but existing escapes are kept: "%20" stays,
    // while the lone sign in "100%.mp4" becomes "%25". In the row that moves the host, the base
    // has no closing slash, so the "@" would turn its host into user information and the name
    // after it into the host.
    const Case cases[] = {
        {"joined as is", base, QStringLiteral("/movie.mp4"), base + QStringLiteral("/movie.mp4")},
        {"a space in the name", base, QStringLiteral("x y.mkv"), base + QStringLiteral("x%20y.mkv")},
        {"a space in the base", QStringLiteral("https://cdn.example.org/My Films/"), QStringLiteral("a.mp4"),
         QStringLiteral("https://cdn.example.org/My%20Films/a.mp4")},
        {"brackets", base, QStringLiteral("a [720p] (2020).mkv"), base + QStringLiteral("a%20%5B720p%5D%20(2020).mkv")},
        {"already encoded", base, QStringLiteral("a%20%5B1%5D.mkv"), base + QStringLiteral("a%20%5B1%5D.mkv")},
        {"a lone percent sign", base, QStringLiteral("100%.mp4"), base + QStringLiteral("100%25.mp4")},
        {"a Persian name", base, QStringLiteral("فیلم.mp4"), base + QStringLiteral("%D9%81%DB%8C%D9%84%D9%85.mp4")},
        {"http", QStringLiteral("http://10.0.0.1:8080/"), QStringLiteral("a.mp4"), QStringLiteral("http://10.0.0.1:8080/a.mp4")},
        {"bytes that were no UTF-8", base, QString::fromUtf8("\xc3\x28\xa0\xa1"), std::nullopt},
        {"control characters", base, QStringLiteral("a\x01\x02.mp4"), std::nullopt},
        {"garbage base", QString::fromUtf8("\x8f\x11h"), QStringLiteral("/movie.mp4"), std::nullopt},
        {"no scheme", QStringLiteral("cdn.example.org/films/"), QStringLiteral("/m.mp4"), std::nullopt},
        {"another scheme", QStringLiteral("file:///etc/"), QStringLiteral("passwd"), std::nullopt},
        {"no host", QStringLiteral("https:///films/"), QStringLiteral("m.mp4"), std::nullopt},
        {"tail that moves the host", QStringLiteral("https://cdn.example.org"), QStringLiteral("@elsewhere.org/m.mp4"),
         std::nullopt},
        {"empty", QString(), QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(movieAddress(c.base, c.tail), c.expected);
    }
}

TEST(RsaEncrypterTest, LoadsItsKeyFileOffTheUiThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key.pem"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(server_test::testKeyPair().privatePem);
    // Closing flushes the buffered key to disk; before that the loader could find an incomplete
    // file.
    file.close();
    const auto encrypter = server_test::await(RsaEncrypter::loadFromFile(path));
    FakeApiServer server;
    server.publicKeyPem = server_test::testKeyPair().publicPem;
    EXPECT_EQ(encrypter->decrypt64(server.encrypt64("/x.mp4")), QStringLiteral("/x.mp4"));
    // The load and the wait are both inside the macro, and the error must keep its type on its way
    // through the future.
    EXPECT_THROW(server_test::await(RsaEncrypter::loadFromFile(dir.filePath(QStringLiteral("missing.pem")))), RsaError);
    EXPECT_THROW(server_test::await(RsaEncrypter::loadFromFile(QString())), RsaError);
}

TEST(RsaEncrypterTest, TheLazyEncrypterServesEveryCallerOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key.pem"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(server_test::testKeyPair().privatePem);
    file.close();

    // Callers that ask while the key file is still being read each get their own
    // answer; a later caller gets the same encrypter without a second read.
    LazyRsaEncrypter lazy(path);
    QList<QFuture<std::shared_ptr<const RsaEncrypter>>> early;
    // All five requests are made before await() first turns the event loop, so none of them waits
    // for the answer of another.
    for (int i = 0; i < 5; ++i)
        early << lazy.get().then(&lazy, [](const std::shared_ptr<const RsaEncrypter> &e) { return e; });
    std::shared_ptr<const RsaEncrypter> first;
    for (auto &future : early) {
        const auto encrypter = server_test::await(future, 10000);
        ASSERT_TRUE(encrypter);
        if (!first)
            first = encrypter;
        // Compares pointers, so equal means one shared object and not merely equal keys.
        EXPECT_EQ(encrypter, first);
    }
    // With the file gone a second read would fail, so the success below shows that the loaded key
    // was kept.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(server_test::await(lazy.get()), first) << "the key is read once";

    LazyRsaEncrypter missing(dir.filePath(QStringLiteral("missing.pem")));
    // Two callers ask before the failure is known and a third after it; each must get the error
    // and none may be left waiting.
    auto a = missing.get();
    auto b = missing.get();
    EXPECT_THROW(server_test::await(a), RsaError);
    EXPECT_THROW(server_test::await(b), RsaError);
    EXPECT_THROW(server_test::await(missing.get()), RsaError);
}

} // namespace
