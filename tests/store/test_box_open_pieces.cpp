// Opening a box decodes its file in pieces on several threads. What it finds must be what one
// frame-by-frame pass over the same bytes finds: the same values (the last write of a key wins),
// and reading stops at the same damaged frame, with the same tail kept.
#include "store/binary/frame.h"
#include "store_test_util.h"

#include <QFileInfo>

#include <map>

namespace {

// The box's content as one serial pass over its bytes sees it, and the offset where that pass
// stopped (-1 when it read everything).
struct SerialView
{
    std::map<QString, QString> values; // key text -> value text
    qint64 stop = -1;
    std::vector<qint64> offsets; // of every frame read
};

SerialView readSerially(const QByteArray &bytes, const KestoImpl &registry, const KestoCipher *cipher)
{
    SerialView view;
    view.stop = FrameHelper::framesFromBytes(
        bytes,
        [&](FramePtr f) {
            view.offsets.push_back(f->offset);
            if (f->deleted)
                view.values.erase(f->key.toString());
            else
                view.values[f->key.toString()] = f->value().toString();
        },
        &registry, cipher);
    return view;
}

template <class Box>
std::map<QString, QString> contentOf(const Box &box)
{
    std::map<QString, QString> out;
    for (const KestoKey &k : box->keys())
        out[k.toString()] = box->get(k).value();
    return out;
}

} // namespace

class BoxOpenPieces : public StoreFixture
{
protected:
    std::shared_ptr<KestoCipher> key = std::make_shared<KestoAesCipher>(keyBytes0To31());

    // Many frames of many sizes: overwrites, deletions, text and integer keys, and values larger
    // than one decoding piece, so frames straddle the pieces.
    void writeLargeBox(const QString &name, std::shared_ptr<KestoCipher> cipher)
    {
        auto box = open<QString>(name, cipher);
        QList<std::pair<KestoKey, std::optional<QString>>> batch;
        for (int i = 0; i < 6000; ++i) {
            const KestoKey k = i % 3 == 0 ? KestoKey(QString("t%1").arg(i % 1700)) : KestoKey(i % 2500);
            batch.append({k, QString("v%1:").arg(i) + QString(u'\u0628').repeated((i * 37) % 900)});
            if (i % 500 == 0) {
                kestoAwait(box->putAll(batch));
                batch.clear();
            }
        }
        kestoAwait(box->putAll(batch));
        kestoAwait(box->put(77777, QString("w").repeated(700000)));
        QList<KestoKey> gone;
        for (int k = 0; k < 2500; k += 7)
            gone.append(k);
        kestoAwait(box->deleteAll(gone));
        kestoAwait(box->put(5, QString("last write of 5")));
        kestoAwait(box->close());
    }
};

TEST_F(BoxOpenPieces, ReadsWhatASerialPassReads)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<KestoCipher> cipher;
    };
    for (const Case &c : {Case{"encrypted", key}, Case{"plain", nullptr}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString("big") + (c.cipher ? "e" : "p");
        writeLargeBox(name, c.cipher);
        const QByteArray bytes = readFileBytes(file(name + ".kesto"));
        ASSERT_GT(bytes.size(), 4 << 20);
        const SerialView serial = readSerially(bytes, *kesto, c.cipher.get());
        ASSERT_EQ(serial.stop, -1);

        for (const KestoDecoding decoding : {KestoDecoding::WhenOpened, KestoDecoding::WhenRead}) {
            SCOPED_TRACE(decoding == KestoDecoding::WhenRead ? "decoded when read" : "decoded when opened");
            writeFileBytes(file(name + ".kesto"), bytes);
            auto box = kestoAwait(kesto->openBox<QString>(name, c.cipher, decoding));
            EXPECT_EQ(contentOf(box), serial.values);
            EXPECT_EQ(box->get(5).value(), "last write of 5");
            EXPECT_FALSE(box->containsKey(7));
            std::map<QString, QString> loaded;
            const auto keys = box->keys();
            const auto values = box->values();
            for (qsizetype i = 0; i < keys.size(); ++i)
                loaded[keys[i].toString()] = values[i].value();
            EXPECT_EQ(loaded, serial.values);
            EXPECT_EQ(readFileBytes(file(name + ".kesto")), bytes) << "an intact box is not touched";
            // The frames keep their offsets: a compaction finds each where the index says.
            kestoAwait(box->compact());
            const auto compacted = contentOf(box);
            kestoAwait(box->close());
            EXPECT_EQ(compacted, serial.values);
            EXPECT_EQ(contentOf(kestoAwait(kesto->openBox<QString>(name, c.cipher, decoding))), serial.values);
            kestoAwait(kesto->close());
        }
    }
}

TEST_F(BoxOpenPieces, ADamagedFrameInTheMiddleStopsReadingWhereASerialPassStops)
{
    writeLargeBox("mid", key);
    const QByteArray intact = readFileBytes(file("mid.kesto"));
    const SerialView whole = readSerially(intact, *kesto, key.get());

    struct Case
    {
        const char *name;
        double at;       // where in the file, by frame count
        bool lengthByte; // the damage is in the frame's length, else in its body
    };
    for (const Case &c : {Case{"a body byte near the middle", 0.5, false}, Case{"a body byte early", 0.1, false},
                          Case{"a length near the end", 0.93, true}, Case{"the last frame", 1.0, false}}) {
        SCOPED_TRACE(c.name);
        const size_t index = std::min(whole.offsets.size() - 1, size_t(double(whole.offsets.size()) * c.at));
        const qint64 frame = whole.offsets[index];
        QByteArray damaged = intact;
        const qint64 at = c.lengthByte ? frame + 3 : frame + 9;
        damaged[int(at)] = char(damaged[int(at)] ^ (c.lengthByte ? 0x40 : 0x04));
        writeFileBytes(file("mid.kesto"), damaged);
        QFile::remove(file("mid.kestotail"));

        const SerialView serial = readSerially(damaged, *kesto, key.get());
        ASSERT_EQ(serial.stop, frame);
        for (const KestoDecoding decoding : {KestoDecoding::WhenOpened, KestoDecoding::WhenRead}) {
            SCOPED_TRACE(decoding == KestoDecoding::WhenRead ? "decoded when read" : "decoded when opened");
            writeFileBytes(file("mid.kesto"), damaged);
            QFile::remove(file("mid.kestotail"));
            auto box = kestoAwait(kesto->openBox<QString>("mid", key, decoding));
            EXPECT_EQ(contentOf(box), serial.values);
            EXPECT_EQ(QFileInfo(file("mid.kesto")).size(), frame);
            EXPECT_EQ(readFileBytes(file("mid.kestotail")), damaged.mid(frame));
            kestoAwait(box->close());
        }
        writeFileBytes(file("mid.kesto"), intact);
    }
}
