#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "core/int_stack.h"

namespace {

struct StackFree {
    void operator()(DLNAIntStack *s) const { DLNAFreeStack(s); }
};
using StackPtr = std::unique_ptr<DLNAIntStack, StackFree>;

TEST(IntStackTest, LastInFirstOutAcrossGrowthFromAnyCapacity) {
    for (int32_t capacity : {0, 1, 3, 64}) {
        StackPtr stack(DLNAIntStackCreate(capacity));
        ASSERT_NE(stack, nullptr) << capacity;
        EXPECT_EQ(stack->iCapacity, capacity);
        for (int32_t v = 0; v < 1000; ++v) ASSERT_EQ(DLNAIntStackPush(stack.get(), v * 7 - 3), 0) << capacity;
        EXPECT_EQ(stack->iCount, 1000);
        EXPECT_GE(stack->iCapacity, 1000);
        for (int32_t v = 999; v >= 0; --v) ASSERT_EQ(DLNAIntStackPop(stack.get()), v * 7 - 3) << capacity;
        EXPECT_EQ(DLNAIntStackPop(stack.get()), -1) << capacity;
    }
}

TEST(IntStackTest, PopOnEmptyGivesMinusOneAndStaysUsable) {
    StackPtr stack(DLNAIntStackCreate(2));
    EXPECT_EQ(DLNAIntStackPop(stack.get()), -1);
    EXPECT_EQ(DLNAIntStackPop(stack.get()), -1);
    EXPECT_EQ(stack->iCount, 0);
    ASSERT_EQ(DLNAIntStackPush(stack.get(), 42), 0);
    EXPECT_EQ(DLNAIntStackPop(stack.get()), 42);
    EXPECT_EQ(DLNAIntStackPop(nullptr), -1);
    EXPECT_EQ(DLNAIntStackPush(nullptr, 1), 1);
    EXPECT_EQ(DLNAIntStackCreate(-1), nullptr);
    DLNAFreeStack(nullptr);
}

TEST(IntStackTest, PushThatWouldDoublePastIntMaxIsRefusedAndChangesNothing) {
    // A full stack of 2^30 items (only its bookkeeping: the push must be
    // refused before touching the array).
    int32_t items[1] = {17};
    DLNAIntStack full{1 << 30, 1 << 30, items};
    EXPECT_EQ(DLNAIntStackPush(&full, 5), 1);
    EXPECT_EQ(full.iCapacity, 1 << 30);
    EXPECT_EQ(full.iCount, 1 << 30);
    EXPECT_EQ(full.piItems, items);
    EXPECT_EQ(items[0], 17);
}

}  // namespace
