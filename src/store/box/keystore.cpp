/*
 * Holds the live frames of one box in key order and keeps enough history to take a batch back. A
 * batch goes in through beginTransaction, which applies each frame with insert and queues a record
 * of the keys added and the frames displaced. Records finish oldest first: commitTransaction drops
 * the front one, while cancelTransaction undoes it without disturbing what later pending batches
 * wrote. Objects held in values are bound to the box and key as they are inserted, so checkBatch
 * belongs before beginTransaction.
 */
#include "store/box/keystore.h"

#include "store/box/box_base_impl.h"
#include "store/object/kesto_object.h"

#include "store/backend/decode_pool.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <functional>

namespace {
// The object a frame holds, looked at without decoding it: a value still encoded has no object
// yet (it is bound to its box and key once decoded).
KestoObject *objectOf(const Frame &frame)
{
    const KestoValue *value = frame.deleted ? nullptr : frame.decodedValue();
    if (!value || value->type() != KestoValue::Type::Object)
        return nullptr;
    return value->toObjectHolder().object;
}

// Loading every value decodes those still encoded on the decoding threads, in runs of this many.
constexpr size_t kDecodeRun = 512;
} // namespace

qsizetype ReplacedFrames::_find(const KestoKey &key) const
{
    // The hash is either empty or covers every entry, so a non-empty one can answer alone, with -1
    // for an absent key.
    if (!_index.isEmpty())
        return _index.value(key, -1);
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (_entries[i].first == key)
            return i;
    }
    return -1;
}

void ReplacedFrames::insert(const KestoKey &key, FramePtr frame)
{
    if (const qsizetype i = _find(key); i >= 0) {
        _entries[i].second = std::move(frame);
        return;
    }
    _entries.append({key, std::move(frame)});
    if (!_index.isEmpty()) {
        _index.insert(key, _entries.size() - 1);
    } else if (_entries.size() > kLinear) {
        // The 17th entry gets here: all 17 positions are hashed at once, and later inserts add
        // only their own.
        _index.reserve(_entries.size() * 2);
        for (qsizetype i = 0; i < _entries.size(); ++i)
            _index.insert(_entries[i].first, i);
    }
}

FramePtr ReplacedFrames::value(const KestoKey &key) const
{
    const qsizetype i = _find(key);
    return i >= 0 ? _entries[i].second : nullptr;
}

void ReplacedFrames::remove(const KestoKey &key)
{
    const qsizetype i = _find(key);
    if (i < 0)
        return;
    // The last entry fills the gap, so removal moves one entry at most but does not keep the
    // order. Removing position 2 of 20 moves entry 19 to position 2, and the hash must be told
    // while that entry's key can still be read from its old place.
    const qsizetype last = _entries.size() - 1;
    if (!_index.isEmpty()) {
        _index.remove(key);
        if (i != last)
            _index.insert(_entries[last].first, i);
    }
    if (i != last)
        _entries[i] = std::move(_entries[last]);
    _entries.removeLast();
}

Keystore::~Keystore() = default;

FramePtr Keystore::get(const KestoKey &key) const
{
    const FramePtr *f = _index.get(key);
    return f ? *f : nullptr;
}

std::vector<FramePtr> Keystore::frames() const
{
    std::vector<FramePtr> out;
    out.reserve(_index.length());
    _index.forEach([&](const KestoKey &, const FramePtr &f) { out.push_back(f); });
    return out;
}

QList<KestoValue> Keystore::getValues() const
{
    QList<KestoValue> out;
    out.reserve(static_cast<qsizetype>(_index.length()));
    std::vector<const Frame *> encoded;
    _index.forEach([&](const KestoKey &, const FramePtr &f) {
        if (!f->isDecoded())
            encoded.push_back(f.get());
    });
    // With 1300 encoded frames the runs start at 0, 512 and 1024, the last one covering 276. Up to
    // 512 are simply decoded by the final pass on the calling thread.
    if (encoded.size() > kDecodeRun) {
        // Runs of frames decode side by side; the first error is raised, as one pass would.
        std::vector<size_t> runs;
        for (size_t at = 0; at < encoded.size(); at += kDecodeRun)
            runs.push_back(at);
        QtConcurrent::blockingMap(&kestoDecodePool(), runs, [&encoded](size_t at) {
            try {
                for (size_t i = at; i < std::min(encoded.size(), at + kDecodeRun); ++i)
                    (void)encoded[i]->value();
            } catch (...) {
                // raised again below, in key order
            }
        });
    }
    // This pass fixes the order of the result and lets a decoding error reach the caller, which
    // the worker threads swallowed.
    _index.forEach([&](const KestoKey &, const FramePtr &f) { out.append(f->value()); });
    return out;
}

