// The renderer's handlers build owned strings; an allocation that fails
// must not unwind into the SDK's C frames. A guarded handler answers it as
// a failure without an error code (401 "Invalid Action").
#pragma once

#include <new>

#include "core/dispatch.h"
#include "core/log.h"

template <DlnaActionFn Handler>
int32_t DlnaDmrGuarded(DlnaActionInfo *info) {
    try {
        return Handler(info);
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
        return 1;
    }
}
