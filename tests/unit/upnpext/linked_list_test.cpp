/*
 * Exercises the linked list of the upnpext layer: adding at both ends, searching, deleting and
 * destroying. The fixture sets up a list with a compare and a free callback, and the free callback
 * only notes the item's text in g_freed, so tests can see which items were released and in which
 * order. The list stores pointers to the fixture's small arrays and owns no memory of theirs.
 * Walking it forwards and backwards into a string checks the links in both directions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/upnpext/upnpext.h"

namespace {

std::vector<std::string> g_freed;
void FreeName(void *item) { g_freed.push_back(static_cast<const char *>(item)); }
// Nonzero means equal, the reverse of strcmp's own result.
int SameText(void *a, void *b) { return strcmp(static_cast<const char *>(a), static_cast<const char *>(b)) == 0; }

std::string Forward(sdk::LinkedList *list) {
    std::string out;
    for (sdk::ListNode *n = sdk::ListHead(list); n; n = sdk::ListNext(list, n)) out += static_cast<const char *>(n->item);
    return out;
}

std::string Backward(sdk::LinkedList *list) {
    std::string out;
    for (sdk::ListNode *n = sdk::ListTail(list); n; n = sdk::ListPrev(list, n)) out += static_cast<const char *>(n->item);
    return out;
}

class SdkLinkedListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_freed.clear();
        sdk::ListInit(&list, SameText, FreeName);
    }
    // Passing 0 leaves the items alone; the list may already have been destroyed by the test, so
    // destroying it twice has to work.
    void TearDown() override { sdk::ListDestroy(&list, 0); }
    sdk::LinkedList list;
    // b and b2 hold equal text at different addresses, which separates comparing by text from
    // comparing by pointer.
    char a[2] = "a", b[2] = "b", c[2] = "c", b2[2] = "b";
};

TEST_F(SdkLinkedListTest, AnEmptyListHasNoNodes) {
    EXPECT_EQ(sdk::ListSize(&list), 0);
    EXPECT_EQ(sdk::ListHead(&list), nullptr);
    EXPECT_EQ(sdk::ListTail(&list), nullptr);
    EXPECT_EQ(sdk::ListFind(&list, nullptr, a), nullptr);
    // The flag 1 asks for the item to be freed, yet the sentinel has none and the call just
    // returns null.
    EXPECT_EQ(sdk::ListDelNode(&list, &list.head, 1), nullptr) << "a sentinel is never removed";
}

TEST_F(SdkLinkedListTest, HeadAndTailAdditionsKeepTheirOrderBothWays) {
    sdk::ListAddTail(&list, b);
    sdk::ListAddHead(&list, a);
    sdk::ListAddTail(&list, c);
    EXPECT_EQ(sdk::ListSize(&list), 3);
    EXPECT_EQ(Forward(&list), "abc");
    EXPECT_EQ(Backward(&list), "cba");
}

TEST_F(SdkLinkedListTest, FindComparesWithTheListsFunctionAndContinuesAfterStart) {
    sdk::ListAddTail(&list, a);
    sdk::ListNode *first = sdk::ListAddTail(&list, b);
    sdk::ListNode *second = sdk::ListAddTail(&list, b2);
    char probe[2] = "b";  // equal text, another pointer
    EXPECT_EQ(sdk::ListFind(&list, nullptr, probe), first);
    EXPECT_EQ(sdk::ListFind(&list, first, probe), second);
    EXPECT_EQ(sdk::ListFind(&list, second, probe), nullptr);

    sdk::LinkedList byPointer;
    sdk::ListInit(&byPointer, nullptr, nullptr);
    sdk::ListAddTail(&byPointer, b);
    EXPECT_EQ(sdk::ListFind(&byPointer, nullptr, probe), nullptr) << "without a compare function pointers decide";
    EXPECT_NE(sdk::ListFind(&byPointer, nullptr, b), nullptr);
    sdk::ListDestroy(&byPointer, 0);
}

TEST_F(SdkLinkedListTest, DeletingHandsTheItemBackOrFreesIt) {
    sdk::ListNode *na = sdk::ListAddTail(&list, a);
    sdk::ListNode *nb = sdk::ListAddTail(&list, b);
    sdk::ListAddTail(&list, c);
    // With 0 the item is returned to the caller and not freed; with 1, below, it goes to the free
    // callback and null is returned.
    EXPECT_EQ(sdk::ListDelNode(&list, nb, 0), b);
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(sdk::ListDelNode(&list, na, 1), nullptr);
    EXPECT_EQ(g_freed, std::vector<std::string>{"a"});
    EXPECT_EQ(Forward(&list), "c");
    EXPECT_EQ(sdk::ListSize(&list), 1);
}

TEST_F(SdkLinkedListTest, DestroyFreesItemsOnlyWhenAsked) {
    sdk::ListAddTail(&list, a);
    sdk::ListAddTail(&list, b);
    sdk::ListDestroy(&list, 0);
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(sdk::ListSize(&list), 0);
    // Added without another ListInit: a destroyed list is empty, keeps its callbacks and can be
    // used again.
    sdk::ListAddTail(&list, a);
    sdk::ListAddTail(&list, c);
    sdk::ListDestroy(&list, 1);
    EXPECT_EQ(g_freed, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(sdk::ListHead(&list), nullptr);
}

}  // namespace
