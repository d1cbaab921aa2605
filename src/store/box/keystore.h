#pragma once

#include "store/binary/frame.h"
#include "store/box/indexable_skip_list.h"

#include <QHash>
#include <QVarLengthArray>

#include <deque>
#include <vector>

class BoxBaseImpl;

// The frames a batch replaced or removed, by key. A single put keeps its one entry inline; a large
// batch also hashes its keys.
class ReplacedFrames
{
public:
    using Entry = std::pair<KestoKey, FramePtr>;

    bool isEmpty() const { return _entries.isEmpty(); }
    qsizetype size() const { return _entries.size(); }
    // Sets the frame of `key`, replacing the one it had.
    void insert(const KestoKey &key, FramePtr frame);
    bool contains(const KestoKey &key) const { return _find(key) >= 0; }
    FramePtr value(const KestoKey &key) const;
    void remove(const KestoKey &key);
    const Entry *begin() const { return _entries.cbegin(); }
    const Entry *end() const { return _entries.cend(); }

private:
    static constexpr qsizetype kLinear = 16; // up to this many entries, no hash
    qsizetype _find(const KestoKey &key) const;

    QVarLengthArray<Entry, 1> _entries;
    QHash<KestoKey, qsizetype> _index; // position in _entries, once there are more than kLinear
};

// What one batch changed: the keys it gave a value (in order) and the frames it replaced or removed.
struct KeyTransaction
{
    QVarLengthArray<KestoKey, 1> added;
    ReplacedFrames deleted;
};

struct BoxEvent
{
    KestoKey key;
    KestoValue value; // null for a deletion
    bool deleted = false;
    friend bool operator==(const BoxEvent &a, const BoxEvent &b) { return a.key == b.key && a.value == b.value; }
};

// The live frames of one box in key order, plus the bookkeeping around them. Not thread-safe on
// its own: the box guards every call with its lock.
class Keystore
{
public:
    // A frame is only ever indexed under its own key, so the index reads the key from the frame.
    static const KestoKey &keyOf(const FramePtr &frame) { return frame->key; }
    using Index = IndexableSkipList<KestoKey, FramePtr, defaultKeyComparator, &Keystore::keyOf>;

    explicit Keystore(BoxBaseImpl *box = nullptr) : _box(box) {}
    ~Keystore();

    qsizetype length() const { return static_cast<qsizetype>(_index.length()); }
    bool containsKey(const KestoKey &key) const { return _index._getNode(key) != nullptr; }
    FramePtr get(const KestoKey &key) const;
    std::vector<FramePtr> frames() const;
    QList<KestoValue> getValues() const;
    QList<KestoKey> keys() const;
    template <class F>
    void forEach(F &&f) const { _index.forEach(std::forward<F>(f)); }
    const Index &index() const { return _index; }

    // Applies one frame; returns the frame it replaced or removed.
    FramePtr insert(const FramePtr &frame, bool notify = true);
    // Throws the binding errors for a frame without changing anything.
    void checkBinding(const Frame &frame) const;
    // The binding errors of a whole batch, before any of it is applied: also refuses one object
    // given two keys within the batch.
    void checkBatch(const std::vector<FramePtr> &frames) const;
    bool beginTransaction(const std::vector<FramePtr> &frames);
    void commitTransaction();
    void cancelTransaction();
    const std::deque<KeyTransaction> &pendingTransactions() const { return _transactions; }

    qint64 autoIncrement() { return ++_autoIncrement; }
    qint64 autoIncrementValue() const { return _autoIncrement; }
    qint64 deletedEntries() const { return _deletedEntries; }
    void setDeletedEntries(qint64 n) { _deletedEntries = n; }
    void resetDeletedEntries() { _deletedEntries = 0; }
    void clear();
    void close() { _closed = true; }

    // Hook for change listeners; nothing in the application subscribes.
    std::function<void(const BoxEvent &)> onChange;

private:
    void _notify(const KestoKey &key, const KestoValue &value, bool deleted);

    BoxBaseImpl *_box;
    Index _index;
    std::deque<KeyTransaction> _transactions;
    qint64 _deletedEntries = 0;
    qint64 _autoIncrement = -1;
    bool _closed = false;
};
