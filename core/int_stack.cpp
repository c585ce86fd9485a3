/*
 * Keeps integers in a heap array that doubles when a push finds it full and does not shrink on
 * pop, with iCount serving both as the number of items and as the index of the next free slot.
 */
#include "core/int_stack.h"

#include <cstdlib>
#include <limits>

#include "core/log.h"

DLNAIntStack *DLNAIntStackCreate(int32_t capacity) {
    if (capacity < 0) {
        DLNA_LOGE("Invalid Parameter has been Passed to DLNAIntStackCreate\r\n");
        return nullptr;
    }
    auto *stack = static_cast<DLNAIntStack *>(std::calloc(1, sizeof(DLNAIntStack)));
    if (!stack) {
        DLNA_LOGE("Failed to Allocate memory ");
        return nullptr;
    }
    if (capacity > 0) {
        // Skipped for a capacity of 0, where calloc may return NULL and look like a failure; the
        // first push allocates instead.
        stack->piItems = static_cast<int32_t *>(std::calloc(static_cast<size_t>(capacity), sizeof(int32_t)));
        if (!stack->piItems) {
            DLNA_LOGE("Failed to Allocate memory ");
            std::free(stack);
            return nullptr;
        }
    }
    stack->iCapacity = capacity;
    return stack;
}

int32_t DLNAIntStackPush(DLNAIntStack *stack, int32_t value) {
    if (!stack) {
        DLNA_LOGE("Invalid Parameter has been Passed to DLNAIntStackPush\r\n");
        return 1;
    }
    if (stack->iCount >= stack->iCapacity) {
        DLNA_LOGI("Stack is Full. Increasing size ");
        // Capacities run 0, 1, 2, 4 and so on. The product is formed in 64 bits, so 2^30 gives
        // 2^31, which the next test refuses, instead of overflowing.
        int64_t doubled = stack->iCapacity == 0 ? 1 : 2 * static_cast<int64_t>(stack->iCapacity);
        if (doubled > std::numeric_limits<int32_t>::max()) {
            DLNA_LOGE("Current Stack size is %d and becomingto overflow INT_MAX. Abandon the stack resize. ",
                      stack->iCapacity);
            return 1;
        }
        // The result goes to a separate pointer so that the old array and its items survive a
        // failure. With piItems NULL, realloc acts as malloc.
        auto *grown = static_cast<int32_t *>(std::realloc(stack->piItems, static_cast<size_t>(doubled) * sizeof(int32_t)));
        if (!grown) {
            DLNA_LOGE("Failed to Allocate memory ");
            return 1;
        }
        stack->piItems = grown;
        stack->iCapacity = static_cast<int32_t>(doubled);
    }
    stack->piItems[stack->iCount++] = value;
    return 0;
}

// A stored -1 looks the same as an empty stack, so callers that push negative values must test
// iCount first.
int32_t DLNAIntStackPop(DLNAIntStack *stack) {
    if (!stack || stack->iCount <= 0) {
        DLNA_LOGI("Stack is Empty ");
        return -1;
    }
    return stack->piItems[--stack->iCount];
}

void DLNAFreeStack(DLNAIntStack *stack) {
    if (!stack) return;
    std::free(stack->piItems);
    std::free(stack);
}
