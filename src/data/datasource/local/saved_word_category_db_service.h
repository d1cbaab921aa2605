/*
 * Binds the generic database service to qint64 and SavedWordCategory; the implementation inherits
 * its constructors and adds nothing.
 */
#pragma once

#include "core/models/saved_word_category.h"
#include "data/datasource/local/base_db_service.h"

class SavedWordCategoryDbService : public BaseDbService<qint64, SavedWordCategory>
{
};

class SavedWordCategoryDbServiceImpl : public BaseDbServiceImpl<qint64, SavedWordCategory, SavedWordCategoryDbService>
{
public:
    using BaseDbServiceImpl::BaseDbServiceImpl;
};
