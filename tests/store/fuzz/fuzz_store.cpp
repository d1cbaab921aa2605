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
// Deep equality, where two stored lists count as equal (each reading makes a list of its own).
bool sameValue(const KestoValue &a, const KestoValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case KestoValue::Type::StoredList:
        return true;
    case KestoValue::Type::List: {
        const auto &x = a.toList(), &y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    case KestoValue::Type::Map: {
        const auto &x = a.toMap(), &y = b.toMap();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i].first, y[i].first) || !sameValue(x[i].second, y[i].second))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// Reads one sealed frame twice: decoded at once, and checked with its value kept encoded until
// asked for. Both must refuse the same frames with the same error and read the same value.
void compareEncodedReading(const QByteArray &frame, const TypeRegistry *registry, const KestoCipher *cipher)
{
    QString eagerError, lazyError;
    KestoValue eagerValue, lazyValue;
    FramePtr eager, lazy;
    try {
        BinaryReaderImpl reader(frame.constData(), frame.size(), registry);
        eager = reader.readFrame(cipher, 0);
        if (eager && !eager->deleted)
            eagerValue = eager->value();
    } catch (const KestoError &e) {
        eagerError = e.message();
    }
    try {
        EncodedFrames keep;
        auto decoding = std::make_shared<FrameDecoding>();
        decoding->registry = registry;
        keep.decoding = decoding;
        auto source = std::make_shared<EncodedBuffer>();
        source->bytes = frame;
        source->decoding = decoding;
        keep.source = std::move(source);
        keep.plain = std::make_shared<EncodedBuffer>();
        keep.plain->decoding = decoding;
        keep.plain->bytes.reserve(frame.size());
        BinaryReaderImpl reader(frame.constData(), frame.size(), registry);
        lazy = reader.readFrame(cipher, 0, &keep);
        if (lazy && !lazy->deleted)
            lazyValue = lazy->value();
    } catch (const KestoError &e) {
        lazyError = e.message();
    }
    if (eagerError != lazyError || bool(eager) != bool(lazy) || !sameValue(eagerValue, lazyValue) ||
        (eager && lazy && eager->deleted != lazy->deleted))
        __builtin_trap();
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
            compareEncodedReading(frame, &fx.registry, nullptr);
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
            compareEncodedReading(frame, &fx.registry, &fx.cipher);
            FrameHelper::framesFromBytes(frame, [](FramePtr) {}, &fx.registry, &fx.cipher);
            break;
        }
        }
    } catch (const KestoError &) {
        // Clean refusals are the expected outcome for most inputs.
    }
    return 0;
}
