// What every renderer action handler does first: its error, its
// InstanceID check, its text arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/dispatch.h"
#include "core/ixml_owners.h"

// Sets the handler's error and returns 1, the handler's failure result.
int32_t DlnaDmrFail(DlnaActionInfo *info, int32_t code, const char *text);
// InstanceID as a signed number: missing or not a number 402 "Invalid Args";
// another value than 0 gives notZeroCode "Invalid InstanceID" (718 on
// AVTransport, 702 on RenderingControl). true when it is 0.
bool DlnaDmrCheckInstanceId(DlnaActionInfo *info, int32_t notZeroCode);
// The argument's text (nullptr when missing or empty).
DlnaMallocText DlnaDmrGetArg(const DlnaActionInfo *info, const char *name);
// The empty response of an action without out-arguments; false with 603 set.
bool DlnaDmrStartEmptyResponse(DlnaActionInfo *info);
// Out-arguments in order; false with 603 set at the first refused one.
bool DlnaDmrAddArgs(DlnaActionInfo *info, std::initializer_list<std::pair<const char *, const char *>> args);
