#pragma once

#include "core/models/saved_word_category.h"
#include "data/datasource/local/base_db_service.h"

class SavedWordCategoryDbService : public BaseDbService<int, SavedWordCategory>
{
};

class SavedWordCategoryDbServiceImpl : public BaseDbServiceImpl<int, SavedWordCategory, SavedWordCategoryDbService>
{
public:
    using BaseDbServiceImpl::BaseDbServiceImpl;
};
