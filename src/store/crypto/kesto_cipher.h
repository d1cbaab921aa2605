#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Encrypts the value region of frames.
class KestoCipher
{
public:
    virtual ~KestoCipher() = default;
    // Start of every frame CRC under this cipher.
    virtual quint32 calculateKeyCrc() const = 0;
    // Largest output for `plainLength` input bytes.
    virtual qsizetype maxEncryptedSize(qsizetype plainLength) const = 0;
    // Writes IV and ciphertext at out + outOffset; returns their total length.
    virtual qsizetype encrypt(const quint8 *plain, qsizetype plainLength, quint8 *out, qsizetype outOffset) const = 0;
    // Reads IV and ciphertext from in[inOffset, inOffset + inLength); writes the plain bytes at the
    // start of `out` (which must hold inLength bytes) and returns the plain length.
    virtual qsizetype decrypt(const quint8 *in, qsizetype inOffset, qsizetype inLength, quint8 *out) const = 0;
};

// AES-256-CBC with PKCS#7 padding under a fresh random IV per value. Safe to share between boxes
// (and so between their I/O threads).
class KestoAesCipher : public KestoCipher
{
public:
    // The key must have exactly 32 elements, each 0..255.
    explicit KestoAesCipher(const QList<int> &key);
    explicit KestoAesCipher(const QByteArray &key);
    ~KestoAesCipher() override;

    quint32 calculateKeyCrc() const override { return _keyCrc; }
    qsizetype maxEncryptedSize(qsizetype plainLength) const override { return 16 + (plainLength / 16 + 1) * 16; }
    qsizetype encrypt(const quint8 *plain, qsizetype plainLength, quint8 *out, qsizetype outOffset) const override;
    qsizetype decrypt(const quint8 *in, qsizetype inOffset, qsizetype inLength, quint8 *out) const override;

protected:
    // 16 unpredictable bytes; a test may substitute a fixed IV.
    virtual void generateIv(quint8 *iv) const;

private:
    void _init(const QByteArray &key);
    // The calling thread's context for this key, set to the IV.
    struct evp_cipher_ctx_st *_context(bool encrypt, const quint8 *iv) const;
    QByteArray _key;
    quint64 _keyId = 0; // unique per instance, never reused
    quint32 _keyCrc = 0;
};
