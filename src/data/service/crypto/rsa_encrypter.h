#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct evp_pkey_st;

class RsaError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// RSA decryption (PKCS#1 v1.5 padding) of the movie source's Base64 texts. It
// only decrypts; the key comes from a setting and is never logged.
class RsaEncrypter
{
public:
    // Throws RsaError unless `privateKeyPem` is an RSA private key.
    explicit RsaEncrypter(const QByteArray &privateKeyPem);
    ~RsaEncrypter();
    RsaEncrypter(const RsaEncrypter &) = delete;
    RsaEncrypter &operator=(const RsaEncrypter &) = delete;

    // Reads the PEM file and builds the encrypter on the thread pool; fails with
    // RsaError for a missing file or a key that is not an RSA private key.
    static QFuture<std::shared_ptr<const RsaEncrypter>> loadFromFile(const QString &pemPath);

    QByteArray decrypt(const QByteArray &cipherText) const;
    // Base64 in, UTF-8 text out (malformed sequences become U+FFFD). Throws
    // RsaError for bad Base64 or a failed decryption.
    QString decrypt64(const QString &base64) const;

private:
    struct KeyFree
    {
        void operator()(evp_pkey_st *key) const;
    };
    std::unique_ptr<evp_pkey_st, KeyFree> _key;
};

// The movie source's address from its decrypted base address and link tail,
// joined as they are and percent-encoded where an address must be, or none when
// either is not a plain http(s) address on the base's host: a wrong key may
// decrypt to bytes that only look like text.
std::optional<QString> movieAddress(const QString &baseAddress, const QString &tail);

// Whether a decrypted text is text at all (no control, replacement or
// non-characters): what a wrong key gives is almost never.
bool isPlainText(const QString &text);

// The container's encrypter: its key file is read once, on first use, off the
// UI thread. Every caller gets a future of its own (a QFuture takes a single
// continuation), and all of them see the same encrypter or the same error.
class LazyRsaEncrypter : public QObject
{
public:
    explicit LazyRsaEncrypter(QString pemPath, QObject *parent = nullptr);

    QFuture<std::shared_ptr<const RsaEncrypter>> get();

private:
    using Promise = std::shared_ptr<QPromise<std::shared_ptr<const RsaEncrypter>>>;
    void settle(Promise promise) const;

    QString _pemPath;
    bool _started = false;
    bool _finished = false;
    std::shared_ptr<const RsaEncrypter> _encrypter;
    std::exception_ptr _error;
    QList<Promise> _waiting;
};
