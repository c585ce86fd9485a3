// Doubly linked list of the SDK's kind: two sentinel nodes, items owned by
// the caller unless a free function is given.
#include <cerrno>
#include <new>

#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

// before and after must be neighbours. The sentinels guarantee that both exist, so an empty list
// needs no special case. If the allocation fails, the list is unchanged.
ListNode *InsertBetween(LinkedList *list, ListNode *before, ListNode *after, void *item) {
    auto *node = new (std::nothrow) ListNode;
    if (!node) return nullptr;
    node->item = item;
    node->prev = before;
    node->next = after;
    before->next = node;
    after->prev = node;
    ++list->size;
    return node;
}

bool IsSentinel(const LinkedList *list, const ListNode *node) { return node == &list->head || node == &list->tail; }

}  // namespace

// The first and last nodes point back into *list itself, so a list in use must not be copied or
// moved in memory. Nodes already in the list are forgotten, not freed.
int ListInit(LinkedList *list, cmp_routine cmp, free_routine freeFunc) {
    if (!list) return EINVAL;
    list->head.prev = nullptr;
    list->head.next = &list->tail;
    list->head.item = nullptr;
    list->tail.prev = &list->head;
    list->tail.next = nullptr;
    list->tail.item = nullptr;
    list->size = 0;
    list->cmp_func = cmp;
    list->free_func = freeFunc;
    return 0;
}

ListNode *ListAddHead(LinkedList *list, void *item) {
    return list ? InsertBetween(list, &list->head, list->head.next, item) : nullptr;
}

ListNode *ListAddTail(LinkedList *list, void *item) {
    return list ? InsertBetween(list, list->tail.prev, &list->tail, item) : nullptr;
}

// Returns the item when the caller is left to deal with it. nullptr can mean that free_func has
// taken it, that the call was refused, or that the stored item was null. The node must belong to
// this list, whose count drops.
void *ListDelNode(LinkedList *list, ListNode *node, int freeItem) {
    if (!list || !node || IsSentinel(list, node)) return nullptr;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    --list->size;
    void *item = node->item;
    delete node;
    if (freeItem && list->free_func) {
        list->free_func(item);
        return nullptr;
    }
    return item;
}

// Leaves an empty list that can be filled again, with both function pointers kept.
int ListDestroy(LinkedList *list, int freeItems) {
    if (!list) return EINVAL;
    ListNode *node = list->head.next;
    while (node && node != &list->tail) {
        // Read before the delete, as node is gone afterwards.
        ListNode *next = node->next;
        if (freeItems && list->free_func) list->free_func(node->item);
        delete node;
        node = next;
    }
    list->head.next = &list->tail;
    list->tail.prev = &list->head;
    list->size = 0;
    return 0;
}

ListNode *ListHead(LinkedList *list) {
    if (!list || list->size == 0) return nullptr;
    return list->head.next;
}

ListNode *ListTail(LinkedList *list) {
    if (!list || list->size == 0) return nullptr;
    return list->tail.prev;
}

ListNode *ListNext(LinkedList *list, ListNode *node) {
    // The last item is followed by the tail sentinel, which callers get as nullptr.
    if (!list || !node || node->next == &list->tail || IsSentinel(list, node)) return nullptr;
    return node->next;
}

ListNode *ListPrev(LinkedList *list, ListNode *node) {
    if (!list || !node || node->prev == &list->head || IsSentinel(list, node)) return nullptr;
    return node->prev;
}

// The search begins after start, so passing the previous hit finds the next one. A non-zero result
// of cmp_func means equal, unlike strcmp; without cmp_func the pointers themselves are compared.
ListNode *ListFind(LinkedList *list, ListNode *start, void *item) {
    if (!list) return nullptr;
    for (ListNode *node = start ? start->next : list->head.next; node && node != &list->tail; node = node->next) {
        bool equal = list->cmp_func ? list->cmp_func(item, node->item) != 0 : item == node->item;
        if (equal) return node;
    }
    return nullptr;
}

long ListSize(LinkedList *list) { return list ? list->size : 0; }

}  // namespace sdk
