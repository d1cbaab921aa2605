/*
 * Builds one shared adapter per stored record type and hands it to the registry, so that records
 * can be read from and written to boxes by type id. The category adapter is registered before the
 * saved-word adapter.
 */
#include "core/models/adapters/record_adapters.h"

#include "store/binary/type_registry.h"

void registerRecordAdapters(TypeRegistryImpl &registry)
{
    registry.registerAdapter(std::make_shared<DictionaryEntryAdapter>());
    registry.registerAdapter(std::make_shared<DictionaryDefinitionAdapter>());
    registry.registerAdapter(std::make_shared<DictionarySteamAdapter>());
    registry.registerAdapter(std::make_shared<MakhzanAddressAdapter>());
    registry.registerAdapter(std::make_shared<MakhzanBaseInfoAdapter>());
    registry.registerAdapter(std::make_shared<LeitnerWordAdapter>());
    registry.registerAdapter(std::make_shared<SavedWordCategoryAdapter>());
    registry.registerAdapter(std::make_shared<SavedWordAdapter>());
}
