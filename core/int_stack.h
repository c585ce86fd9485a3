// Growable stack of i32 (object ids collected before a walk over them).
#pragma once

#include <cstdint>

struct DLNAIntStack {
    int32_t iCapacity;  // items the array holds
    int32_t iCount;     // items pushed
    int32_t *piItems;
};

// New stack with room for capacity zeroed items; nullptr for a negative
// capacity or out of memory.
DLNAIntStack *DLNAIntStackCreate(int32_t capacity);
// 0 when pushed. A full stack doubles first (a capacity of 0 becomes 1);
// 1 with the stack unchanged when the doubled capacity would pass INT32_MAX
// or the array cannot grow.
int32_t DLNAIntStackPush(DLNAIntStack *stack, int32_t value);
// The top value, or -1 for an empty (or NULL) stack.
int32_t DLNAIntStackPop(DLNAIntStack *stack);
void DLNAFreeStack(DLNAIntStack *stack);
