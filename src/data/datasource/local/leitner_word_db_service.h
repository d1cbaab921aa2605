#pragma once

#include "core/models/leitner_word.h"
#include "data/datasource/local/base_db_service.h"

class LeitnerWordDbService : public BaseDbService<int, LeitnerWord>
{
};

class LeitnerWordDbServiceImpl : public BaseDbServiceImpl<int, LeitnerWord, LeitnerWordDbService>
{
public:
    using BaseDbServiceImpl::BaseDbServiceImpl;
};
