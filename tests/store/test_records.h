/*
 * Two small records and the adapters that carry them to bytes and back through the store's binary
 * writer and reader. One adapter tags each field with an index; the other writes bare fields, so
 * its read must follow the order of its write.
 */
#pragma once

#include "store/kesto.h"

// A stored record and its adapter, written the way the application's adapters are: a field count
// and (index, value) pairs.
class TestNote : public KestoObject
{
public:
    TestNote() = default;
    TestNote(qint64 id, QString text) : id(id), text(std::move(text)) {}
    qint64 id = 0;
    QString text;
};

class TestNoteAdapter final : public TypeAdapter<TestNote>
{
public:
    explicit TestNoteAdapter(int id = 0) : _id(id) {}
    int typeId() const override { return _id; }
    TestNote read(BinaryReader &reader) override
    {
        TestNote note;
        const int n = reader.readByte();
        for (int i = 0; i < n; ++i) {
            const int field = reader.readByte();
            // The value is read before its index is looked at, so an unknown field is skipped and
            // the next index byte still lines up. A field that is absent keeps its default.
            const KestoValue v = reader.read();
            if (field == 0)
                note.id = v.toInt();
            else if (field == 1)
                note.text = v.toString();
        }
        return note;
    }
    void write(BinaryWriter &writer, const TestNote &note) override
    {
        writer.writeByte(2);
        writer.writeByte(0);
        writer.write(note.id);
        writer.writeByte(1);
        writer.write(note.text);
    }

private:
    int _id;
};

// A subtype of TestNote with an adapter of its own.
class TestTodo : public TestNote
{
public:
    using TestNote::TestNote;
    bool done = false;
};

class TestTodoAdapter final : public TypeAdapter<TestTodo>
{
public:
    int typeId() const override { return 1; }
    TestTodo read(BinaryReader &reader) override
    {
        TestTodo t;
        t.id = reader.readInt();
        t.done = reader.readBool();
        return t;
    }
    void write(BinaryWriter &writer, const TestTodo &t) override
    {
        // The inherited text is not written, so a TestTodo(3, "t") reads back with an empty text.
        writer.writeInt(t.id);
        writer.writeBool(t.done);
    }
};
