// A box opened to decode its values when read checks every frame but keeps the values encoded
// until one is asked for. The checks must refuse exactly what decoding refuses, a value read late must be the value
// read early (bound to its box and key, the same object at every read), and walking or loading
// every value must see what one pass over the file sees.
#include "store/binary/binary_reader.h"
#include "store/binary/frame.h"
#include "store_test_util.h"
#include "test_file_ops.h"
#include "test_records.h"

#include <QFileInfo>
#include <QSemaphore>

#include <atomic>
#include <numeric>
#include <optional>
#include <thread>

namespace {

// The message `f` raises, or "" when it raises nothing.
template <class F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const KestoError &e) {
        return e.message();
    }
    return {};
}

// A record that refuses the text "refused": its bytes are sound, only its adapter objects. It steps
// over its two values as the application's records do, without building itself (an adapter that
// does not is decoded while the box opens, and its error fails the opening).
class PickyNoteAdapter final : public TypeAdapter<TestNote>
{
public:
    int typeId() const override { return 0; }
    void skipValue(BinaryReader &reader) override
    {
        reader.skipValue();
        reader.skipValue();
    }
    TestNote read(BinaryReader &reader) override
    {
        TestNote note;
        note.id = reader.read().toInt();
        note.text = reader.read().toString();
        if (note.text == "refused")
            throw KestoError(QStringLiteral("This note cannot be read."));
        return note;
    }
    void write(BinaryWriter &writer, const TestNote &note) override
    {
        writer.write(note.id);
        writer.write(note.text);
    }
};

} // namespace

class BoxEncodedValues : public StoreFixture
{
protected:
    std::shared_ptr<KestoCipher> cipher = std::make_shared<KestoAesCipher>(keyBytes0To31());

    // Writes `count` notes, the i-th under the key and with the text `note(i)` gives, and closes the box.
    void writeNotes(const QString &name, std::shared_ptr<KestoCipher> with, int count,
                    const std::function<std::pair<int, QString>(int)> &note)
    {
        auto notes = open<TestNote>(name, std::move(with));
        QList<std::pair<KestoKey, std::shared_ptr<TestNote>>> batch;
        for (int i = 0; i < count; ++i) {
            const auto [key, text] = note(i);
            batch.append({KestoKey(key), std::make_shared<TestNote>(key, text)});
        }
        kestoAwait(notes->putAll(batch));
        kestoAwait(notes->close());
    }

    // Walks every note as the dictionary's index walks its entries, decoding those still encoded
    // from their bytes: one R per run of `runLength` keys, filled by `visit(R &, key, note)`.
    template <class R, class F>
    static std::vector<R> walkNotes(const Box<TestNote> &box, size_t runLength, F &&visit)
    {
        std::vector<R> out;
        box.visitEncodedValueRuns(
            runLength, [&](size_t runs) { out.resize(runs); },
            [&](size_t run, const KestoKey &key, const KestoValue *decoded, BinaryReader *encoded) {
                visit(out[run], key, decoded ? decoded->toObject<TestNote>() : encoded->read().toObject<TestNote>());
            });
        return out;
    }

    // Opens a box whose values stay encoded until read.
    template <class E>
    std::shared_ptr<Box<E>> openEncoded(const QString &name, std::shared_ptr<KestoCipher> with = {})
    {
        return kestoAwait(kesto->openBox<E>(name, std::move(with), KestoDecoding::WhenRead));
    }

    // Writes a box file of one sound frame (key 1, text "ok") and then `value` under key 2.
    void writeBoxFile(const QString &name, const QByteArray &value, const KestoCipher *with)
    {
        QByteArray okValue = hexBytes("04 02000000 6f6b");
        QByteArray values[] = {okValue, value};
        QByteArray bytes;
        for (int i = 0; i < 2; ++i) {
            QByteArray stored = values[i];
            if (with) {
                QByteArray out(with->maxEncryptedSize(stored.size()), Qt::Uninitialized);
                out.resize(with->encrypt(reinterpret_cast<const quint8 *>(stored.constData()), stored.size(),
                                         reinterpret_cast<quint8 *>(out.data()), 0));
                stored = out;
            }
            const QByteArray key = hexBytes(i == 0 ? "00 01000000" : "00 02000000");
            bytes += sealFrame(key + stored, with ? with->calculateKeyCrc() : 0);
        }
        writeFileBytes(file(name + ".kesto"), bytes);
    }
};

