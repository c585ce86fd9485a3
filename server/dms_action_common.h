// What the server's action handlers share: their error, the check for
// arguments that an action does not take, and out-arguments in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>

#include "core/dispatch.h"
#include "core/log.h"

// Sets the handler's error and returns 1, the handler's failure result.
int32_t DlnaDmsFail(DlnaActionInfo *info, int32_t code, const char *text);

// Whether the request's action element has a child element (with
// contentOnly: one that holds anything). A request without an argument
// document has none.
bool DlnaDmsRequestHasArguments(const DlnaActionInfo *info, bool contentOnly = false);

// Out-arguments in order; false with 603 set at the first refused one.
bool DlnaDmsAddArgs(DlnaActionInfo *info, std::initializer_list<std::pair<const char *, const char *>> args);

// A handler run from the SDK's C frames: an allocation that fails must not
// unwind through them. It is answered as a failure without an error code
// (401 "Invalid Action").
template <DlnaActionFn Handler>
int32_t DlnaDmsGuarded(DlnaActionInfo *info) {
    try {
        return Handler(info);
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
        return 1;
    }
}
