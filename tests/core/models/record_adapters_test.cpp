/*
 * Checks how records are stored in the binary box format, both through real encrypted boxes on
 * disk and directly on bytes in memory. The fixture owns a store on a temporary directory;
 * roundTrip writes a record, restarts the store and reads it back, while encode and decode use the
 * same adapter registry without a box. Small helpers build expected or damaged bytes by hand, so
 * the layout is pinned independently of the writer. Adapters must be registered before a record is
 * written or read, because a type byte leads to its adapter through the registry.
 */
#include "core/models/adapters/dictionary_entry_adapter.h"
#include "core/models/adapters/record_adapters.h"
#include "store/kesto.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A store of its own on a fresh directory with the record adapters registered, as the
// application's set-up does.
struct AdapterStore : ::testing::Test
{
    // Declared before the store so that it is destroyed after it; the files must outlive the store
    // that uses them.
    QTemporaryDir dir;
    std::unique_ptr<KestoImpl> kesto;

    void SetUp() override
    {
        // If this fails, start is not reached and the store pointer stays null, which is why
        // TearDown tests it before closing.
        ASSERT_TRUE(dir.isValid());
        start();
    }
    void TearDown() override
    {
        if (kesto)
            kestoAwait(kesto->close());
    }
    // Used for the first start and for each reopening, so a restarted store gets the same
    // directory and adapters.
    void start()
    {
        kesto = std::make_unique<KestoImpl>();
        kesto->init(dir.path());
        registerRecordAdapters(*kesto);
    }
    // Closes every box and starts a new store on the same files.
    void reopen()
    {
        // The close has to finish before the store is dropped, since the next one opens the same
        // files. Boxes obtained earlier belong to the closed store and must be opened again.
        kestoAwait(kesto->close());
        kesto.reset();
        start();
    }
    // The same 32-byte key is used each time, so a box written before a reopening can still be
    // decrypted after it.
    template<class E>
    std::shared_ptr<Box<E>> open(const QString &name)
    {
        return kestoAwait(kesto->openBox<E>(name, std::make_shared<KestoAesCipher>(QByteArray(32, '\x07'))));
    }
    // Restarting between put and get makes the result come from the file and not from the object
    // kept in memory. The result may be null, so callers assert on it before looking at fields.
    template<class E>
    std::shared_ptr<E> roundTrip(const QString &boxName, const KestoKey &key, const E &record)
    {
        kestoAwait(open<E>(boxName)->put(key, record));
        reopen();
        return open<E>(boxName)->get(key);
    }

    // Writes the value alone, starting with its type byte and without the box's key or encryption.
    // The writer gets the store as its registry so that it can find the record's adapter.
    QByteArray encode(const KestoValue &value) const
    {
        BinaryWriterImpl writer(kesto.get());
        writer.write(value);
        return writer.toBytes().toByteArray();
    }
    // The reader works on a view of the bytes, so they have to stay alive until read has returned.
    KestoValue decode(const QByteArray &bytes) const
    {
        BinaryReaderImpl reader(QByteArrayView(bytes), kesto.get());
        return reader.read();
    }
    // Gives an empty text when the bytes decode. Just KestoError is caught, so another kind of
    // exception fails the test and does not count as a clean refusal.
    QString decodeError(const QByteArray &bytes) const
    {
        try {
            decode(bytes);
        } catch (const KestoError &e) {
            return e.message();
        }
        return {};
    }
};

// Copies the eight bytes as the double lies in memory, so the result follows the byte order of the
// machine running the test.
QByteArray doubleBytes(double d)
{
    QByteArray b(8, 0);
    memcpy(b.data(), &d, 8);
    return b;
}

// Lowest byte first, whatever the machine: 2 gives 02 00 00 00.
QByteArray u32Bytes(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// A general integer value is tag 1 followed by the number as a double, not as an integer. This
// keeps whole numbers exact up to 2^53.
QByteArray intValue(qint64 v)
{
    return QByteArray(1, 1) + doubleBytes(double(v));
}

// Tag 4, then the length, then the text. The length counts UTF-8 bytes and not characters: "A"
// gives 04 01 00 00 00 41, while a Persian letter counts as two.
QByteArray textValue(const QByteArray &utf8)
{
    return QByteArray(1, 4) + u32Bytes(quint32(utf8.size())) + utf8;
}

} // namespace

