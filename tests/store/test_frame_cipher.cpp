/*
 * Pins down the byte layout of frames, how replay treats bad ones, and how values are encrypted.
 * Frames are made by frameBytes, or by hand with sealFrame, and read back through replay, which
 * reports the offset where reading stopped. Two kinds of bad input are kept apart: a frame whose
 * length or checksum is wrong ends the replay quietly, while one with a good checksum but
 * senseless content throws KestoError. The cipher tests cover key checks, padding and IVs, the
 * latter also across a fork. The last pair runs a child process to see a thread that used the
 * cipher end during exit.
 */
#include "store/binary/frame.h"
#include "store_test_util.h"
#include "support/child_test.h"

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A cipher whose IV is fixed, so ciphertexts can be compared with published vectors.
class FixedIvCipher : public KestoAesCipher
{
public:
    FixedIvCipher(const QByteArray &key, const QByteArray &iv) : KestoAesCipher(key), _iv(iv) {}

protected:
    // Copies exactly 16 bytes, so the IV given to the constructor must have at least that many.
    void generateIv(quint8 *iv) const override { std::memcpy(iv, _iv.constData(), 16); }

private:
    QByteArray _iv;
};

QByteArray frameBytes(const Frame &f, const KestoCipher *cipher, const TypeRegistry *registry)
{
    BinaryWriterImpl w(registry);
    w.writeFrame(f, cipher);
    return w.toBytes().toByteArray();
}

// Sets stop to -1 when all bytes were read, else to the offset of the frame that ended the
// reading. When a frame throws, stop keeps its earlier value and the frames collected so far are
// lost.
std::vector<FramePtr> replay(const QByteArray &bytes, const TypeRegistry *registry, const KestoCipher *cipher,
                             qint64 *stop)
{
    std::vector<FramePtr> frames;
    *stop = FrameHelper::framesFromBytes(bytes, [&](FramePtr f) { frames.push_back(f); }, registry, cipher);
    return frames;
}

// AES-256-CBC without padding, straight from OpenSSL, to build crafted ciphertexts.
QByteArray rawCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    // Without padding the plain text must be a multiple of 16 bytes. Its last bytes then act as
    // the padding that decryption will see, which lets a test forge a wrong one. Whole blocks all
    // come out of the update call, so no final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(plain.size(), Qt::Uninitialized);
    int n = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(plain.constData()), plain.size());
    EVP_CIPHER_CTX_free(ctx);
    // The IV goes in front of the ciphertext, where the cipher's decrypt looks for it.
    return iv + out;
}

QByteArray key0To31()
{
    QByteArray k;
    for (int i = 0; i < 32; ++i)
        k.append(char(i));
    return k;
}

} // namespace

// Each test gets a new KestoImpl, which serves as the type registry for both writing and reading.
class FrameFormat : public ::testing::Test
{
protected:
    KestoImpl registry;
};