TEST_F(BoxEncodedValues, CheckingAValueRefusesWhatReadingItRefuses)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    struct Case
    {
        const char *name;
        const char *hex;
    };
    // Sound values first (checking must step over exactly the bytes reading takes), then values
    // reading refuses.
    const std::vector<Case> cases = {
        {"null", "00"},
        {"integer", "01 000000000000f03f"},
        {"text", "04 03000000 616263"},
        {"bytes", "05 02000000 ffee"},
        {"integer list", "06 02000000 000000000000f03f 0000000000000040"},
        {"double list", "07 01000000 000000000000f83f"},
        {"bool list", "08 02000000 0100"},
        {"text list", "09 02000000 01000000 61 00000000"},
        {"list of a map", "0a 01000000 0b 01000000 04 01000000 6b 01 0000000000000000"},
        {"stored list", "0c 02000000 01 62 00 07000000 01 02 6b31"},
        {"record", "20 02 00 01 000000000000f03f 01 04 02000000 6869"},
        {"unknown type", "0e"},
        {"unknown type inside a list", "0a 02000000 00 0e"},
        {"bad UTF-8 text", "04 01000000 ff"},
        {"bad UTF-8 inside a text list", "09 01000000 02000000 c328"},
        {"bad UTF-8 in a stored list's key", "0c 01000000 01 62 01 01 ff"},
        {"bad key type in a stored list", "0c 01000000 01 62 05"},
        {"not a number as an integer", "01 000000000000f87f"},
        {"infinity in an integer list", "06 01000000 000000000000f07f"},
        {"count beyond the bytes", "0a ffffffff"},
        {"text longer than the bytes", "04 09000000 61"},
        {"record field cut short", "20 02 00 01 0000"},
        {"nested too deeply", "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 0a01000000 "
                              "0a01000000 00"},
    };
    int box = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray value = hexBytes(c.hex);
        BinaryReaderImpl reader(value, kesto.get());
        const QString readError = errorOf([&] { (void)reader.read(); });
        BinaryReaderImpl checker(value, kesto.get());
        EXPECT_EQ(errorOf([&] { checker.skipValue(); }), readError);
        if (readError.isEmpty())
            EXPECT_EQ(checker.usedBytes(), reader.usedBytes());

        // A box holding it opens (and reads back as the reader does) or fails as the reader fails,
        // with a cipher and without, decoding as it opens or when read.
        for (const KestoCipher *with : std::initializer_list<const KestoCipher *>{nullptr, cipher.get()})
        for (const KestoDecoding decoding : {KestoDecoding::WhenOpened, KestoDecoding::WhenRead}) {
            SCOPED_TRACE(with ? "encrypted" : "plain");
            SCOPED_TRACE(decoding == KestoDecoding::WhenRead ? "decoded when read" : "decoded when opened");
            const QString name = QString("b%1").arg(box++);
            writeBoxFile(name, value, with);
            auto opening = kesto->openBox<KestoValue>(name, with ? cipher : nullptr, decoding);
            EXPECT_EQ(futureError(opening), readError);
            if (!readError.isEmpty())
                continue;
            auto opened = opening.result();
            BinaryReaderImpl again(value, kesto.get());
            const KestoValue expected = again.read();
            if (expected.isObject())
                EXPECT_EQ(opened->get(2).toObject<TestNote>()->text, "hi");
            else if (expected.type() == KestoValue::Type::StoredList)
                EXPECT_TRUE(opened->get(2).toKestoList());
            else
                EXPECT_TRUE(opened->get(2) == expected) << opened->get(2).toDebugString().toStdString();
            EXPECT_EQ(opened->get(1).toString(), "ok");
            kestoAwait(opened->close());
        }
    }
}

