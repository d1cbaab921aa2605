/*
 * Adapters sit in a vector, and a map takes each stored id to its position there, so a lookup by
 * id is a map search while a lookup by value scans in registration order. User ids are shifted up
 * by 32; internal ids are stored as given. Registration and reset lock exclusively, lookups share
 * the lock.
 */
#include "store/binary/type_registry.h"

#include "store/binary/internal_adapters.h"

#include <QDebug>

void TypeRegistryImpl::registerAdapterBase(std::shared_ptr<TypeAdapterBase> adapter, bool internal)
{
    // This only warns: the adapter is still registered below.
    if (adapter->valueType() == typeid(KestoValue)) {
        qWarning().noquote()
            << "Registering type adapters for dynamic type is must be avoided, otherwise all the write requests to "
               "Kesto will be handled by given adapter. Please explicitly provide adapter type on registerAdapter "
               "method to avoid this kind of issues. For example if you want to register MyTypeAdapter for MyType "
               "class you can call like this: registerAdapter<MyType>(MyTypeAdapter())";
    }
    int typeId = adapter->typeId();
    std::unique_lock lock(_lock);
    if (!internal) {
        if (typeId < 0 || typeId > 223)
            throw KestoError(QStringLiteral("TypeId %1 not allowed.").arg(typeId));
        if (_byId.count(typeId + 32))
            throw KestoError(QStringLiteral("There is already a TypeAdapter for typeId %1.").arg(typeId));
        // User ids 0 to 223 become 32 to 255; id 5 is stored as 37.
        typeId += 32;
    }
    ResolvedAdapter resolved{std::move(adapter), typeId, internal};
    auto it = _byId.find(typeId);
    if (it != _byId.end()) {
        // Only internal adapters get here, since a taken user id has thrown above. Replacing in
        // place keeps the position in the scan.
        _adapters[it->second] = std::move(resolved);
    } else {
        _byId[typeId] = _adapters.size();
        _adapters.push_back(std::move(resolved));
    }
}

const ResolvedAdapter *TypeRegistryImpl::findAdapterForValue(const KestoObjectHolder &value) const
{
    std::shared_lock lock(_lock);
    const ResolvedAdapter *instanceMatch = nullptr;
    for (const auto &r : _adapters) {
        if (r.adapter->matchesExactly(value))
            return &r;
        // Remembered, not returned: an exact match later in the list still wins.
        if (!instanceMatch && r.adapter->matchesInstance(value))
            instanceMatch = &r;
    }
    return instanceMatch;
}

const ResolvedAdapter *TypeRegistryImpl::findAdapterForTypeId(int typeId) const
{
    std::shared_lock lock(_lock);
    auto it = _byId.find(typeId);
    return it == _byId.end() ? nullptr : &_adapters[it->second];
}

bool TypeRegistryImpl::isAdapterRegistered(int userTypeId) const
{
    return findAdapterForTypeId(userTypeId + 32) != nullptr;
}

void TypeRegistryImpl::resetAdapters()
{
    std::unique_lock lock(_lock);
    // Pointers returned by earlier lookups dangle from here on.
    _adapters.clear();
    _byId.clear();
    // Registration takes this same non-recursive lock, so it must be released first.
    lock.unlock();
    _registerDefaultAdapters();
}

void TypeRegistryImpl::_registerDefaultAdapters()
{
    registerAdapter(std::make_shared<DateTimeWithTimezoneAdapter>(), true);
    registerAdapter(std::make_shared<DateTimeAdapter>(), true);
    registerAdapter(std::make_shared<BigIntAdapter>(), true);
}
