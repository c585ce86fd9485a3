// RenderingControl handler kept in a file of its own (rcs_transforms.cpp).
#pragma once

#include <cstdint>

#include "core/dispatch.h"

int32_t DlnaDmrRcsSetTransforms(DlnaActionInfo *info);
