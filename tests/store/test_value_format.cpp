/*
 * Pins the byte format of stored values: a value is encoded through a registry, compared with
 * expected hex and read back. Most tests go through the encode and decode helpers, while those on
 * buffer growth, text encoding and cut input drive the writer or reader directly. Each test gets a
 * fresh registry from the fixture, with the note adapter already registered. Input that is cut
 * short, malformed or nested too deeply must end in a KestoError.
 */
#include "store/binary/frame.h"
#include "store_test_util.h"
#include "test_records.h"

namespace {

QByteArray encode(const KestoValue &v, const TypeRegistry *registry)
{
    BinaryWriterImpl w(registry);
    w.write(v);
    return w.toBytes().toByteArray();
}

KestoValue decode(const QByteArray &bytes, const TypeRegistry *registry)
{
    BinaryReaderImpl r(bytes, registry);
    KestoValue v = r.read();
    // A value that reads correctly but leaves bytes behind also fails, so each hex string passed
    // here must hold exactly one value. When read() throws, this check is not reached.
    EXPECT_EQ(r.availableBytes(), 0);
    return v;
}

struct FormatCase
{
    const char *name;
    KestoValue value;
    const char *hex;
};

} // namespace

class ValueFormat : public ::testing::Test
{
protected:
    KestoImpl registry;
    // Adapter id 0 appears in the bytes as 32, hex 20, because adapter ids are shifted up by 32
    // past the built-in types.
    void SetUp() override { registry.registerAdapter(TestNoteAdapter(0)); }
};