TEST_F(AdapterStore, DictionaryEntryKeepsOnlyStoredFields)
{
    DictionaryEntry entry(42, "run");
    entry.pronunciationUs = "rʌn";
    entry.pronunciationUk = "rʌn";
    entry.shortDefinition = "move fast";
    // The secondary text is the second constructor argument and the main text the third, as the
    // checks after reading show.
    DictionaryDefinition withSecondary(1, QString::fromUtf8("دویدن"), "move fast on foot");
    withSecondary.partOfSpeech = PartOfSpeech::VERB;
    withSecondary.synonyms = "sprint";
    withSecondary.examples << DictionaryExample(1, "Run!", "بدو!");
    withSecondary.prepositions << DictionaryPreposition(1, "run into", "برخوردن", 0);
    entry.definitions << withSecondary << DictionaryDefinition(2, std::nullopt, "manage");
    // The first form has an entry id and entry text and the second has neither, yet both come back
    // without them.
    entry.steams << DictionarySteam(5, "ran", 42, QString("run")) << DictionarySteam(6, "running");

    const auto back = roundTrip<DictionaryEntry>("dictionaryentry", 42, entry);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 42);
    EXPECT_EQ(back->text, "run");
    // These three were set above but are not part of the stored layout, so they must be absent
    // after reading. The same holds for a definition's part of speech, synonyms, examples and
    // prepositions.
    EXPECT_FALSE(back->pronunciationUs || back->pronunciationUk || back->shortDefinition);
    ASSERT_EQ(back->definitions.size(), 2);
    EXPECT_EQ(back->definitions[0].id, 1);
    EXPECT_EQ(back->definitions[0].text, "move fast on foot");
    EXPECT_EQ(back->definitions[0].secondaryText, QString::fromUtf8("دویدن"));
    EXPECT_FALSE(back->definitions[0].partOfSpeech || back->definitions[0].synonyms);
    EXPECT_TRUE(back->definitions[0].examples.isEmpty() && back->definitions[0].prepositions.isEmpty());
    EXPECT_FALSE(back->definitions[1].secondaryText.has_value());
    ASSERT_EQ(back->steams.size(), 2);
    EXPECT_EQ(back->steams[0].id, 5);
    EXPECT_EQ(back->steams[0].text, "ran");
    EXPECT_FALSE(back->steams[0].entryId || back->steams[0].entryText);
    // The read record is bound to its box and key.
    EXPECT_TRUE(back->isInBox());
    EXPECT_EQ(back->key(), KestoKey(42));
}

TEST_F(AdapterStore, WordStudyRecordsSurviveReopening)
{
    // One local and one UTC time are stored, so reading has to restore the kind of time as well as
    // the moment.
    const QDateTime local(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::LocalTime);
    const QDateTime utc(QDate(2024, 5, 6), QTime(7, 8, 9, 456), Qt::UTC);

    LeitnerWord word(3, 4, 2, "apple", local, 12);
    const auto leitner = roundTrip<LeitnerWord>("leitnerword", 1, word);
    ASSERT_TRUE(leitner);
    EXPECT_EQ(leitner->toJson(), word.toJson());
    EXPECT_EQ(leitner->dateEnterStep, local);
    // Equality of QDateTime compares moments, so a local time read back as UTC would pass the line
    // above; the kind needs its own check.
    EXPECT_EQ(leitner->dateEnterStep.timeSpec(), Qt::LocalTime);

    // Mixes a UTC and a local word in one list, so each has to carry its own kind of time. The
    // category is stored under a text key.
    SavedWordCategory category(0, "verbs", {SavedWord(7, 1, 0, "run", 7, utc), SavedWord::build("go", 8, local)}, 2);
    const auto back = roundTrip<SavedWordCategory>("savedwordcategory", "verbs", category);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), category.toJson());
    // Words come back as full records, UTC date-times as UTC.
    ASSERT_EQ(back->words.size(), 2);
    EXPECT_EQ(back->words[0].entryTitle, "run");
    EXPECT_EQ(back->words[0].dateSaved.timeSpec(), Qt::UTC);

    // The same box now gets an integer key beside the text key, and an empty word list must come
    // back as empty, not as a failure.
    const auto empty = roundTrip<SavedWordCategory>("savedwordcategory", 9, SavedWordCategory("none", 1));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->words.isEmpty());
}