TEST_F(FrameFormat, KnownFrames)
{
    KestoAesCipher cipher(keyBytes0To31());
    EXPECT_EQ(cipher.calculateKeyCrc(), 0xbe1d6680u);
    struct Case
    {
        const char *name;
        Frame frame;
        const KestoCipher *cipher;
        const char *hex;
    };
    // The length comes first, little-endian, and counts itself and the 4-byte checksum at the end:
    // the deletion has 4 + 1 + 4 + 4 = 13 bytes, 0d. The byte after it tells an integer key (00)
    // from a text key (01), which has its own length byte. A deletion ends after its key, whereas
    // a null value still has a type byte. Under a cipher the deletion differs only in its
    // checksum, because the key's CRC goes into that.
    const std::vector<Case> cases = {
        {"deletion of integer key 5", Frame::deletion(5), nullptr, "0d000000 00 05000000 cb039820"},
        {"deletion under cipher", Frame::deletion(5), &cipher, "0d000000 00 05000000 b3258076"},
        {"text key a, null", Frame("a", KestoValue()), nullptr, "0c000000 01 01 61 00 929d15f7"},
        {"integer key 0, value 1", Frame(0, KestoValue(1)), nullptr, "16000000 00 00000000 01 000000000000f03f 13f765f2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = frameBytes(c.frame, c.cipher, &registry);
        EXPECT_EQ(bytes.toHex(), hexBytes(c.hex).toHex());
        qint64 stop = 0;
        auto frames = replay(bytes, &registry, c.cipher, &stop);
        EXPECT_EQ(stop, -1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames[0]->key == c.frame.key);
        EXPECT_EQ(frames[0]->deleted, c.frame.deleted);
        EXPECT_EQ(frames[0]->length, bytes.size());
        EXPECT_EQ(frames[0]->offset, 0);
    }
}

// Replay does not throw for a damaged frame: it keeps the frames before it, gives its offset, and
// looks at nothing behind it.
TEST_F(FrameFormat, ReplayStopsAtTheFirstBadFrame)
{
    QByteArray good;
    QList<qint64> ends;
    for (int i = 0; i < 3; ++i) {
        good += frameBytes(Frame(i, KestoValue(QString("value %1").arg(i))), nullptr, &registry);
        // Each end is also the start of the next frame, so ends[0] is the offset of the second
        // one.
        ends.append(good.size());
    }
    qint64 stop = 0;
    EXPECT_EQ(replay(QByteArray(), &registry, nullptr, &stop).size(), 0u);
    // Empty input counts as read completely, so the result is -1 and not offset 0.
    EXPECT_EQ(stop, -1);
    EXPECT_EQ(replay(good, &registry, nullptr, &stop).size(), 3u);
    EXPECT_EQ(stop, -1);

    // All 7 bytes that the length promises are there, so the input is not cut short. The length
    // itself is impossible, since the length field and checksum alone take 8.
    QByteArray lengthSeven = good + hexBytes("07000000 000000");
    EXPECT_EQ(replay(lengthSeven, &registry, nullptr, &stop).size(), 3u);
    EXPECT_EQ(stop, ends[2]);

    QByteArray flipped = good;
    // Byte 6 of a frame is the second byte of its integer key, so key 1 turns into 4097. The
    // length stays right and only the checksum can reveal the change. The third frame is intact
    // but is no longer reached.
    flipped[int(ends[0]) + 6] = char(flipped[int(ends[0]) + 6] ^ 0x10);
    EXPECT_EQ(replay(flipped, &registry, nullptr, &stop).size(), 1u);
    EXPECT_EQ(stop, ends[0]);

    // Trailing bytes in a value region are skipped.
    const QByteArray padded = sealFrame(hexBytes("00 01000000 03 01 ffff"));
    auto frames = replay(padded, &registry, nullptr, &stop);
    ASSERT_EQ(frames.size(), 1u);
    // The value is just 03 01; the ffff behind it is covered by the frame's length and checksum.
    EXPECT_TRUE(frames[0]->value().toBool());

    // Written under a key, read without one or under another: the first frame is rejected.
    KestoAesCipher cipher(keyBytes0To31());
    QList<int> other = keyBytes0To31();
    other[0] = 99;
    KestoAesCipher otherCipher(other);
    const QByteArray encrypted = frameBytes(Frame(1, KestoValue("secret")), &cipher, &registry);
    // A wrong key already shows in the checksum, so replay stops at offset 0 instead of throwing
    // from a failed decryption.
    EXPECT_EQ(replay(encrypted, &registry, nullptr, &stop).size(), 0u);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(replay(encrypted, &registry, &otherCipher, &stop).size(), 0u);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(replay(encrypted, &registry, &cipher, &stop).size(), 1u);
}

// These frames carry correct checksums, so they cannot pass for a damaged tail. Replay must throw
// rather than stop, and the message is compared where the case gives one.
TEST_F(FrameFormat, IntactButMalformedFramesFail)
{
    KestoAesCipher cipher(keyBytes0To31());
    // Frames read with a cipher have to be sealed with its key CRC. Otherwise the checksum would
    // not match and replay would stop before it looked at the value.
    const quint32 keyCrc = cipher.calculateKeyCrc();
    struct Case
    {
        const char *name;
        QByteArray frame;
        const KestoCipher *cipher;
        const char *message; // empty: any KestoError
    };
    // In the unknown type case 0e is 14, the number in the message. The long key announces 9 bytes
    // and has one. The shortest encrypted value is an IV and one block, 32 bytes: 16 bytes hold
    // only an IV, and 40 leave 24 after it, which is not a whole number of blocks.
    const std::vector<Case> cases = {
        {"bad key byte", sealFrame(hexBytes("02 05000000")), nullptr, "Unsupported key type. Frame might be corrupted."},
        {"unknown type", sealFrame(hexBytes("00 01000000 0e")), nullptr,
         "Cannot read, unknown typeId: 14. Did you forget to register an adapter?"},
        {"bad utf-8 value", sealFrame(hexBytes("00 01000000 04 01000000 ff")), nullptr, ""},
        {"bad utf-8 key", sealFrame(hexBytes("01 01 ff 00")), nullptr, ""},
        {"key longer than frame", sealFrame(hexBytes("01 09 61")), nullptr, "Not enough bytes available."},
        {"huge count", sealFrame(hexBytes("00 01000000 0a ffffffff")), nullptr, "Not enough bytes available."},
        {"encrypted value too short", sealFrame(hexBytes("00 01000000") + QByteArray(16, 'i'), keyCrc), &cipher,
         "Invalid length of an encrypted value."},
        {"encrypted value misaligned", sealFrame(hexBytes("00 01000000") + QByteArray(40, 'i'), keyCrc), &cipher,
         "Invalid length of an encrypted value."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qint64 stop = 0;
        try {
            replay(c.frame, &registry, c.cipher, &stop);
            ADD_FAILURE() << "accepted";
        } catch (const KestoError &e) {
            if (*c.message)
                EXPECT_EQ(e.message(), c.message);
        }
    }
}

// The key arrives as a list of ints, so both its count and the range 0 to 255 of each entry
// matter. Cut down to a byte, 256 would become 0 and -1 would become 255, giving a different key
// without notice; both are refused with the same message as a wrong count.
TEST_F(FrameFormat, CipherKeyChecks)
{
    const char *message = "The encryption key has to be a 32 byte (256 bit) array.";
    QList<int> k31 = keyBytes0To31();
    k31.removeLast();
    QList<int> k33 = keyBytes0To31();
    k33.append(1);
    QList<int> k256 = keyBytes0To31();
    k256[3] = 256;
    QList<int> kNeg = keyBytes0To31();
    kNeg[3] = -1;
    for (const auto &k : {k31, k33, k256, kNeg}) {
        try {
            KestoAesCipher c(k);
            ADD_FAILURE();
        } catch (const KestoError &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // The key is copied: later changes to the caller's list do nothing.
    QList<int> key = keyBytes0To31();
    KestoAesCipher c(key);
    key[0] = 200;
    EXPECT_EQ(c.calculateKeyCrc(), 0xbe1d6680u);
}

TEST_F(FrameFormat, EncryptionMatchesAesCbcAndPadsEachValue)
{
    // NIST SP 800-38A, F.2.5 (CBC-AES256, first block).
    const QByteArray key = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a");
    FixedIvCipher cipher(key, iv);
    QByteArray out(64, 0);
    const qsizetype n = cipher.encrypt(reinterpret_cast<const quint8 *>(plain.constData()), 16,
                                       reinterpret_cast<quint8 *>(out.data()), 0);
    // The output is the IV and then the padded text. A plain text that already fills its block
    // gets a whole block of padding, hence 32 and not 16.
    EXPECT_EQ(n, 16 + 32);
    EXPECT_EQ(out.left(16).toHex(), iv.toHex());
    // Only the first cipher block is compared, since the one after it holds our padding. In CBC a
    // block does not depend on those that follow, so the padding cannot disturb the match.
    EXPECT_EQ(out.mid(16, 16).toHex(), QByteArray("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));

    // The total is 16 for the IV plus the text rounded up to the next multiple of 16, with at
    // least one byte added: 15 gives 16 + 16 = 32, while 16 gives 16 + 32 = 48.
    for (const auto &[plainLength, total] : std::vector<std::pair<int, int>>{{0, 32}, {15, 32}, {16, 48}, {17, 48}}) {
        const QByteArray p(plainLength, 'p');
        QByteArray o(cipher.maxEncryptedSize(plainLength), 0);
        EXPECT_EQ(cipher.encrypt(reinterpret_cast<const quint8 *>(p.constData()), plainLength,
                                 reinterpret_cast<quint8 *>(o.data()), 0),
                  total);
        QByteArray back(total, 0);
        EXPECT_EQ(cipher.decrypt(reinterpret_cast<const quint8 *>(o.constData()), 0, total,
                                 reinterpret_cast<quint8 *>(back.data())),
                  plainLength);
        EXPECT_EQ(back.left(plainLength), p);
    }

    // Fresh IVs: the same value encrypts differently each time, and both decrypt.
    KestoAesCipher random(key);
    const QByteArray a = frameBytes(Frame(1, KestoValue("same")), &random, &registry);
    const QByteArray b = frameBytes(Frame(1, KestoValue("same")), &random, &registry);
    EXPECT_NE(a, b);
    qint64 stop;
    // Both frames have key 1, and replay still hands over each of them: it does not merge writes
    // of the same key.
    EXPECT_EQ(replay(a + b, &registry, &random, &stop).size(), 2u);
    EXPECT_EQ(stop, -1);
}

// IVs come from a pool of random bytes: they never repeat within a process, across refills of the
// pool, nor between a forked child and its parent.
TEST_F(FrameFormat, IvsNeverRepeatAcrossPoolRefillsAndForks)
{
    KestoAesCipher cipher(QByteArray(32, 'k'));
    // Encrypts a single byte just to draw an IV, which is the first 16 bytes of the output.
    const auto ivOf = [&] {
        QByteArray out(cipher.maxEncryptedSize(1), 0);
        const quint8 plain = 1;
        cipher.encrypt(&plain, 1, reinterpret_cast<quint8 *>(out.data()), 0);
        return out.left(16);
    };
    QSet<QByteArray> seen;
    for (int i = 0; i < 500; ++i) {
        const QByteArray iv = ivOf();
        EXPECT_FALSE(seen.contains(iv)) << i;
        seen.insert(iv);
    }

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child starts with a copy of the parent's memory, including random bytes already fetched
    // but not yet used. Unless the cipher notices the fork, both would hand out the same IV next.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const QByteArray iv = ivOf();
        // Leaves with _exit so that the child neither runs the parent's exit handlers nor returns
        // into the test runner and goes on with the remaining tests.
        _exit(::write(fds[1], iv.constData(), 16) == 16 ? 0 : 1);
    }
    // Drawn after the fork, so that parent and child each take their first IV from the same
    // starting state, the pair most likely to be equal.
    const QByteArray parentIv = ivOf();
    char childIv[16];
    ASSERT_EQ(::read(fds[0], childIv, 16), 16);
    ::close(fds[0]);
    ::close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_NE(QByteArray(childIv, 16), parentIv);
    EXPECT_FALSE(seen.contains(QByteArray(childIv, 16)));
}

TEST_F(FrameFormat, DecryptionAppliesTheStoredPaddingRule)
{
    const QByteArray key = key0To31();
    const QByteArray iv(16, 'v');
    KestoAesCipher cipher(key);
    // Encrypts the block as it stands, so its last bytes reach decrypt as the padding. Each block
    // passed in must be 16 bytes long.
    auto decryptBlock = [&](const QByteArray &block, qsizetype *plainLength) {
        const QByteArray enc = rawCbc(key, iv, block);
        QByteArray out(enc.size(), 0);
        *plainLength = cipher.decrypt(reinterpret_cast<const quint8 *>(enc.constData()), 0, enc.size(),
                                      reinterpret_cast<quint8 *>(out.data()));
        return out;
    };
    qsizetype n = -1;
    // A final byte of 0 is accepted and removes nothing.
    decryptBlock(QByteArray(15, 'a') + char(0), &n);
    EXPECT_EQ(n, 16);
    // The last byte is 4 and so are the three before it, so four bytes are removed from 16.
    decryptBlock(QByteArray(12, 'a') + QByteArray(4, char(4)), &n);
    EXPECT_EQ(n, 12);
    // The first block claims 17 bytes of padding, more than a block holds. The second ends in 3,
    // but the two bytes before it are 2 and 1 instead of 3.
    for (const QByteArray &bad : {QByteArray(15, 'a') + char(17), QByteArray(13, 'a') + QByteArray("\x01\x02\x03", 3)}) {
        try {
            decryptBlock(bad, &n);
            ADD_FAILURE();
        } catch (const KestoError &e) {
            EXPECT_EQ(e.message(), "Invalid or corrupted pad block");
        }
    }
}

namespace {

// A pool thread made before the process first used OpenSSL, and joined at exit: it ends after
// OpenSSL's own clean-up has run.
struct LatePool
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // The thread sets worked to tell the test that its result is ready; the destructor sets stop
    // to let the thread end. Both flags, and roundTrip, are shared under the mutex.
    bool worked = false, stop = false;
    QByteArray roundTrip;

    LatePool()
    {
        // Started in the constructor's body, when all members exist. The thread member is declared
        // first, so starting it in an initializer would let it use the mutex and flags before they
        // were made.
        thread = std::thread([this] {
            KestoAesCipher cipher(keyBytes0To31());
            const QByteArray plain("a value kept in a box");
            QByteArray sealed(int(cipher.maxEncryptedSize(plain.size())), '\0');
            const qsizetype n = cipher.encrypt(reinterpret_cast<const quint8 *>(plain.constData()), plain.size(),
                                               reinterpret_cast<quint8 *>(sealed.data()), 0);
            QByteArray opened(int(n), '\0');
            const qsizetype m = cipher.decrypt(reinterpret_cast<const quint8 *>(sealed.constData()), 0, n,
                                               reinterpret_cast<quint8 *>(opened.data()));
            std::unique_lock lock(mutex);
            roundTrip = opened.left(int(m));
            worked = true;
            changed.notify_all();
            // Keeps the thread, and with it the cipher state OpenSSL holds for it, alive until the
            // destructor runs. The condition also covers a stop that was set before the wait
            // began.
            changed.wait(lock, [this] { return stop; });
        });
    }
    ~LatePool()
    {
        {
            // The lock must be released before the join: the thread needs the mutex to come out of
            // its wait, and would otherwise never end.
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }
};

} // namespace

// Run in a process of its own by the test below.
TEST(CipherAtExit, DISABLED_ChildKeepsContextsInAThreadJoinedAtExit)
{
    // The DISABLED_ prefix keeps this out of normal runs; the variable also stops it when disabled
    // tests are run on request.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("VESK_CIPHER_EXIT_CHILD"))
        << "run by CipherAtExit.AThreadEndingAfterExitBeganStillFreesItsCipherState";
    // It has to be static: an ordinary local would be joined at the end of the test, before exit
    // begins.
    static LatePool pool;
    std::unique_lock lock(pool.mutex);
    pool.changed.wait(lock, [] { return pool.worked; });
    EXPECT_EQ(pool.roundTrip, QByteArray("a value kept in a box"));
}

// A pool thread joined by a static destructor ends after exit has begun. It used the cipher, so
// OpenSSL keeps a context and a random source for it; OpenSSL must still be up when the thread
// ends, or they are never freed (a leak checker finds them) and the library is used after its end.
// The test mains, like the program's, keep it up until the process is gone.
TEST(CipherAtExit, AThreadEndingAfterExitBeganStillFreesItsCipherState)
{
    const ChildTestRun child = runChildTest(QStringLiteral("CipherAtExit.DISABLED_ChildKeepsContextsInAThreadJoinedAtExit"),
                                            {{QStringLiteral("VESK_CIPHER_EXIT_CHILD"), QStringLiteral("1")}}, 120000);
    ASSERT_TRUE(child.finished);
    const std::string output = child.output.toStdString();
    // The child's test is over before its static destructors run, so a crash during exit shows in
    // the exit status or code and not in the test's own result.
    EXPECT_EQ(child.exitStatus, QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode, 0) << output;
    EXPECT_TRUE(child.passed()) << output;
}
