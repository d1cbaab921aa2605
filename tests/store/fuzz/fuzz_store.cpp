// libFuzzer target over the frame reader and the value decoder.
#include "store/binary/binary_reader.h"
#include "store/binary/frame.h"
#include "store/box/kesto.h"
#include "store/crypto/kesto_cipher.h"

#include <cstdint>

namespace {
struct Fixture
{
    KestoImpl registry;
    KestoAesCipher cipher{QByteArray(32, '\x5a')};
};

Fixture &fixture()
{
    static Fixture *f = new Fixture;
    return *f;
}

// Wraps a body in a length and a valid CRC, so the decoder behind the check gets exercised.
QByteArray seal(const uint8_t *data, size_t size, quint32 startCrc)
{
    QByteArray f;
    const quint32 l = static_cast<quint32>(size + 8);
    f.append(char(l)).append(char(l >> 8)).append(char(l >> 16)).append(char(l >> 24));
    f.append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const quint32 crc = Crc32::compute(f, startCrc);
    f.append(char(crc)).append(char(crc >> 8)).append(char(crc >> 16)).append(char(crc >> 24));
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Fixture &fx = fixture();
    const int mode = data[0] & 3;
    ++data;
    --size;
    try {
        switch (mode) {
        case 0: {
            const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
            FrameHelper::framesFromBytes(bytes, [](FramePtr) {}, &fx.registry, nullptr);
            break;
        }
        case 1: {
            const QByteArray frame = seal(data, size, 0);
            FrameHelper::framesFromBytes(frame, [](FramePtr) {}, &fx.registry, nullptr);
            break;
        }
        case 2: {
            BinaryReaderImpl reader(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size), &fx.registry);
            while (reader.availableBytes() > 0)
                reader.read();
            break;
        }
        case 3: {
            const QByteArray frame = seal(data, size, fx.cipher.calculateKeyCrc());
            FrameHelper::framesFromBytes(frame, [](FramePtr) {}, &fx.registry, &fx.cipher);
            break;
        }
        }
    } catch (const KestoError &) {
        // Clean refusals are the expected outcome for most inputs.
    }
    return 0;
}
