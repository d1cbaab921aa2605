/*
 * Decrypts Base64 text with an RSA private key and joins decrypted parts into movie addresses.
 * RsaEncrypter parses the PEM key once in its constructor; decrypt64 unpacks the text and calls
 * decrypt. movieAddress takes two decrypted parts and gives an encoded web address or nullopt.
 * LazyRsaEncrypter loads the key at the first get, off the calling thread, and shares the one
 * outcome, key or error, among its callers.
 */
#include "data/service/crypto/rsa_encrypter.h"

#include <QFile>
#include <QUrl>
#include <QtConcurrent>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/crypto.h>
#include <openssl/rsa.h>

void RsaEncrypter::KeyFree::operator()(evp_pkey_st *key) const
{
    EVP_PKEY_free(key);
}

RsaEncrypter::RsaEncrypter(const QByteArray &privateKeyPem)
{
    // The BIO reads the caller's bytes in place and is freed before the result is tested, so
    // neither outcome leaks it.
    BIO *bio = BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size()));
    if (!bio)
        throw RsaError("cannot read the private key");
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        throw RsaError("the private key setting is not a PEM private key");
    // _key takes ownership before the type test, so the throw below frees the key as well.
    _key.reset(key);
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        throw RsaError("the private key setting is not an RSA key");
}

RsaEncrypter::~RsaEncrypter() = default;

QByteArray RsaEncrypter::decrypt(const QByteArray &cipherText) const
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(_key.get(), nullptr),
                                                                    &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        throw RsaError("cannot set up RSA decryption");
    // From 3.2 on, a wrong key decrypts to random bytes unless implicit
    // rejection is turned off; this program wants the error.
    if (OpenSSL_version_num() >= 0x30200000L
        && EVP_PKEY_CTX_ctrl_str(ctx.get(), "rsa_pkcs1_implicit_rejection", "0") <= 0)
        throw RsaError("cannot turn off implicit rejection");
    const auto *in = reinterpret_cast<const unsigned char *>(cipherText.constData());
    size_t length = 0;
    // The first call, without a buffer, gives an upper bound for the length and the second the
    // real one. With a 2048-bit key the bound is 256, and a 20-byte text is then cut to 20.
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, size_t(cipherText.size())) <= 0)
        throw RsaError("RSA decryption failed");
    QByteArray plain(qsizetype(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &length, in,
                         size_t(cipherText.size()))
        <= 0)
        throw RsaError("RSA decryption failed");
    plain.truncate(qsizetype(length));
    return plain;
}

QString RsaEncrypter::decrypt64(const QString &base64) const
{
    // toLatin1 replaces characters outside Latin-1, typically by a question mark, which is no
    // Base64 character, so such text fails here instead of decoding to other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw RsaError("the encrypted text is not valid Base64");
    // Bytes that are not valid UTF-8 become replacement characters, which isPlainText later finds.
    return QString::fromUtf8(decrypt(decoded.decoded));
}

// Line breaks and tabs are control characters and fail too; empty text passes.
bool isPlainText(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter || c.isNonCharacter())
            return false;
    return true;
}

namespace {
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

// Brackets are left as they stand by QUrl, but a path or query may not hold them raw.
QString withBracketsEncoded(QString part)
{
    return part.replace(QLatin1Char('['), QLatin1String("%5B")).replace(QLatin1Char(']'), QLatin1String("%5D"));
}
} // namespace

std::optional<QString> movieAddress(const QString &baseAddress, const QString &tail)
{
    if (!isPlainText(baseAddress) || !isPlainText(tail))
        return std::nullopt;
    // Servers name their folders and films as people do (spaces, brackets): the address is read
    // tolerantly and handed on encoded, and what is already encoded stays as it is.
    const QUrl base(baseAddress, QUrl::TolerantMode);
    if (!isWebAddress(base))
        return std::nullopt;
    QUrl whole(baseAddress + tail, QUrl::TolerantMode);
    // The tail may not move the address: after a base that ends in its host name, a tail starting
    // with a dot would make a longer, different host, and the answer is nullopt.
    if (!isWebAddress(whole) || whole.host() != base.host() || whole.scheme().toLower() != base.scheme().toLower())
        return std::nullopt;
    // The path is taken encoded and set in StrictMode, so %5B stays %5B; set as decoded text, its
    // percent sign would become %25.
    whole.setPath(withBracketsEncoded(whole.path(QUrl::FullyEncoded)), QUrl::StrictMode);
    if (whole.hasQuery())
        whole.setQuery(withBracketsEncoded(whole.query(QUrl::FullyEncoded)), QUrl::StrictMode);
    if (whole.hasFragment())
        whole.setFragment(withBracketsEncoded(whole.fragment(QUrl::FullyEncoded)), QUrl::StrictMode);
    if (!isWebAddress(whole))
        return std::nullopt;
    return whole.toString(QUrl::FullyEncoded);
}

QFuture<std::shared_ptr<const RsaEncrypter>> RsaEncrypter::loadFromFile(const QString &pemPath)
{
    struct Loaded
    {
        std::shared_ptr<const RsaEncrypter> encrypter;
        std::string error;
    };
    // Errors travel as data out of the pool and are raised in the continuation,
    // where they reach the caller with their own type.
    return QtConcurrent::run([pemPath]() -> Loaded {
               QFile file(pemPath);
               if (pemPath.isEmpty() || !file.open(QIODevice::ReadOnly))
                   return {nullptr, "the movie-source key file cannot be read"};
               try {
                   return {std::make_shared<const RsaEncrypter>(file.readAll()), {}};
               } catch (const RsaError &error) {
                   return {nullptr, error.what()};
               }
           })
        .then([](const Loaded &loaded) {
            if (!loaded.encrypter)
                throw RsaError(loaded.error);
            return loaded.encrypter;
        });
}

LazyRsaEncrypter::LazyRsaEncrypter(QString pemPath, QObject *parent)
    : QObject(parent)
    , _pemPath(std::move(pemPath))
{
}

// Ends one promise with the shared outcome, so it may be called only once _finished is set.
void LazyRsaEncrypter::settle(Promise promise) const
{
    if (_encrypter)
        promise->addResult(_encrypter);
    else
        promise->setException(_error ? _error : std::make_exception_ptr(RsaError("no RSA key is set up")));
    promise->finish();
}

// Works in three states: not started, loading and finished. Callers during the load wait in
// _waiting, and later ones are answered at once; a failed load is kept too and not tried again. No
// lock guards the fields, so call it on this object's thread, where the handler also runs.
QFuture<std::shared_ptr<const RsaEncrypter>> LazyRsaEncrypter::get()
{
    auto promise = std::make_shared<QPromise<std::shared_ptr<const RsaEncrypter>>>();
    promise->start();
    QFuture<std::shared_ptr<const RsaEncrypter>> future = promise->future();
    if (_finished) {
        settle(promise);
        return future;
    }
    _waiting.append(promise);
    if (_started)
        return future;
    _started = true;
    RsaEncrypter::loadFromFile(_pemPath).then(this, [this](QFuture<std::shared_ptr<const RsaEncrypter>> loaded) {
        try {
            _encrypter = loaded.result();
        } catch (...) {
            _error = std::current_exception();
        }
        _finished = true;
        // Emptying _waiting first keeps the loop's list unchanged if a settled caller calls get
        // again.
        const QList<Promise> waiting = std::exchange(_waiting, {});
        for (const Promise &p : waiting)
            settle(p);
    });
    return future;
}
