#pragma once

#include "store/binary/kesto_value.h"

#include <QFuture>
#include <QHash>

#include <memory>

class BoxBaseImpl;
class KestoListImpl;

// Base of stored records: once put into a box, the object knows its box and key and can store
// itself again. Keep stored objects in std::shared_ptr (boxes hand them out that way). A copy is a
// new, unbound object.
class KestoObject : public std::enable_shared_from_this<KestoObject>
{
public:
    KestoObject() = default;
    KestoObject(const KestoObject &) : std::enable_shared_from_this<KestoObject>() {}
    KestoObject &operator=(const KestoObject &) { return *this; }
    virtual ~KestoObject();

    std::shared_ptr<BoxBaseImpl> box() const;
    // The null key when the object is in no box.
    KestoKey key() const;
    bool isInBox() const;
    // Puts the object under its key in its box again.
    QFuture<void> save();

protected:
    void _requireInitialized() const;

private:
    friend class KestoObjectInternal;
    std::weak_ptr<BoxBaseImpl> _box;
    const BoxBaseImpl *_boxId = nullptr;
    KestoKey _key;
    QHash<KestoListImpl *, int> _kestoLists;
};

// Engine-side operations on objects (binding, disposal, list membership). Callers hold the box lock.
struct KestoObjectInternal
{
    static void bind(KestoObject &object, const KestoKey &key, const std::shared_ptr<BoxBaseImpl> &box);
    static const BoxBaseImpl *boxOf(const KestoObject &object) { return object._boxId; }
    static const KestoKey &keyOf(const KestoObject &object) { return object._key; }
    static void dispose(KestoObject &object);
    static void linkKestoList(KestoObject &object, KestoListImpl *list);
    static void unlinkKestoList(KestoObject &object, KestoListImpl *list);
    static int linkCount(const KestoObject &object, KestoListImpl *list) { return object._kestoLists.value(list, 0); }
};