TEST_F(BoxEncodedValues, AValueReadLateIsTheOneStoredBoundToItsBoxAndKey)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    for (const auto &with : {std::shared_ptr<KestoCipher>(), cipher}) {
        SCOPED_TRACE(with ? "encrypted" : "plain");
        const QString name = with ? "notese" : "notesp";
        writeNotes(name, with, 3000, [](int i) { return std::pair(i, QString("note %1").arg(i)); });
        {
            auto notes = open<TestNote>(name, with);
            kestoAwait(notes->put(7, std::make_shared<TestNote>(7, "seven, again")));
            kestoAwait(notes->close());
        }
        auto notes = openEncoded<TestNote>(name, with);
        const FramePtr frame = notes->keystore().get(KestoKey(7));
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->isDecoded()) << "opening leaves values encoded";

        const auto seven = notes->get(7);
        ASSERT_TRUE(seven);
        EXPECT_EQ(seven->text, "seven, again");
        EXPECT_TRUE(frame->isDecoded());
        EXPECT_EQ(notes->get(7), seven) << "the same object at every read";
        EXPECT_EQ(seven->box(), notes);
        EXPECT_TRUE(seven->key() == KestoKey(7));

        // The object read late saves itself, and replacing it unbinds it, as for one put.
        seven->text = "seven, saved";
        kestoAwait(seven->save());
        kestoAwait(notes->put(7, std::make_shared<TestNote>(7, "seven, replaced")));
        EXPECT_FALSE(seven->isInBox());
        // A value never read can be replaced and deleted.
        kestoAwait(notes->put(8, std::make_shared<TestNote>(8, "eight, replaced")));
        kestoAwait(notes->deleteKey(9));
        EXPECT_FALSE(notes->containsKey(9));

        // Loading every value decodes them side by side, in key order, each bound.
        const auto all = notes->values();
        ASSERT_EQ(all.size(), 2999);
        for (qsizetype i = 0; i < all.size(); ++i) {
            const int id = int(i < 9 ? i : i + 1);
            ASSERT_TRUE(all[i]->key() == KestoKey(id)) << i;
        }
        EXPECT_EQ(all[7]->text, "seven, replaced");
        EXPECT_EQ(all[8]->text, "eight, replaced");
        EXPECT_EQ(all[100]->text, "note 101");
        EXPECT_EQ(notes->get(101), all[100]);
        kestoAwait(notes->close());

        auto reopened = openEncoded<TestNote>(name, with);
        EXPECT_EQ(reopened->get(7)->text, "seven, replaced");
        EXPECT_FALSE(reopened->containsKey(9));
        EXPECT_EQ(reopened->length(), 2999);
        kestoAwait(reopened->close());
    }
}

TEST_F(BoxEncodedValues, WalkingEveryValueKeepsNoneDecodedAndSeesWhatReadsSee)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    writeNotes("walk", cipher, 5000, [](int i) { return std::pair(i * 2, QString("n%1").arg(i * 2)); });
    auto notes = openEncoded<TestNote>("walk", cipher);
    const auto early = notes->get(10); // one value already decoded: the walk hands out that one

    // Reads on another thread while the walk runs: they see the same values.
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::thread reader([&] {
        for (int k = 0; !stop; k = (k + 2) % 2000)
            if (notes->get(k)->text != QString("n%1").arg(k))
                ++wrong;
    });
    struct Seen
    {
        std::vector<qint64> keys;
        std::vector<QString> texts;
        std::shared_ptr<TestNote> ten;
    };
    const std::vector<Seen> runs = walkNotes<Seen>(*notes, 700, [](Seen &s, const KestoKey &key, const std::shared_ptr<TestNote> &note) {
        s.keys.push_back(key.toInt());
        s.texts.push_back(note->text);
        if (key.toInt() == 10)
            s.ten = note;
    });
    stop = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(runs.size(), 8u); // 5000 keys in runs of 700
    qint64 next = 0;
    for (const Seen &run : runs) {
        for (size_t i = 0; i < run.keys.size(); ++i) {
            ASSERT_EQ(run.keys[i], next);
            ASSERT_EQ(run.texts[i], QString("n%1").arg(next));
            next += 2;
        }
    }
    EXPECT_EQ(next, 10000);
    EXPECT_EQ(runs[0].ten, early);
    // The reader kept what it read; the walk kept nothing of its own.
    EXPECT_TRUE(notes->keystore().get(KestoKey(10))->isDecoded());
    EXPECT_FALSE(notes->keystore().get(KestoKey(9998))->isDecoded());
    kestoAwait(notes->close());
}