// Integer fields are 64-bit: values past 2^31 (large ids, times in milliseconds) come back whole.
TEST_F(AdapterStore, IntegerFieldsBeyond32BitsSurviveReopening)
{
    // This is 2147483655, just past the signed 32-bit maximum, so a narrowing anywhere on the way
    // changes it.
    const qint64 big = (qint64(1) << 31) + 7;
    // Stays below 2^53, where a double still holds each whole number, so huge + 3 is exact
    // although integers are stored as doubles.
    const qint64 huge = qint64(1) << 52;
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

    const auto leitner = roundTrip<LeitnerWord>("leitnerword", 1, LeitnerWord(big, huge, big + 1, "apple", when, huge + 3));
    ASSERT_TRUE(leitner);
    EXPECT_EQ(leitner->id, big);
    EXPECT_EQ(leitner->step, huge);
    EXPECT_EQ(leitner->wrongCount, big + 1);
    EXPECT_EQ(leitner->entryId, huge + 3);

    // The negative view order checks that the sign survives too at this size.
    SavedWordCategory category(big, "verbs", {SavedWord(huge, big, 1, "run", big + 2, when)}, -big);
    const auto back = roundTrip<SavedWordCategory>("savedwordcategory", "verbs", category);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, big);
    EXPECT_EQ(back->viewOrder, -big);
    ASSERT_EQ(back->words.size(), 1);
    EXPECT_EQ(back->words[0].id, huge);
    EXPECT_EQ(back->words[0].viewOrder, big);
    EXPECT_EQ(back->words[0].entryId, big + 2);

    DictionaryEntry entry(big, "apple", {DictionaryDefinition(huge, std::nullopt, "a fruit")}, {DictionarySteam(big + 9, "apples")});
    const auto dictionary = roundTrip<DictionaryEntry>("entries", 1, entry);
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->id, big);
    ASSERT_EQ(dictionary->definitions.size(), 1);
    EXPECT_EQ(dictionary->definitions[0].id, huge);
    ASSERT_EQ(dictionary->steams.size(), 1);
    EXPECT_EQ(dictionary->steams[0].id, big + 9);

    const auto info = roundTrip<MakhzanBaseInfo>("makhzanbaseinfo", 1, MakhzanBaseInfo({MakhzanAddress(big, huge, "QUJD")}));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->addresses.size(), 1);
    EXPECT_EQ(info->addresses[0].o, big);
    EXPECT_EQ(info->addresses[0].code, huge);
}

TEST_F(AdapterStore, MovieSourceInformationSurvivesReopening)
{
    MakhzanBaseInfo info({MakhzanAddress(1, 7, "QUJD"), MakhzanAddress(2, 8, "REVG")}, QString("https://ms.example"));
    const auto back = roundTrip<MakhzanBaseInfo>("makhzanbaseinfo", 1, info);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), info.toJson());

    // Leaves out the server address and gives no addresses: the first must read back as absent and
    // the second as an empty list.
    const auto noServer = roundTrip<MakhzanBaseInfo>("makhzanbaseinfo", 2, MakhzanBaseInfo(QList<MakhzanAddress>{}));
    ASSERT_TRUE(noServer);
    EXPECT_TRUE(noServer->addresses.isEmpty());
    EXPECT_FALSE(noServer->serverAddress.has_value());
}

