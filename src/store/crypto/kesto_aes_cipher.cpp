#include "store/binary/frame.h"
#include "store/crypto/kesto_cipher.h"
#include "store/kesto_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <pthread.h>

#include <atomic>
#include <cstring>

namespace {
[[noreturn]] void badKey()
{
    throw KestoError(QStringLiteral("The encryption key has to be a 32 byte (256 bit) array."), KestoError::Kind::Argument);
}

// One context per thread and direction: boxes sharing a cipher run their I/O on different threads.
// A context remembers whose key it holds, so a run of values under one key sets the key up once and
// only changes the IV.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    quint64 keyId = 0;
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};
CipherContext &threadContext(bool encrypt)
{
    thread_local CipherContext contexts[2];
    return contexts[encrypt ? 1 : 0];
}

quint64 nextKeyId()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Counts the forks of this process, as seen from the child.
std::atomic<unsigned> forks{0};
unsigned forkGeneration()
{
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)registered;
    return forks.load(std::memory_order_relaxed);
}

[[noreturn]] void cryptoFailure()
{
    throw KestoError(QStringLiteral("AES operation failed."), KestoError::Kind::General);
}
} // namespace

KestoAesCipher::KestoAesCipher(const QList<int> &key)
{
    if (key.size() != 32)
        badKey();
    QByteArray bytes(32, Qt::Uninitialized);
    for (int i = 0; i < 32; ++i) {
        if (key[i] < 0 || key[i] > 255)
            badKey();
        bytes[i] = static_cast<char>(key[i]);
    }
    _init(bytes);
    OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

KestoAesCipher::KestoAesCipher(const QByteArray &key)
{
    if (key.size() != 32)
        badKey();
    _init(key);
}

KestoAesCipher::~KestoAesCipher()
{
    OPENSSL_cleanse(_key.data(), static_cast<size_t>(_key.size()));
}

void KestoAesCipher::_init(const QByteArray &key)
{
    _key = QByteArray(key.constData(), key.size()); // a private copy
    _keyId = nextKeyId();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(_key.constData()), 32, digest);
    _keyCrc = Crc32::compute(QByteArrayView(reinterpret_cast<const char *>(digest), SHA256_DIGEST_LENGTH));
    OPENSSL_cleanse(digest, sizeof digest);
}

EVP_CIPHER_CTX *KestoAesCipher::_context(bool encrypt, const quint8 *iv) const
{
    CipherContext &c = threadContext(encrypt);
    const auto *key = reinterpret_cast<const unsigned char *>(_key.constData());
    const bool fresh = c.keyId != _keyId;
    // Padding stays off: the last block is padded (and checked) here by the format's own rule.
    const int ok = encrypt ? EVP_EncryptInit_ex(c.ctx, fresh ? EVP_aes_256_cbc() : nullptr, nullptr, fresh ? key : nullptr, iv)
                           : EVP_DecryptInit_ex(c.ctx, fresh ? EVP_aes_256_cbc() : nullptr, nullptr, fresh ? key : nullptr, iv);
    if (ok != 1) {
        c.keyId = 0;
        cryptoFailure();
    }
    EVP_CIPHER_CTX_set_padding(c.ctx, 0);
    c.keyId = _keyId;
    return c.ctx;
}

void KestoAesCipher::generateIv(quint8 *iv) const
{
    // Random bytes are drawn for many IVs at once; each IV is used once and wiped from the pool.
    // A forked child draws afresh, so it never repeats its parent's IVs.
    struct Pool
    {
        quint8 bytes[1024];
        size_t used = sizeof bytes;
        unsigned generation = 0;
    };
    thread_local Pool pool;
    const unsigned generation = forkGeneration();
    if (pool.used + 16 > sizeof pool.bytes || pool.generation != generation) {
        if (RAND_bytes(pool.bytes, int(sizeof pool.bytes)) != 1)
            throw KestoError(QStringLiteral("The secure random source failed."));
        pool.used = 0;
        pool.generation = generation;
    }
    std::memcpy(iv, pool.bytes + pool.used, 16);
    OPENSSL_cleanse(pool.bytes + pool.used, 16);
    pool.used += 16;
}

qsizetype KestoAesCipher::encrypt(const quint8 *plain, qsizetype plainLength, quint8 *out, qsizetype outOffset) const
{
    quint8 *dst = out + outOffset;
    generateIv(dst);
    EVP_CIPHER_CTX *ctx = _context(true, dst);
    const qsizetype full = plainLength / 16 * 16;
    int written = 0;
    if (full > 0 && EVP_EncryptUpdate(ctx, dst + 16, &written, plain, static_cast<int>(full)) != 1)
        cryptoFailure();
    // PKCS#7 last block: 1 to 16 bytes of padding.
    quint8 last[16];
    const qsizetype r = plainLength - full;
    std::memcpy(last, plain + full, static_cast<size_t>(r));
    std::memset(last + r, static_cast<int>(16 - r), static_cast<size_t>(16 - r));
    int lastWritten = 0;
    if (EVP_EncryptUpdate(ctx, dst + 16 + full, &lastWritten, last, 16) != 1)
        cryptoFailure();
    OPENSSL_cleanse(last, sizeof last);
    return 16 + full + 16;
}

qsizetype KestoAesCipher::decrypt(const quint8 *in, qsizetype inOffset, qsizetype inLength, quint8 *out) const
{
    if (inLength < 32 || (inLength - 16) % 16 != 0)
        throw KestoError(QStringLiteral("Invalid length of an encrypted value."), KestoError::Kind::Argument);
    const quint8 *src = in + inOffset;
    // The padding rule below is the stored format's own, so OpenSSL's check stays off.
    EVP_CIPHER_CTX *ctx = _context(false, src);
    const qsizetype n = inLength - 16;
    int written = 0;
    if (EVP_DecryptUpdate(ctx, out, &written, src + 16, static_cast<int>(n)) != 1 || written != n)
        cryptoFailure();
    const int pad = out[n - 1];
    if (pad > 16)
        throw KestoError(QStringLiteral("Invalid or corrupted pad block"), KestoError::Kind::Argument);
    for (int i = 1; i <= pad; ++i) {
        if (out[n - i] != pad)
            throw KestoError(QStringLiteral("Invalid or corrupted pad block"), KestoError::Kind::Argument);
    }
    return n - pad;
}
