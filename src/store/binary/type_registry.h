#pragma once

#include "store/binary/type_adapter.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

// A registered adapter with its stored id (user typeId + 32, or the internal id).
struct ResolvedAdapter
{
    std::shared_ptr<TypeAdapterBase> adapter;
    int typeId = 0;
    bool isInternal = false;
};

class TypeRegistry
{
public:
    virtual ~TypeRegistry() = default;
    virtual const ResolvedAdapter *findAdapterForValue(const KestoObjectHolder &value) const = 0;
    virtual const ResolvedAdapter *findAdapterForTypeId(int typeId) const = 0;
};

// Adapters in registration order. Filled at start-up before boxes open; reads are lock-protected so
// a late registration cannot tear a lookup running on a box's I/O thread.
class TypeRegistryImpl : public TypeRegistry
{
public:
    // Room for every possible id, so lookups may hand out stable pointers.
    TypeRegistryImpl() { _adapters.reserve(256); }
    TypeRegistryImpl(const TypeRegistryImpl &) = delete;
    TypeRegistryImpl &operator=(const TypeRegistryImpl &) = delete;

    template <class A>
    void registerAdapter(std::shared_ptr<A> adapter, bool internal = false)
    {
        registerAdapterBase(std::static_pointer_cast<TypeAdapterBase>(std::move(adapter)), internal);
    }
    template <class A>
        requires std::is_base_of_v<TypeAdapterBase, A>
    void registerAdapter(A adapter, bool internal = false)
    {
        registerAdapter(std::make_shared<A>(std::move(adapter)), internal);
    }
    void registerAdapterBase(std::shared_ptr<TypeAdapterBase> adapter, bool internal);

    const ResolvedAdapter *findAdapterForValue(const KestoObjectHolder &value) const override;
    const ResolvedAdapter *findAdapterForTypeId(int typeId) const override;
    bool isAdapterRegistered(int userTypeId) const;
    // Forgets every user adapter (tests).
    void resetAdapters();

protected:
    void _registerDefaultAdapters();

private:
    mutable std::shared_mutex _lock;
    // Registration order; ids index `_byId`.
    std::vector<ResolvedAdapter> _adapters;
    std::map<int, size_t> _byId;
};