TEST_F(AdapterStore, ByteLayout)
{
    // Movie-source information: its type byte, 2 fields, index 1 with a general list of
    // two addresses (each by type id 3 with its three fields), index 2 with the text.
    MakhzanBaseInfo info({MakhzanAddress(1, 7, "A"), MakhzanAddress(2, 8, "B")}, QString("S"));
    QByteArray expected;
    // A record begins with its type id plus 32, so id 4 is written as 36. The number of fields
    // follows, and then each field as an index byte and a tagged value.
    expected += char(4 + 32);
    expected += char(2);
    expected += char(1);
    // Tag 10 marks a general list and is followed by a four-byte count. Its elements are complete
    // tagged values.
    expected += char(10) + u32Bytes(2);
    // Each address starts with 35, which is id 3 plus 32, then the field count 3 and the indexes
    // 0, 1 and 2.
    for (const auto &[o, code, address] : {std::tuple{1, 7, "A"}, std::tuple{2, 8, "B"}}) {
        expected += char(3 + 32);
        expected += char(3);
        expected += char(0) + intValue(o) + char(1) + intValue(code) + char(2) + textValue(address);
    }
    expected += char(2) + textValue("S");
    // Compared as hex text so that a mismatch prints the differing bytes in readable form.
    EXPECT_EQ(encode(KestoValue::fromObject(info)).toHex().toStdString(), expected.toHex().toStdString());

    // A definition without secondary text writes null under index 2 and reads it back absent.
    const QByteArray definition = encode(KestoValue::fromObject(DictionaryDefinition(9, std::nullopt, "x")));
    EXPECT_EQ(definition.toHex().toStdString(),
              (QByteArray(1, char(33)) + char(3) + char(0) + intValue(9) + char(1) + textValue("x") + char(2) + char(0))
                  .toHex()
                  .toStdString());
    EXPECT_FALSE(decode(definition).toObject<DictionaryDefinition>()->secondaryText.has_value());

    // A category's words are written whole, each by type id 5.
    const QByteArray category = encode(KestoValue::fromObject(SavedWordCategory(0, "c", {SavedWord::build("w", 1, QDateTime::currentDateTime())}, 2)));
    EXPECT_EQ(quint8(category[0]), 6 + 32);
    EXPECT_TRUE(category.contains(QByteArray(1, char(10)) + u32Bytes(1) + char(5 + 32) + char(6)));
}

