// Where the server's counters resume when it starts on an existing file.
#pragma once

#include <cstdint>

#include "core/int_stack.h"

// The largest ObjectUpdateId of the containers: 0 with *value (0 for an
// empty table), 1 when the query fails.
uint32_t DlnaDmsDBGetLatestObjUpdateId(uint32_t *value);
// The last ObjectId given out: the largest stored ObjectId, or the file's
// high-water mark when newer objects were deleted since. 0 or 1.
uint32_t DlnaDmsDBGetLatestObjIdCounter(uint32_t *value);

// Pushes the ObjectIds of the direct children of a container on stack:
// 0, or 1 when the query fails.
uint32_t DLNAPushDirectChildObjectIds(DLNAIntStack *stack, int32_t containerId);