TEST_F(BoxEncodedValues, AValueItsAdapterRefusesFailsEachReadOfItOnly)
{
    kesto->registerAdapter(PickyNoteAdapter());
    writeNotes("picky", nullptr, 1200, [](int i) { return std::pair(i, QString(i == 700 ? "refused" : "fine")); });
    // Its bytes are sound, so the box opens; the record fails where it is read, every time.
    auto notes = openEncoded<TestNote>("picky");
    EXPECT_EQ(notes->get(3)->text, "fine");
    EXPECT_EQ(errorOf([&] { (void)notes->get(700); }), "This note cannot be read.");
    EXPECT_EQ(errorOf([&] { (void)notes->get(700); }), "This note cannot be read.");
    EXPECT_EQ(errorOf([&] { (void)notes->values(); }), "This note cannot be read.");
    EXPECT_EQ(errorOf([&] { (void)walkNotes<int>(*notes, 100, [](int &, const KestoKey &, const auto &) {}); }),
              "This note cannot be read.");
    // The others read, and the refused one can be written over.
    EXPECT_EQ(notes->get(1199)->text, "fine");
    kestoAwait(notes->put(700, std::make_shared<TestNote>(700, "fine now")));
    EXPECT_EQ(notes->values().size(), 1200);
    kestoAwait(notes->close());
}

TEST_F(BoxEncodedValues, ClosingTheStoreWhileAWalkDecodesWaitsForTheWalkToStop)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    writeNotes("closing", cipher, 4000, [](int i) { return std::pair(i, QString("n%1").arg(i)); });
    auto notes = openEncoded<TestNote>("closing", cipher);
    std::atomic<int> visited = 0;
    QString error;
    std::thread walker([&] {
        error = errorOf([&] {
            (void)walkNotes<int>(*notes, 100, [&](int &, const KestoKey &, const std::shared_ptr<TestNote> &) {
                ++visited;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
    });
    while (visited < 10)
        std::this_thread::yield();
    // The store goes while the walk is still decoding with its adapters: the walk stops first.
    kesto.reset();
    walker.join();
    EXPECT_EQ(error, "Box has already been closed.");
    EXPECT_LT(visited, 4000);
}

namespace {
// Files under `dir` that were deleted or replaced but that this process still holds open or
// mapped, so their disk space is not given back.
QStringList deletedFilesHeld(const QString &dir)
{
    QStringList held;
    const QString deleted = QStringLiteral(" (deleted)");
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(dir) && target.endsWith(deleted))
            held.append(QStringLiteral("descriptor of ") + target);
    }
    for (const QByteArray &line : readFileBytes(QStringLiteral("/proc/self/maps")).split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.contains(dir) && text.endsWith(deleted))
            held.append(QStringLiteral("mapping of ") + text);
    }
    return held;
}

// The error a read raises, or none.
std::optional<KestoError> readError(const std::function<void()> &read)
{
    try {
        read();
    } catch (const KestoError &e) {
        return e;
    }
    return std::nullopt;
}
} // namespace

