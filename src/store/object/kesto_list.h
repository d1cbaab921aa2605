#pragma once

#include "store/binary/kesto_value.h"

#include <functional>

class BoxBaseImpl;
class KestoImpl;

// A stored list: on disk the box name and the keys of its objects (type 12); in memory the live
// objects, resolved on first use. Its objects must all be in the list's box.
class KestoListImpl : public std::enable_shared_from_this<KestoListImpl>
{
public:
    KestoListImpl(KestoImpl *kesto, QString boxName, QList<KestoKey> keys);
    ~KestoListImpl();
    KestoListImpl(const KestoListImpl &) = delete;
    KestoListImpl &operator=(const KestoListImpl &) = delete;

    const QString &boxName() const { return _boxName; }
    const QList<KestoKey> &storedKeys() const { return _keys; }
    // The keys of the resolved objects, in list order (what is written).
    QList<KestoKey> currentKeys();
    std::shared_ptr<BoxBaseImpl> box();
    const QList<std::shared_ptr<KestoObject>> &delegate();
    bool isResolved() const { return _resolved; }
    bool isInvalidated() const { return _invalidated; }

    // Reading.
    qsizetype length() { return delegate().size(); }
    bool isEmpty() { return delegate().isEmpty(); }
    bool isNotEmpty() { return !isEmpty(); }
    std::shared_ptr<KestoObject> at(qsizetype index);
    std::shared_ptr<KestoObject> first();
    std::shared_ptr<KestoObject> last();
    bool contains(const std::shared_ptr<KestoObject> &object);
    QList<std::shared_ptr<KestoObject>> toList() { return delegate(); }
    template <class T>
    QList<std::shared_ptr<T>> cast()
    {
        QList<std::shared_ptr<T>> out;
        for (const auto &o : delegate())
            out.append(std::dynamic_pointer_cast<T>(o));
        return out;
    }

    // Changing; every change keeps each object's membership count equal to its places in the list.
    void add(const std::shared_ptr<KestoObject> &object);
    void addAll(const QList<std::shared_ptr<KestoObject>> &objects);
    void set(qsizetype index, const std::shared_ptr<KestoObject> &object);
    void setLength(qsizetype length);
    bool remove(const std::shared_ptr<KestoObject> &object);
    std::shared_ptr<KestoObject> removeLast();
    void retainWhere(const std::function<bool(const std::shared_ptr<KestoObject> &)> &test);
    void setRange(qsizetype start, qsizetype end, const QList<std::shared_ptr<KestoObject>> &source, qsizetype skipCount = 0);
    void sort(const std::function<bool(const std::shared_ptr<KestoObject> &, const std::shared_ptr<KestoObject> &)> &less);

    // Called by an object's disposal.
    void invalidate() { _invalidated = true; }

private:
    void _checkBox(const std::shared_ptr<KestoObject> &object);
    void _unlinkAll();

    QString _boxName;
    QList<KestoKey> _keys;
    KestoImpl *_kesto;
    QList<std::shared_ptr<KestoObject>> _list;
    bool _resolved = false;
    std::weak_ptr<BoxBaseImpl> _box;
    bool _invalidated = false;
};
using KestoList = KestoListImpl;
