#pragma once

#include "core/models/adapters/dictionary_definition_adapter.h"
#include "core/models/adapters/dictionary_entry_adapter.h"
#include "core/models/adapters/dictionary_steam_adapter.h"
#include "core/models/adapters/leitner_word_adapter.h"
#include "core/models/adapters/makhzan_address_adapter.h"
#include "core/models/adapters/makhzan_base_info_adapter.h"
#include "core/models/adapters/saved_word_adapter.h"
#include "core/models/adapters/saved_word_category_adapter.h"

class TypeRegistryImpl;

// Registers the eight record adapters, before any box opens, in the order type ids
// 0, 1, 2, 3, 4, 7, 6, 5.
void registerRecordAdapters(TypeRegistryImpl &registry);
