/*
 * Reads and writes three model types as binary records for the table tests. The adapters write no
 * field names or tags, so each read() must take the fields in exactly the order and types its
 * write() used, and a change to one needs the same change in the other. A list is stored as its
 * count followed by its elements. registerAll() has to run on a store before it handles such
 * records.
 */
#pragma once

// Stand-in adapters for the tests of the tables: they store exactly the fields the
// application's adapters keep, in a compact form of their own.
#include "core/models/dictionary_entry.h"
#include "core/models/leitner_word.h"
#include "core/models/saved_word_category.h"
#include "store/kesto.h"

namespace test_adapters {

// Keeps the instant in milliseconds and drops the zone. A time written as 10:00 at UTC+3:30 reads
// back as 06:30 where the local zone is UTC.
inline void writeDate(BinaryWriter &w, const QDateTime &d) { w.writeInt(d.toMSecsSinceEpoch()); }
inline QDateTime readDate(BinaryReader &r) { return QDateTime::fromMSecsSinceEpoch(r.readInt()); }

class EntryAdapter : public TypeAdapter<DictionaryEntry>
{
public:
    // Differs from the 6 and 7 of the other adapters, so all three can be registered in one store.
    int typeId() const override { return 0; }
    DictionaryEntry read(BinaryReader &r) override
    {
        // Read in a statement of its own because C++ does not fix the order in which arguments are
        // evaluated. With both reads inside the constructor call, the string could be taken before
        // the id.
        const int entryId = int(r.readInt());
        DictionaryEntry e(entryId, r.readString());
        // The count is read once, when the loop starts, and then runs down. A count of 0 reads no
        // elements.
        for (qint64 n = r.readInt(); n > 0; --n) {
            const int id = int(r.readInt());
            const QString text = r.readString();
            std::optional<QString> secondary;
            // The flag tells whether a secondary text follows, which keeps an absent text distinct
            // from an empty one.
            if (r.readBool())
                secondary = r.readString();
            // The constructor takes the secondary text before the main text, the reverse of the
            // record, so both are read into locals first.
            e.definitions.append(DictionaryDefinition(id, secondary, text));
        }
        for (qint64 n = r.readInt(); n > 0; --n) {
            const int id = int(r.readInt());
            e.steams.append(DictionarySteam(id, r.readString()));
        }
        return e;
    }
    void write(BinaryWriter &w, const DictionaryEntry &e) override
    {
        w.writeInt(e.id);
        w.writeString(e.text);
        w.writeInt(e.definitions.size());
        for (const auto &d : e.definitions) {
            w.writeInt(d.id);
            w.writeString(d.text);
            // Written even when there is no secondary text, since the reader always expects the
            // flag here.
            w.writeBool(d.secondaryText.has_value());
            if (d.secondaryText)
                w.writeString(*d.secondaryText);
        }
        w.writeInt(e.steams.size());
        for (const auto &s : e.steams) {
            w.writeInt(s.id);
            w.writeString(s.text);
        }
    }
};

class LeitnerAdapter : public TypeAdapter<LeitnerWord>
{
public:
    int typeId() const override { return 7; }
    LeitnerWord read(BinaryReader &r) override
    {
        // One assignment per statement fixes the order of the reads, which must match write()
        // below field by field.
        LeitnerWord l;
        l.id = int(r.readInt());
        l.step = int(r.readInt());
        l.wrongCount = int(r.readInt());
        l.entryTitle = r.readString();
        l.dateEnterStep = readDate(r);
        l.entryId = int(r.readInt());
        return l;
    }
    void write(BinaryWriter &w, const LeitnerWord &l) override
    {
        w.writeInt(l.id);
        w.writeInt(l.step);
        w.writeInt(l.wrongCount);
        w.writeString(l.entryTitle);
        writeDate(w, l.dateEnterStep);
        w.writeInt(l.entryId);
    }
};

class CategoryAdapter : public TypeAdapter<SavedWordCategory>
{
public:
    int typeId() const override { return 6; }
    SavedWordCategory read(BinaryReader &r) override
    {
        SavedWordCategory c;
        c.id = int(r.readInt());
        c.name = r.readString();
        for (qint64 n = r.readInt(); n > 0; --n) {
            SavedWord s;
            s.id = int(r.readInt());
            s.viewOrder = int(r.readInt());
            s.wrongCount = int(r.readInt());
            s.entryTitle = r.readString();
            s.entryId = int(r.readInt());
            s.dateSaved = readDate(r);
            c.words.append(s);
        }
        // Stored after the words, so it can be reached only once every word has been read in full.
        // One field too few or too many in the loop would shift this value as well.
        c.viewOrder = int(r.readInt());
        return c;
    }
    void write(BinaryWriter &w, const SavedWordCategory &c) override
    {
        w.writeInt(c.id);
        w.writeString(c.name);
        w.writeInt(c.words.size());
        for (const auto &s : c.words) {
            w.writeInt(s.id);
            w.writeInt(s.viewOrder);
            w.writeInt(s.wrongCount);
            w.writeString(s.entryTitle);
            w.writeInt(s.entryId);
            writeDate(w, s.dateSaved);
        }
        w.writeInt(c.viewOrder);
    }
};

inline void registerAll(KestoImpl &kesto)
{
    kesto.registerAdapter(EntryAdapter());
    kesto.registerAdapter(LeitnerAdapter());
    kesto.registerAdapter(CategoryAdapter());
}

} // namespace test_adapters
