/*
 * Turns a stored list's keys into live objects on first use and keeps them in step with later
 * disposals. The changing methods go through delegate() before they touch _list, because it
 * resolves the keys or drops disposed objects first. Each place in _list counts as one link in its
 * object, so code that writes a place must link the new object and unlink the old one.
 */
#include "store/object/kesto_list.h"

#include "store/box/kesto.h"
#include "store/object/kesto_object.h"

#include <algorithm>
#include <stdexcept>

KestoListImpl::KestoListImpl(KestoImpl *kesto, QString boxName, QList<KestoKey> keys)
    : _boxName(std::move(boxName)), _keys(std::move(keys)), _kesto(kesto)
{
}

KestoListImpl::~KestoListImpl() { _unlinkAll(); }

void KestoListImpl::_unlinkAll()
{
    // Objects must never keep a pointer to a list that is gone.
    for (const auto &o : _list) {
        if (o) {
            // An object in two places has a count of 2: both links go at its first place, and the
            // second then finds 0.
            while (KestoObjectInternal::linkCount(*o, this) > 0)
                KestoObjectInternal::unlinkKestoList(*o, this);
        }
    }
}

std::shared_ptr<BoxBaseImpl> KestoListImpl::box()
{
    // The cached pointer is weak, so the list does not keep its box alive; once it expires, the
    // box is looked up by name again.
    if (auto b = _box.lock())
        return b;
    auto b = _kesto ? _kesto->getBoxWithoutCheckInternal(_boxName) : nullptr;
    if (!b)
        throw KestoError(QStringLiteral("To use this list, you have to open the box \"") + _boxName +
                         QStringLiteral("\" first."));
    _box = b;
    return b;
}

const QList<std::shared_ptr<KestoObject>> &KestoListImpl::delegate()
{
    // Disposal erases an object's link counts, so a count of 0 marks the places to drop: [a, b, a]
    // becomes [b] after a is disposed. The _resolved test below would return the stale list, so
    // this comes first.
    if (_invalidated) {
        QList<std::shared_ptr<KestoObject>> kept;
        for (const auto &o : _list) {
            if (o && KestoObjectInternal::linkCount(*o, this) > 0)
                kept.append(o);
        }
        _list = std::move(kept);
        _invalidated = false;
        return _list;
    }
    if (_resolved)
        return _list;
    auto b = box();
    std::lock_guard lock(b->mutex());
    b->checkOpen();
    QList<std::shared_ptr<KestoObject>> list;
    for (const KestoKey &key : _keys) {
        const FramePtr frame = b->keystore().get(key);
        // A key without a stored object is skipped silently: with keys 1, 2, 3 and no frame for 2,
        // currentKeys() gives 1, 3.
        if (!frame || frame->value().type() != KestoValue::Type::Object || !frame->value().toObjectHolder().object)
            continue;
        auto object = frame->value().toObject<KestoObject>();
        KestoObjectInternal::linkKestoList(*object, this);
        list.append(object);
    }
    _list = std::move(list);
    _resolved = true;
    return _list;
}

QList<KestoKey> KestoListImpl::currentKeys()
{
    QList<KestoKey> keys;
    for (const auto &o : delegate())
        keys.append(o->key());
    return keys;
}

std::shared_ptr<KestoObject> KestoListImpl::at(qsizetype index)
{
    const auto &l = delegate();
    if (index < 0 || index >= l.size())
        throw KestoError(QStringLiteral("RangeError (index): Invalid value: %1").arg(index), KestoError::Kind::Range);
    return l[index];
}

std::shared_ptr<KestoObject> KestoListImpl::first()
{
    if (delegate().isEmpty())
        throw KestoError(QStringLiteral("Bad state: No element"), KestoError::Kind::Range);
    return _list.first();
}

std::shared_ptr<KestoObject> KestoListImpl::last()
{
    if (delegate().isEmpty())
        throw KestoError(QStringLiteral("Bad state: No element"), KestoError::Kind::Range);
    return _list.last();
}

bool KestoListImpl::contains(const std::shared_ptr<KestoObject> &object) { return delegate().contains(object); }

void KestoListImpl::_checkBox(const std::shared_ptr<KestoObject> &object)
{
    // An object in no box has a null box(), which never equals the list's box, so it is refused
    // too.
    if (!object || object->box() != box())
        throw KestoError(QStringLiteral("KestoObjects needs to be in the box \"") + _boxName + QStringLiteral("\"."));
}

void KestoListImpl::add(const std::shared_ptr<KestoObject> &object)
{
    delegate();
    _checkBox(object);
    KestoObjectInternal::linkKestoList(*object, this);
    _list.append(object);
}

