/*
 * Gives LeitnerWord records a table keyed by qint64 that takes its operations and constructors
 * from the base classes.
 */
#pragma once

#include "core/models/leitner_word.h"
#include "data/datasource/local/base_db_service.h"

class LeitnerWordDbService : public BaseDbService<qint64, LeitnerWord>
{
};

class LeitnerWordDbServiceImpl : public BaseDbServiceImpl<qint64, LeitnerWord, LeitnerWordDbService>
{
public:
    using BaseDbServiceImpl::BaseDbServiceImpl;
};