QList<KestoKey> Keystore::keys() const
{
    QList<KestoKey> out;
    out.reserve(static_cast<qsizetype>(_index.length()));
    _index.forEach([&](const KestoKey &k, const FramePtr &) { out.append(k); });
    return out;
}

// An object not yet bound passes, and so does one bound to this box under the same key, so putting
// an object back in its own place is allowed.
void Keystore::checkBinding(const Frame &frame) const
{
    KestoObject *object = objectOf(frame);
    if (!object || !_box)
        return;
    const BoxBaseImpl *bound = KestoObjectInternal::boxOf(*object);
    if (!bound)
        return;
    if (bound != _box)
        throw KestoError(QStringLiteral("The same instance of an KestoObject cannot be stored in two different boxes."));
    const KestoKey &key = KestoObjectInternal::keyOf(*object);
    if (!(key == frame.key))
        throw KestoError(QStringLiteral("The same instance of an KestoObject cannot be stored with two different keys (\"") +
                         key.toString() + QStringLiteral("\" and \"") + frame.key.toString() + QStringLiteral("\")."));
}

void Keystore::checkBatch(const std::vector<FramePtr> &frames) const
{
    // A lone frame cannot conflict with another in its batch, and without a box nothing gets
    // bound, so the per-frame check is enough.
    if (frames.size() == 1 || !_box) {
        for (const FramePtr &f : frames)
            checkBinding(*f);
        return;
    }
    // Objects sorted by address (batch order kept among equals) show an object given two keys with
    // no allocation per frame; the error is the one a frame-by-frame pass meets first.
    std::vector<std::pair<const KestoObject *, size_t>> objects;
    objects.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (const KestoObject *object = objectOf(*frames[i]))
            objects.emplace_back(object, i);
    }
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto &a, const auto &b) { return std::less<const KestoObject *>()(a.first, b.first); });
    // A conflict equal to frames.size() means none was found. If one object sits at frames 0 and 5
    // under different keys and another at 1 and 4, the result is conflict 4 with firstOfConflict
    // 1, the pair whose second use comes earliest.
    size_t conflict = frames.size(), firstOfConflict = 0;
    for (size_t g = 0; g < objects.size();) {
        size_t e = g + 1;
        while (e < objects.size() && objects[e].first == objects[g].first)
            ++e;
        const KestoKey &firstKey = frames[objects[g].second]->key;
        for (size_t j = g + 1; j < e; ++j) {
            if (!(frames[objects[j].second]->key == firstKey)) {
                if (objects[j].second < conflict) {
                    conflict = objects[j].second;
                    firstOfConflict = objects[g].second;
                }
                break;
            }
        }
        g = e;
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        // The binding check runs first, so at the same frame an existing binding is reported ahead
        // of a conflict within the batch.
        checkBinding(*frames[i]);
        if (i == conflict)
            throw KestoError(QStringLiteral("The same instance of an KestoObject cannot be stored with two different keys (\"") +
                             frames[firstOfConflict]->key.toString() + QStringLiteral("\" and \"") +
                             frames[i]->key.toString() + QStringLiteral("\")."));
    }
}