TEST_F(AdapterStore, ReadingDependsOnIndexesNotOrder)
{
    const QDateTime when(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Date-times are stored as milliseconds since the epoch, held in a double.
    const QByteArray ms = doubleBytes(double(when.toMSecsSinceEpoch()));
    // Builds a word with its date, index 5, ahead of the other fields. The date is tag 18, the
    // milliseconds and one more byte, which is 1 for this UTC time.
    auto wordValue = [&](const QByteArray &title) {
        return QByteArray(1, char(37)) + char(6) + char(5) + char(18) + ms + char(1) + char(0) + intValue(3) + char(1) + intValue(0)
               + char(2) + intValue(0) + char(3) + textValue(title) + char(4) + intValue(3);
    };
    // The fields come as 3, 0, 1, 2 and the word's as 5, 0, 1, 2, 3, 4. An adapter that assigned
    // by position would put the view order 2 into the id.
    QByteArray shuffled;
    shuffled += char(6 + 32);
    shuffled += char(4);
    shuffled += char(3) + intValue(2);
    shuffled += char(0) + intValue(0);
    shuffled += char(1) + textValue("verbs");
    shuffled += QByteArray(1, char(2)) + char(10) + u32Bytes(1) + wordValue("go");
    const auto fromShuffled = decode(shuffled).toObject<SavedWordCategory>();
    ASSERT_TRUE(fromShuffled);
    // Matches the bytes above: indexes 0 to 4 of the word hold 3, 0, 0, "go" and 3. Comparing the
    // JSON covers the category and its word together.
    const SavedWordCategory expected(0, "verbs", {SavedWord(3, 0, 0, "go", 3, when)}, 2);
    EXPECT_EQ(fromShuffled->toJson(), expected.toJson());
    EXPECT_EQ(decode(encode(KestoValue::fromObject(expected))).toObject<SavedWordCategory>()->toJson(), expected.toJson());

    // A repeated index keeps the later value; an unknown index is ignored.
    QByteArray repeated;
    repeated += char(2 + 32);
    // The count covers the fields as written, with the repeated and the unknown one included. The
    // value under index 9 must still be read, or the reader would take its bytes for the next
    // field.
    repeated += char(4);
    repeated += char(0) + intValue(1);
    repeated += char(1) + textValue("old");
    repeated += char(9) + textValue("ignored");
    repeated += char(1) + textValue("new");
    const auto steam = decode(repeated).toObject<DictionarySteam>();
    EXPECT_EQ(steam->id, 1);
    EXPECT_EQ(steam->text, "new");
}

TEST_F(AdapterStore, DamagedRecordsFailToRead)
{
    // A null message means that the case has to be refused but its wording is left open.
    struct Case { const char *name; QByteArray bytes; const char *message; };
    // A valid encoding, from which a case below cuts the last three bytes to end in the middle of
    // a value.
    const QByteArray entry = encode(KestoValue::fromObject(DictionaryEntry(1, "a")));
    const QByteArray leitner = encode(KestoValue::fromObject(LeitnerWord::build("a", 1, QDateTime::currentDateTime())));
    // Type bytes 32, 34 and 36 stand for the entry, the word form and the movie-source record. The
    // hand-made cases give lengths and counts that agree with their content, so what fails is a
    // missing field or a value of the wrong type and not a shortage of bytes.
    const Case cases[] = {
        {"no field count", QByteArray(1, char(32)), "Not enough bytes available."},
        {"no field index", QByteArray(1, char(32)) + char(4), "Not enough bytes available."},
        {"cut inside a value", entry.left(entry.size() - 3), "Not enough bytes available."},
        {"cut leitner word", leitner.left(12), "Not enough bytes available."},
        {"definitions not a list",
         QByteArray(1, char(32)) + char(4) + char(0) + intValue(1) + char(1) + textValue("a") + char(2) + textValue("x") + char(3) + char(10) + u32Bytes(0),
         nullptr},
        {"a null definition",
         QByteArray(1, char(32)) + char(4) + char(0) + intValue(1) + char(1) + textValue("a") + char(2) + char(10) + u32Bytes(1) + char(0) + char(3) + char(10) + u32Bytes(0),
         nullptr},
        {"text field missing", QByteArray(1, char(34)) + char(1) + char(0) + intValue(1), nullptr},
        {"id as text", QByteArray(1, char(34)) + char(2) + char(0) + textValue("1") + char(1) + textValue("a"), nullptr},
        {"non-null server address of another type",
         QByteArray(1, char(36)) + char(2) + char(1) + char(10) + u32Bytes(0) + char(2) + intValue(5), nullptr},
    };
    for (const Case &c : cases) {
        const QString msg = decodeError(c.bytes);
        EXPECT_FALSE(msg.isEmpty()) << c.name;
        if (c.message)
            EXPECT_EQ(msg.toStdString(), c.message) << c.name;
    }
}

// The index of the dictionary reads only the word forms of a stored entry: they are the forms the
// whole entry reads with, and what the whole entry refuses in its forms they refuse too; only null
// forms, which the entry refuses, read as none.
TEST_F(AdapterStore, WordFormsReadAloneAreTheEntrysForms)
{
    // Builds a complete word form: type byte 34, two fields, the id and the text.
    const auto steam = [](qint64 id, const QByteArray &text) {
        return QByteArray(1, char(34)) + char(2) + char(0) + intValue(id) + char(1) + textValue(text);
    };
    // Wraps ready-made elements in a list header; the count is taken from the elements, so it
    // matches even when one of them is itself malformed.
    const auto steams = [](std::initializer_list<QByteArray> elements) {
        QByteArray b = QByteArray(1, char(10)) + u32Bytes(quint32(elements.size()));
        for (const QByteArray &e : elements)
            b += e;
        return b;
    };
    // Builds an entry with id 7, text "run" and no definitions; the caller supplies the whole
    // value under index 3, which may be something other than a list.
    const auto entry = [](const QByteArray &steamsValue) {
        return QByteArray(1, char(32)) + char(4) + char(0) + intValue(7) + char(1) + textValue("run") + char(2) +
               char(10) + u32Bytes(0) + char(3) + steamsValue;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool refused;
        // Defaults to the value of refused, which must be declared before it. A case gives it
        // separately where the entry and the lone forms differ, as with null forms.
        bool wholeRefused = refused;
    };
    // The cases hold the two readers to the same rules: later fields replace earlier ones, field
    // order is free, and damage is refused. When the forms field comes twice, the result is
    // "second" alone and not both lists joined.
    const Case cases[] = {
        {"written by the adapter",
         encode(KestoValue::fromObject(DictionaryEntry(7, "run", {}, {DictionarySteam(1, "run"), DictionarySteam(2, "ran")}))),
         false},
        {"no forms", entry(steams({})), false},
        {"a null value", QByteArray(1, char(0)), false},
        {"forms null", entry(QByteArray(1, char(0))), false, true},
        {"Persian and mixed case", entry(steams({steam(1, "Run"), steam(2, "دویدن")})), false},
        {"the form's fields the other way round",
         entry(steams({QByteArray(1, char(34)) + char(2) + char(1) + textValue("b") + char(0) + intValue(2)})), false},
        {"a later text replaces an earlier one",
         entry(steams({QByteArray(1, char(34)) + char(3) + char(0) + intValue(1) + char(1) + textValue("old") + char(1) +
                       textValue("new")})),
         false},
        {"a later forms field replaces an earlier one",
         QByteArray(1, char(32)) + char(5) + char(0) + intValue(7) + char(1) + textValue("run") + char(2) + char(10) +
             u32Bytes(0) + char(3) + steams({steam(1, "first")}) + char(3) + steams({steam(2, "second")}),
         false},
        {"forms not a list", entry(textValue("x")), true},
        {"a form of another type", entry(steams({QByteArray(1, char(33)) + char(0)})), true},
        {"a form without text", entry(steams({QByteArray(1, char(34)) + char(1) + char(0) + intValue(1)})), true},
        {"a form whose id is text", entry(steams({QByteArray(1, char(34)) + char(2) + char(0) + textValue("1") + char(1) + textValue("a")})), true},
        {"cut inside the forms", entry(steams({steam(1, "run")})).chopped(3), true},
    };
    for (const Case &c : cases) {
        QStringList alone;
        QString aloneError;
        try {
            // The reader starts at the type byte, so readWordForms gets the same bytes as the full
            // decoding below and has to handle the record header itself.
            BinaryReaderImpl reader(QByteArrayView(c.bytes), kesto.get());
            alone = DictionaryEntryAdapter::readWordForms(reader);
        } catch (const KestoError &e) {
            aloneError = e.message();
        }
        QStringList whole;
        QString wholeError;
        try {
            // The null value decodes without an error but gives no entry, so the pointer is tested
            // before its forms are read.
            if (const auto e = decode(c.bytes).toObject<DictionaryEntry>())
                for (const auto &s : e->steams)
                    whole << s.text;
        } catch (const KestoError &e) {
            wholeError = e.message();
        }
        // The two errors are checked against their own flags, since null forms are accepted here
        // and refused by the full reading.
        EXPECT_EQ(!aloneError.isEmpty(), c.refused) << c.name << ": " << aloneError.toStdString();
        EXPECT_EQ(!wholeError.isEmpty(), c.wholeRefused) << c.name << ": " << wholeError.toStdString();
        // Holds for refused cases too: a reader that fails leaves its list empty, as the
        // assignment or the loop is not reached.
        EXPECT_EQ(alone, whole) << c.name;
    }
}

TEST(RecordAdapters, IdsOrderAndIdentity)
{
    // No directory is given to this store; registering and looking up adapters is possible without
    // init.
    KestoImpl registry;
    registerRecordAdapters(registry);
    // The registry is asked with the stored type byte, 32 to 39, while the adapter reports its own
    // id, 0 to 7. Changing one of these ids would make existing files unreadable.
    for (int id = 0; id <= 7; ++id) {
        const ResolvedAdapter *r = registry.findAdapterForTypeId(id + 32);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->adapter->typeId(), id);
    }
    // Byte 40 would be id 8, the first one past the registered range, and finds no adapter.
    EXPECT_FALSE(registry.findAdapterForTypeId(8 + 32));
    // The hash equals the type id, and two separate adapter objects of one kind compare equal, so
    // identity does not depend on the instance.
    EXPECT_EQ(DictionaryEntryAdapter().hashCode(), 0u);
    EXPECT_EQ(LeitnerWordAdapter().hashCode(), 7u);
    EXPECT_TRUE(DictionaryEntryAdapter() == DictionaryEntryAdapter());
    EXPECT_FALSE(DictionaryEntryAdapter() == SavedWordAdapter());
    // A second registration of the same ids is refused by the registry.
    EXPECT_THROW(registerRecordAdapters(registry), KestoError);
}