void KestoListImpl::addAll(const QList<std::shared_ptr<KestoObject>> &objects)
{
    delegate();
    for (const auto &o : objects) {
        _checkBox(o);
        KestoObjectInternal::linkKestoList(*o, this);
    }
    _list.append(objects);
}

void KestoListImpl::set(qsizetype index, const std::shared_ptr<KestoObject> &object)
{
    delegate();
    if (index < 0 || index >= _list.size())
        throw KestoError(QStringLiteral("RangeError (index): Invalid value: %1").arg(index), KestoError::Kind::Range);
    _checkBox(object);
    // Linking throws for an unbound object, so it happens before the place is overwritten.
    KestoObjectInternal::linkKestoList(*object, this);
    auto old = _list[index];
    _list[index] = object;
    if (old)
        KestoObjectInternal::unlinkKestoList(*old, this);
}

void KestoListImpl::setLength(qsizetype length)
{
    delegate();
    if (length < 0)
        throw KestoError(QStringLiteral("RangeError: Invalid length %1").arg(length), KestoError::Kind::Range);
    if (length > _list.size())
        throw KestoError(QStringLiteral("Unsupported operation: a stored list cannot grow with empty places."),
                         KestoError::Kind::Argument);
    for (qsizetype i = length; i < _list.size(); ++i) {
        if (_list[i])
            KestoObjectInternal::unlinkKestoList(*_list[i], this);
    }
    _list.resize(length);
}

bool KestoListImpl::remove(const std::shared_ptr<KestoObject> &object)
{
    delegate();
    const qsizetype index = _list.indexOf(object);
    if (index < 0)
        return false;
    // Shifts the later objects down through set(), which keeps the counts right. Removing a from
    // [a, b, c] gives [b, b, c], then [b, c, c]; setLength(2) drops the last c and its extra link.
    for (qsizetype i = index; i + 1 < _list.size(); ++i)
        set(i, _list[i + 1]);
    setLength(_list.size() - 1);
    return true;
}

std::shared_ptr<KestoObject> KestoListImpl::removeLast()
{
    delegate();
    if (_list.isEmpty())
        throw KestoError(QStringLiteral("Bad state: No element"), KestoError::Kind::Range);
    auto object = _list.last();
    setLength(_list.size() - 1);
    return object;
}

void KestoListImpl::retainWhere(const std::function<bool(const std::shared_ptr<KestoObject> &)> &test)
{
    delegate();
    const qsizetype length = _list.size();
    QList<std::shared_ptr<KestoObject>> retained;
    for (qsizetype i = 0; i < length; ++i) {
        auto o = _list[i];
        if (test(o))
            retained.append(o);
        // The test may itself change the list; a changed length stops the run before any result is
        // written back.
        if (_list.size() != length)
            throw KestoError(QStringLiteral("Concurrent modification during iteration."), KestoError::Kind::General);
    }
    // Keeping b and d of [a, b, c, d] writes [b, d, c, d], then cuts to 2, which brings d's count
    // from 2 back to 1. When nothing is kept, setRange() returns at once and setLength(0) empties
    // the list.
    if (retained.size() != length) {
        setRange(0, retained.size(), retained);
        setLength(retained.size());
    }
}

void KestoListImpl::setRange(qsizetype start, qsizetype end, const QList<std::shared_ptr<KestoObject>> &source,
                             qsizetype skipCount)
{
    delegate();
    if (start < 0 || start > end || end > _list.size())
        throw KestoError(QStringLiteral("RangeError: Invalid range %1..%2").arg(start).arg(end), KestoError::Kind::Range);
    const qsizetype count = end - start;
    if (count == 0)
        return;
    // The range excludes its end: 1..3 with a skipCount of 2 needs four source elements and copies
    // numbers 2 and 3 to places 1 and 2.
    if (skipCount < 0 || source.size() - skipCount < count)
        throw KestoError(QStringLiteral("Bad state: Too few elements"), KestoError::Kind::Range);
    const QList<std::shared_ptr<KestoObject>> copy = source; // the source may be this list's own delegate
    for (qsizetype i = 0; i < count; ++i)
        set(start + i, copy[skipCount + i]);
}

void KestoListImpl::sort(
    const std::function<bool(const std::shared_ptr<KestoObject> &, const std::shared_ptr<KestoObject> &)> &less)
{
    delegate();
    // Sorting only moves objects between places, so the link counts stay as they are; equal
    // elements keep their order.
    std::stable_sort(_list.begin(), _list.end(), less);
}
