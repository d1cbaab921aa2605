#pragma once

// The box store's public face: the store object, boxes, type adapters, stored objects and lists.
#include "store/backend/serial_executor.h"
#include "store/binary/internal_adapters.h"
#include "store/binary/type_adapter.h"
#include "store/box/box.h"
#include "store/box/box_collection.h"
#include "store/box/kesto.h"
#include "store/crypto/kesto_cipher.h"
#include "store/kesto_error.h"
#include "store/object/kesto_list.h"
#include "store/object/kesto_object.h"