FramePtr Keystore::insert(const FramePtr &frame, bool notify)
{
    FramePtr result;
    // Deleting an absent key leaves the result null, so it neither counts as a deleted entry nor
    // notifies anyone.
    if (frame->deleted) {
        if (auto old = _index.remove(frame->key))
            result = *old;
    } else {
        // Keeps the counter at the highest integer key seen: after key 7, autoIncrement() hands
        // out 8. Deleting a key does not lower it.
        if (frame->key.isInt() && frame->key.toInt() > _autoIncrement)
            _autoIncrement = frame->key.toInt();
        if (KestoObject *object = objectOf(*frame); object && _box) {
            // Checked before the index changes, so a refused object leaves the old frame in place.
            checkBinding(*frame);
            KestoObjectInternal::bind(*object, frame->key, _box->shared_from_this());
        }
        if (auto old = _index.insert(frame->key, frame))
            result = *old;
    }
    if (result) {
        ++_deletedEntries;
        KestoObject *oldObject = objectOf(*result);
        // Putting the same object again under its key must not dispose it, since the new frame
        // still uses it.
        if (oldObject && oldObject != objectOf(*frame))
            KestoObjectInternal::dispose(*oldObject);
    }
    // Testing onChange before calling value() avoids decoding a value that no listener would
    // receive.
    if (notify && onChange && !(frame->deleted && !result))
        _notify(frame->key, frame->deleted ? KestoValue() : frame->value(), frame->deleted);
    return result;
}

bool Keystore::beginTransaction(const std::vector<FramePtr> &frames)
{
    KeyTransaction transaction;
    if (frames.size() > 64)
        _index.reserve(_index.length() + frames.size());
    if (frames.size() > 1)
        transaction.added.reserve(static_cast<qsizetype>(frames.size()));
    for (const FramePtr &frame : frames) {
        if (!frame->deleted)
            transaction.added.append(frame->key);
        // A key written twice in one batch keeps the frame from before the batch, the one a
        // cancel must bring back.
        if (FramePtr replaced = insert(frame); replaced && !transaction.deleted.contains(frame->key))
            transaction.deleted.insert(frame->key, replaced);
    }
    // A batch that only deleted absent keys leaves no record. The caller must then neither commit
    // nor cancel, or it would finish another batch's record.
    if (transaction.added.isEmpty() && transaction.deleted.isEmpty())
        return false;
    _transactions.push_back(std::move(transaction));
    return true;
}

void Keystore::commitTransaction()
{
    if (!_transactions.empty())
        _transactions.pop_front();
}

void Keystore::cancelTransaction()
{
    if (_transactions.empty())
        return;
    KeyTransaction canceled = std::move(_transactions.front());
    _transactions.pop_front();

    // A displaced frame goes to the first later batch that touched its key, otherwise back into
    // the index. If F0 was replaced by F1 and then by F2 in the next batch, cancelling the first
    // leaves F2 live and makes F0 the frame the second would restore.
    for (const auto &[key, frame] : canceled.deleted) {
        bool handed = false;
        for (KeyTransaction &pending : _transactions) {
            if (pending.deleted.contains(key) || pending.added.contains(key)) {
                pending.deleted.insert(key, frame);
                handed = true;
                break;
            }
        }
        if (!handed) {
            // Writing to the index directly leaves the deleted-entry count and the auto-increment
            // counter as the batch left them.
            _index.insert(key, frame);
            if (onChange)
                _notify(key, frame->value(), false);
        }
    }

    for (const KestoKey &key : canceled.added) {
        const bool override = canceled.deleted.contains(key);
        bool touched = false;
        for (KeyTransaction &pending : _transactions) {
            if (pending.deleted.contains(key)) {
                // The key did not exist before the cancelled batch, so a later batch must not
                // restore the frame that batch gave it. With the entry gone, cancelling the later
                // batch removes the key if it had added it.
                if (!override)
                    pending.deleted.remove(key);
                touched = true;
                break;
            }
            if (pending.added.contains(key)) {
                touched = true;
                break;
            }
        }
        // Keys with a displaced frame were settled by the first loop, and keys touched by a later
        // batch now belong to that batch.
        if (!touched && !override) {
            if (_index.remove(key))
                _notify(key, KestoValue(), true);
        }
    }
}

// Pending records go too, so a later commit or cancel of them does nothing. Listeners are not
// told, and both counters keep their values.
void Keystore::clear()
{
    _index.clear();
    _transactions.clear();
}

void Keystore::_notify(const KestoKey &key, const KestoValue &value, bool deleted)
{
    // The listener runs synchronously inside the change, so during beginTransaction it is called
    // before the batch's record is queued. After close() it hears nothing more.
    if (!_closed && onChange)
        onChange(BoxEvent{key, value, deleted});
}