TEST_F(BoxEncodedValues, AValueLeftEncodedIsReadFromTheFileItWasOpenedFrom)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    for (const auto &with : {std::shared_ptr<KestoCipher>(), cipher}) {
        SCOPED_TRACE(with ? "encrypted" : "plain");
        const QString name = QString("in%1").arg(bool(with));
        writeNotes(name, with, 3000, [](int i) { return std::pair(i, QString("note %1").arg(i)); });

        auto notes = openEncoded<TestNote>(name, with);
        const FramePtr frame = notes->keystore().get(KestoKey(2501));
        ASSERT_TRUE(frame);
        const EncodedValue encoded = frame->encodedValue();
        ASSERT_TRUE(encoded.buffer);
        EXPECT_TRUE(encoded.buffer->file);
        EXPECT_TRUE(encoded.buffer->bytes.isEmpty()) << "a value left in the file holds no copy of it";

        // The box then writes past what it read, and a compaction puts a new file in its place:
        // the values never read still read as they were stored, and the replaced file is let go.
        QList<KestoKey> even;
        for (int k = 0; k < 3000; k += 2)
            even.append(KestoKey(k));
        kestoAwait(notes->deleteAll(even));
        kestoAwait(notes->compact());
        EXPECT_EQ(deletedFilesHeld(dir.path()).join('\n').toStdString(), "");
        kestoAwait(notes->put(5000, std::make_shared<TestNote>(5000, "after")));
        EXPECT_FALSE(frame->isDecoded());
        EXPECT_EQ(notes->get(2501)->text, "note 2501");
        const std::vector<int> wrong = walkNotes<int>(*notes, 500, [](int &bad, const KestoKey &key, const auto &note) {
            if (note->text != (key.toInt() == 5000 ? QString("after") : QString("note %1").arg(key.toInt())))
                ++bad;
        });
        EXPECT_EQ(std::accumulate(wrong.begin(), wrong.end(), 0), 0);
        EXPECT_EQ(notes->get(2999)->text, "note 2999");
        kestoAwait(notes->close());

        auto reopened = openEncoded<TestNote>(name, with);
        EXPECT_EQ(reopened->length(), 1501);
        EXPECT_EQ(reopened->get(1)->text, "note 1");
        EXPECT_EQ(reopened->get(5000)->text, "after");
        EXPECT_FALSE(reopened->containsKey(2500));
        kestoAwait(reopened->close());
    }
}

// Another program may cut the box file or copy another over it (a restore) while the box is open:
// a value still left there then fails its own read, and everything else goes on.
TEST_F(BoxEncodedValues, AValueInAFileAnotherProgramCutOrRewroteFailsItsReadOnly)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    struct Case
    {
        const char *name;
        bool firstHalfReads; // the start of the file is still what the box read
        std::function<void(const QString &path, const QByteArray &other)> change;
    };
    const std::vector<Case> cases = {
        {"cut to half", true, [](const QString &path, const QByteArray &) {
             QFile f(path);
             ASSERT_TRUE(f.resize(f.size() / 2));
         }},
        {"cut to nothing", false, [](const QString &path, const QByteArray &) { ASSERT_TRUE(QFile(path).resize(0)); }},
        {"another version copied over it", false,
         [](const QString &path, const QByteArray &other) { writeFileBytes(path, other); }},
    };
    int box = 0;
    for (const Case &c : cases)
    for (const auto &with : {std::shared_ptr<KestoCipher>(), cipher}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(with ? "encrypted" : "plain");
        const QString name = QString("changed%1").arg(box++);
        writeNotes(name, with, 3000, [](int i) { return std::pair(i, QString("note %1").arg(i)); });
        // The same keys with texts of the same lengths, so every frame lies where one lay.
        writeNotes(name + "v2", with, 3000, [](int i) { return std::pair(i, QString("NOTE %1").arg(i)); });
        const QByteArray other = readFileBytes(file(name + "v2.kesto"));

        auto notes = openEncoded<TestNote>(name, with);
        const auto early = notes->get(2950);
        c.change(file(name + ".kesto"), other);

        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto error = readError([&] { (void)notes->get(2900); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), KestoError::Kind::Io);
            EXPECT_TRUE(error->message().contains("another program cut or rewrote it")) << error->message().toStdString();
        }
        EXPECT_TRUE(readError([&] { (void)walkNotes<int>(*notes, 500, [](int &, const KestoKey &, const auto &) {}); }));
        EXPECT_EQ(notes->get(2950), early) << "a value read before is kept";
        if (c.firstHalfReads)
            EXPECT_EQ(notes->get(3)->text, "note 3");
        else
            EXPECT_TRUE(readError([&] { (void)notes->get(3); }));
        EXPECT_EQ(notes->length(), 3000);
        EXPECT_EQ(futureError(notes->close()), "");
    }
}

