/*
 * Ties a record to its box and key, and counts how many places it holds in each list. bind() must
 * come before save() or linkKestoList(), which both refuse an unbound object; dispose() undoes the
 * binding and tells the resolved lists to drop the object.
 */
#include "store/object/kesto_object.h"

#include "store/box/box_base_impl.h"
#include "store/object/kesto_list.h"

#include <QPromise>

KestoObject::~KestoObject() = default;

std::shared_ptr<BoxBaseImpl> KestoObject::box() const { return _box.lock(); }
KestoKey KestoObject::key() const { return _key; }
bool KestoObject::isInBox() const { return _boxId != nullptr; }

void KestoObject::_requireInitialized() const
{
    if (!_boxId)
        throw KestoError(QStringLiteral("This object is currently not in a box."));
}

QFuture<void> KestoObject::save()
{
    try {
        _requireInitialized();
        // _boxId stays set after the box is destroyed, so only the weak pointer shows that the box
        // is gone.
        auto box = _box.lock();
        if (!box)
            throw KestoError(QStringLiteral("Box has already been closed."));
        return box->putValue(_key, KestoValue::fromObject(shared_from_this()));
    } catch (...) {
        // Failures before the write starts arrive through the future, so callers handle them like
        // failures of the write itself.
        QPromise<void> p;
        p.start();
        p.setException(std::current_exception());
        p.finish();
        return p.future();
    }
}

void KestoObjectInternal::bind(KestoObject &object, const KestoKey &key, const std::shared_ptr<BoxBaseImpl> &box)
{
    object._box = box;
    object._boxId = box.get();
    object._key = key;
}

void KestoObjectInternal::dispose(KestoObject &object)
{
    for (auto it = object._kestoLists.cbegin(); it != object._kestoLists.cend(); ++it) {
        if (it.key()->isResolved())
            it.key()->invalidate();
    }
    object._kestoLists.clear();
    object._box.reset();
    object._boxId = nullptr;
    object._key = KestoKey();
}

void KestoObjectInternal::linkKestoList(KestoObject &object, KestoListImpl *list)
{
    object._requireInitialized();
    object._kestoLists[list] += 1;
}

void KestoObjectInternal::unlinkKestoList(KestoObject &object, KestoListImpl *list)
{
    auto it = object._kestoLists.find(list);
    if (it == object._kestoLists.end())
        return;
    // The entry goes at 0, so dispose() does not reach a list that no longer holds the object.
    if (--it.value() <= 0)
        object._kestoLists.erase(it);
}