TEST_F(ValueFormat, EveryKindEncodesAsSpecifiedAndReadsBack)
{
    KestoMap map;
    // "b" goes in before "a", so an encoder that sorted the keys would change the expected bytes.
    map.append({KestoValue("b"), KestoValue(1)});
    map.append({KestoValue("a"), KestoValue()});
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    // The first byte is the type and the spaces only group the fields. Counts of texts and lists
    // take four bytes, low byte first, and numbers are eight-byte doubles, so the integer 1 is
    // 000000000000f03f. Elements of a typed list carry no type byte, while those of a general list
    // do. The record at the end reads as type 20, two fields, index 0 with the number 7, then
    // index 1 with a text of one byte, 78.
    const std::vector<FormatCase> cases = {
        {"null", KestoValue(), "00"},
        {"integer", KestoValue(1), "01 000000000000f03f"},
        {"negative integer", KestoValue(-3), "01 00000000000008c0"},
        {"double", KestoValue(1.5), "02 000000000000f83f"},
        {"true", KestoValue(true), "03 01"},
        {"false", KestoValue(false), "03 00"},
        {"text", KestoValue("ab"), "04 02000000 6162"},
        {"empty text", KestoValue(""), "04 00000000"},
        {"persian text", KestoValue(QString::fromUtf8("\xdb\x8c")), "04 02000000 db8c"},
        {"bytes", KestoValue(QByteArray("\x01\x02", 2)), "05 02000000 0102"},
        {"int list", KestoValue(QList<qint64>{1, 2}), "06 02000000 000000000000f03f 0000000000000040"},
        {"double list", KestoValue(QList<double>{0.5}), "07 01000000 000000000000e03f"},
        {"bool list", KestoValue(QList<bool>{true, false}), "08 02000000 01 00"},
        {"text list", KestoValue(QStringList{"a", "bc"}), "09 02000000 01000000 61 02000000 6263"},
        {"general list with null", KestoValue(KestoValueList{KestoValue(1), KestoValue()}),
         "0a 02000000 01 000000000000f03f 00"},
        {"empty general list", KestoValue(KestoValueList{}), "0a 00000000"},
        {"map keeps order", KestoValue(map), "0b 02000000 04 01000000 62 01 000000000000f03f 04 01000000 61 00"},
        {"big integer", KestoValue(KestoBigInt("-12")), "11 03 2d3132"},
        {"utc date-time", KestoValue(utc), "12 0000000000408f40 01"},
        {"date-time without zone", KestoValue(DateTimeWithoutTZ{QDateTime::fromMSecsSinceEpoch(1000)}),
         "10 0000000000408f40"},
        {"user record", KestoValue::fromObject(TestNote(7, "x")),
         "20 02 00 01 0000000000001c40 01 04 01000000 78"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encode(c.value, &registry);
        EXPECT_EQ(bytes.toHex(), hexBytes(c.hex).toHex());
        const KestoValue back = decode(bytes, &registry);
        // Records are checked field by field against fixed contents, so another record row must
        // also hold 7 and "x" or this branch has to change.
        if (c.value.isObject() && c.value.toObjectHolder().object) {
            auto note = back.toObject<TestNote>();
            ASSERT_TRUE(note);
            EXPECT_EQ(note->id, 7);
            EXPECT_EQ(note->text, "x");
        } else {
            EXPECT_TRUE(back == c.value) << back.toDebugString().toStdString();
        }
    }
    // Read-back details the table cannot show.
    EXPECT_EQ(decode(encode(KestoValue(utc), &registry), &registry).toDateTime().timeSpec(), Qt::UTC);
    // The same 1000 milliseconds under type 10, which has no zone byte, come back in local time.
    EXPECT_EQ(decode(hexBytes("10 0000000000408f40"), &registry).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(decode(encode(KestoValue(map), &registry), &registry).toMap().first().first.toString(), "b");
}

TEST_F(ValueFormat, ReadingRules)
{
    // Integers travel as doubles, which are exact up to 2^53. 9007199254740993 lies halfway
    // between two doubles and rounds to the even one, 9007199254740992.
    const qint64 big = (1LL << 53) + 1;
    EXPECT_EQ(decode(encode(KestoValue(big), &registry), &registry).toInt(), 1LL << 53);
    // The writer emits 01 for true, but the reader takes 02 as true as well.
    EXPECT_TRUE(decode(hexBytes("03 02"), &registry).toBool());
    // A value region's NaN cannot become an integer.
    EXPECT_THROW(decode(hexBytes("01 000000000000f87f"), &registry), KestoError);
    try {
        // Hex 0d is 13, and the message gives this raw type byte without taking off the 32 that
        // adapter ids carry.
        decode(hexBytes("0d"), &registry);
        FAIL();
    } catch (const KestoError &e) {
        EXPECT_EQ(e.message(), "Cannot read, unknown typeId: 13. Did you forget to register an adapter?");
        EXPECT_EQ(e.toString(), "KestoError: Cannot read, unknown typeId: 13. Did you forget to register an adapter?");
    }
    struct Unknown {};
    try {
        encode(KestoValue::fromObject(Unknown{}), &registry);
        FAIL();
    } catch (const KestoError &e) {
        // Both ends of the message are pinned and the type's name between them is left open.
        EXPECT_TRUE(e.message().startsWith("Cannot write, unknown type: "));
        EXPECT_TRUE(e.message().endsWith(". Did you forget to register an adapter?"));
    }
}

TEST_F(ValueFormat, AdapterRegistration)
{
    // An adapter id plus 32 must fit in one byte, so 223 is the highest that does (255) and 224
    // would need 256. Id 0 is refused because SetUp has already taken it.
    const std::vector<std::pair<int, QString>> refused = {
        {224, "TypeId 224 not allowed."},
        {-1, "TypeId -1 not allowed."},
        {0, "There is already a TypeAdapter for typeId 0."},
    };
    for (const auto &[id, message] : refused) {
        try {
            registry.registerAdapter(TestNoteAdapter(id));
            ADD_FAILURE() << id;
        } catch (const KestoError &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    registry.registerAdapter(TestNoteAdapter(223));
    // Lookup goes by the shifted id, the one found in the bytes: 223 + 32 = 255.
    EXPECT_EQ(registry.findAdapterForTypeId(255)->typeId, 255);
    // The first adapter stays in place after the refused duplicate.
    EXPECT_EQ(registry.findAdapterForTypeId(32)->adapter->typeId(), 0);

    // An exact match beats an earlier adapter of a base type.
    registry.registerAdapter(TestTodoAdapter());
    TestTodo todo(3, "t");
    todo.done = true;
    EXPECT_EQ(encode(KestoValue::fromObject(todo), &registry).toHex(), hexBytes("21 0000000000000840 01").toHex());
    auto back = decode(hexBytes("21 0000000000000840 01"), &registry).toObject<TestTodo>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->done);
    // Read as its base type too.
    EXPECT_TRUE(decode(hexBytes("21 0000000000000840 01"), &registry).toObject<TestNote>());
}

TEST_F(ValueFormat, WriterGrowsByPowersOfTwo)
{
    BinaryWriterImpl w(&registry);
    for (int i = 0; i < 4090; ++i)
        w.writeByte(0);
    // 4090 + 6 is exactly 4096, so a request that just fits must not grow the buffer. Two bytes
    // more need 4098, and the capacity goes to 16384, which is twice the need rounded up to a
    // power of two.
    w.reserveFree(6);
    EXPECT_EQ(w.capacity(), 4096);
    w.reserveFree(8);
    EXPECT_EQ(w.capacity(), 16384);
    BinaryWriterImpl w2(&registry);
    for (int i = 0; i < 4090; ++i)
        w2.writeByte(0);
    // A large request is met in one step: 4090 + 5000 = 9090, doubled to 18180 and rounded up to
    // 32768.
    w2.reserveFree(5000);
    EXPECT_EQ(w2.capacity(), 32768);
}

// Texts are written as the same UTF-8 that QString::toUtf8() makes, lone surrogates included, and
// with or without their byte count, wherever in the buffer they start.
TEST_F(ValueFormat, TextsEncodeAsQtUtf8)
{
    // Builds a text from raw UTF-16 units, so that unpaired surrogates can be put in.
    const auto units = [](std::initializer_list<char16_t> u) { return QString::fromUtf16(u.begin(), qsizetype(u.size())); };
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"ascii", "plain words"},
        {"two-byte", QString::fromUtf8("café ü")},
        {"three-byte", QString::fromUtf8("دویدن سریع")},
        {"surrogate pair", units({u'a', 0xD83D, 0xDE00, u'b'})},
        {"lone high", units({u'a', 0xD800, u'b'})},
        {"lone low", units({0xDC00, u'x'})},
        {"high at the end", units({u'x', 0xD83D})},
        {"pair reversed", units({0xDE00, 0xD83D})},
        {"two highs then a low", units({0xD800, 0xD83D, 0xDE00})},
        {"long mixed", QString::fromUtf8("ab\u00e9\u0633").repeated(3000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray utf8 = c.text.toUtf8();
        // With 4093 bytes in front, the four-byte count starts three bytes before 4096 and crosses
        // that boundary, so writing has to go on correctly while the buffer grows.
        for (const qsizetype before : {0, 4093}) {
            BinaryWriterImpl w(&registry);
            for (qsizetype i = 0; i < before; ++i)
                w.writeByte(7);
            w.writeString(c.text);
            w.writeString(c.text, false);
            // The count is of UTF-8 bytes, not of QString units: "café ü" has 6 units but 8 bytes.
            // It is split by shifts, low byte first, so the expectation does not depend on the
            // machine's byte order.
            const quint32 n = quint32(utf8.size());
            const char count[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
            EXPECT_EQ(w.toBytes().toByteArray(),
                      QByteArray(before, 7) + QByteArray(count, 4) + utf8 + utf8);
        }
    }
}

// Every proper prefix of a valid encoding fails with a clean error, never a crash or a bogus value.
TEST_F(ValueFormat, EveryPrefixFailsCleanly)
{
    KestoMap map;
    map.append({KestoValue(1), KestoValue(QStringList{"x", "yz"})});
    const std::vector<KestoValue> values = {
        KestoValue(12345), KestoValue(2.5), KestoValue(QString::fromUtf8("سلام")), KestoValue(QByteArray(9, 'b')),
        KestoValue(QList<qint64>{1, 2, 3}), KestoValue(QList<bool>{true}), KestoValue(QStringList{"a", "b"}),
        KestoValue(KestoValueList{KestoValue(1), KestoValue("q"), KestoValue(map)}), KestoValue(map),
        KestoValue(KestoBigInt("123456789012345678901234567890")), KestoValue(QDateTime::currentDateTimeUtc()),
        KestoValue::fromObject(TestNote(1, "note"))};
    for (const auto &v : values) {
        const QByteArray bytes = encode(v, &registry);
        // Starts at the empty input and stops one byte short of the whole. For 12345, which takes
        // 9 bytes, that means lengths 0 to 8.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            BinaryReaderImpl r(bytes.constData(), n, &registry);
            try {
                r.read();
                ADD_FAILURE() << v.typeName().toStdString() << " prefix " << n << " was accepted";
            } catch (const KestoError &e) {
                // The one message for all cuts means that missing bytes are noticed before the
                // content is judged, even inside a big integer or a nested list.
                EXPECT_EQ(e.message(), "Not enough bytes available.");
            }
        }
    }
}

TEST_F(ValueFormat, MalformedValuesFailCleanly)
{
    // The huge counts, 4294967295 and 2147483647, have at most one byte behind them, so they must
    // be refused rather than used as sizes. In the text rows, c3 lacks a valid second byte, c080
    // is a two-byte form of zero and eda080 stands for the surrogate D800. The big integer's
    // digits are "1a", and the date's number is a NaN.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"huge text count", "04 ffffffff 61"},
        {"huge int list", "06 ffffffff 00"},
        {"huge general list", "0a ffffff7f"},
        {"huge map", "0b ffffff7f 00"},
        {"huge text list", "09 ffffff7f"},
        {"bad utf-8", "04 02000000 c328"},
        {"overlong utf-8", "04 02000000 c080"},
        {"surrogate in utf-8", "04 03000000 eda080"},
        {"bad big integer", "11 02 3161"},
        {"unknown type 19", "13"},
        {"date out of range", "12 0000000000c0ff7f 01"},
    };
    for (const auto &[name, hex] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(decode(hexBytes(hex), &registry), KestoError);
    }
    // Nesting is bounded.
    QByteArray deep;
    // Each round opens a general list with one element, and the final 00 is the innermost null.
    // The bytes are complete and well formed, so depth alone is the reason to refuse them.
    for (int i = 0; i < 100000; ++i)
        deep += hexBytes("0a 01000000");
    deep += hexBytes("00");
    EXPECT_THROW(decode(deep, &registry), KestoError);
}

TEST_F(ValueFormat, KeysThatDoNotFitAreRefused)
{
    // Integer keys must fit in 32 unsigned bits and text keys in 255 UTF-8 bytes. The last key has
    // just 128 characters, but at two bytes each they make 256.
    const std::vector<KestoKey> bad = {KestoKey(-1), KestoKey(4294967296LL), KestoKey(QString(256, 'a')),
                                       KestoKey(QString(128, QChar(0x06CC)))};
    for (const auto &k : bad)
        EXPECT_THROW(k.validate(), KestoError) << k.toString().toStdString();
    // The largest keys that fit are validated without a wrapper, since an exception here fails the
    // test by itself.
    KestoKey(4294967295LL).validate();
    KestoKey(QString(255, 'a')).validate();
    // A big integer's digit count is a single byte, so 256 digits cannot be written.
    EXPECT_THROW(encode(KestoValue(KestoBigInt(QString(256, '9'))), &registry), KestoError);
}