TEST_F(BoxEncodedValues, AReadTheDiskFailsIsAnErrorForThatReadAndIsTriedAgainNextTime)
{
    auto ops = std::make_shared<TestFileOps>();
    restart(std::make_shared<BackendManager>(ops));
    kesto->registerAdapter(TestNoteAdapter(0));
    std::atomic<bool> failing = false;
    ops->fault = [&](const QString &op, const QString &path) {
        return failing && op == "pread" && path.endsWith(".kesto") ? EIO : 0;
    };
    for (const auto &with : {std::shared_ptr<KestoCipher>(), cipher}) {
        SCOPED_TRACE(with ? "encrypted" : "plain");
        const QString name = with ? "diske" : "diskp";
        writeNotes(name, with, 1200, [](int i) { return std::pair(i, QString("note %1").arg(i)); });
        auto notes = openEncoded<TestNote>(name, with);
        failing = true;
        const auto error = readError([&] { (void)notes->get(700); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->osError(), EIO);
        EXPECT_TRUE(error->message().startsWith("Could not read box file")) << error->message().toStdString();
        const auto walkError = readError([&] { (void)walkNotes<int>(*notes, 100, [](int &, const KestoKey &, const auto &) {}); });
        ASSERT_TRUE(walkError);
        EXPECT_EQ(walkError->osError(), EIO);

        failing = false;
        EXPECT_EQ(notes->get(700)->text, "note 700");
        const std::vector<int> seen = walkNotes<int>(*notes, 100, [](int &n, const KestoKey &, const auto &) { ++n; });
        EXPECT_EQ(std::accumulate(seen.begin(), seen.end(), 0), 1200);
        kestoAwait(notes->close());
    }
}

// A walk hands out the values the box held when it began. Writes replacing or deleting them
// meanwhile, and a compaction that leaves their old frames out of the new file, do not take them
// from the walk, and the new file does not bring them back.
TEST_F(BoxEncodedValues, AWalkReadsTheValuesItBeganWithThroughACompaction)
{
    kesto->registerAdapter(TestNoteAdapter(0));
    writeNotes("rewalk", cipher, 3000, [](int i) { return std::pair(i, QString("note %1").arg(i)); });
    auto notes = openEncoded<TestNote>("rewalk", cipher);
    QSemaphore started, go;
    std::vector<int> wrong;
    QString error;
    std::thread walker([&] {
        error = errorOf([&] {
            wrong = walkNotes<int>(*notes, 3000, [&](int &bad, const KestoKey &key, const auto &note) {
                if (key.toInt() == 0) {
                    started.release();
                    go.acquire();
                }
                if (note->text != QString("note %1").arg(key.toInt()))
                    ++bad;
            });
        });
    });
    ASSERT_TRUE(started.tryAcquire(1, 30000));
    // Odd keys get new values; every fourth key is deleted.
    QList<std::pair<KestoKey, std::shared_ptr<TestNote>>> replaced;
    QList<KestoKey> deleted;
    for (int k = 1; k < 3000; k += 2)
        replaced.append({KestoKey(k), std::make_shared<TestNote>(k, "new")});
    for (int k = 4; k < 3000; k += 4)
        deleted.append(KestoKey(k));
    kestoAwait(notes->putAll(replaced));
    kestoAwait(notes->deleteAll(deleted));
    kestoAwait(notes->compact());
    EXPECT_EQ(notes->deletedEntries(), 0);
    go.release();
    walker.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::accumulate(wrong.begin(), wrong.end(), 0), 0);
    kestoAwait(notes->close());
    auto reopened = openEncoded<TestNote>("rewalk", cipher);
    EXPECT_EQ(reopened->length(), 3000 - deleted.size());
    EXPECT_EQ(reopened->get(1)->text, "new");
    EXPECT_EQ(reopened->get(2)->text, "note 2");
    EXPECT_FALSE(reopened->containsKey(4));
}
