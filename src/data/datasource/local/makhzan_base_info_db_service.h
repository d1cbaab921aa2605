/*
 * Binds the generic database service to int and MakhzanBaseInfo; the implementation inherits its
 * constructors and adds nothing.
 */
#pragma once

#include "core/models/makhzan_base_info.h"
#include "data/datasource/local/base_db_service.h"

class MakhzanBaseInfoDbService : public BaseDbService<int, MakhzanBaseInfo>
{
};

class MakhzanBaseInfoDbServiceImpl : public BaseDbServiceImpl<int, MakhzanBaseInfo, MakhzanBaseInfoDbService>
{
public:
    using BaseDbServiceImpl::BaseDbServiceImpl;
};
