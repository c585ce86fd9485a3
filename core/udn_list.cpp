/*
 * Keeps device entries in the SDK's linked list, keyed by UDN text, and recognises infrastructure
 * device types. Adding and looking up build the key the same way, so a UDN that was cut on entry
 * is still found. Finding, updating and deleting act on the first match, and the list owns its
 * entries once they are added.
 */
#include "core/udn_list.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "dlna_api.h"

DlnaDevList gDlnaDevList;

namespace {

const char *const gRouterUuidList[] = {"WANDevice", "WANConnectionDevice", "InternetGatewayDevice", "LANDevice",
                                       "WFADevice", nullptr};

// A zeroed entry holding udn cut to the list's length: the lookup key.
void MakeKey(const char *udn, DlnaDevEntry *key) {
    std::memset(key, 0, sizeof *key);
    // Copies at most 255 characters into the zeroed 256-byte field, so the last byte stays 0 and
    // the text is terminated. A 300-character UDN is kept as its first 255.
    std::strncpy(key->szUDN, udn, kDlnaDevUdnMax);
}

sdk::ListNode *FindNode(DlnaDevList *list, const char *udn) {
    if (!list || !udn) return nullptr;
    DlnaDevEntry key;
    MakeKey(udn, &key);
    return sdk::ListFind(list, nullptr, &key);
}

}  // namespace

// The reverse of strcmp's convention: 1 means equal. A null argument matches nothing.
int32_t DlnaDevCmpFun(void *a, void *b) {
    if (!a || !b) return 0;
    return std::strcmp(static_cast<DlnaDevEntry *>(a)->szUDN, static_cast<DlnaDevEntry *>(b)->szUDN) == 0 ? 1 : 0;
}

void DlnaDevFreeFun(void *entry) { std::free(entry); }

int32_t DlnaDevListInit(DlnaDevList *list, sdk::cmp_routine cmp, sdk::free_routine freeFn) {
    int ret = sdk::ListInit(list, cmp, freeFn);
    if (ret != 0) DLNA_LOGE("ListInit fail");
    return ret;
}

int32_t DlnaDevListDestyoy(DlnaDevList *list) {
    int ret = sdk::ListDestroy(list, 1);
    if (ret != 0) DLNA_LOGE("ListDestroy fail");
    return ret;
}

// The pointer stays the list's property and is valid only until the entry is deleted or the list
// destroyed.
DlnaDevEntry *DlnaDevFind(DlnaDevList *list, const char *udn) {
    sdk::ListNode *node = FindNode(list, udn);
    return node ? static_cast<DlnaDevEntry *>(node->item) : nullptr;
}

int32_t DlnaDevAdd(DlnaDevList *list, const char *udn, uint32_t valid, uint32_t status) {
    if (!list || !udn) return DLNA_RET_FAILURE;
    auto *entry = static_cast<DlnaDevEntry *>(std::malloc(sizeof(DlnaDevEntry)));
    if (!entry) {
        DLNA_LOGE("DLNA_MALLOC fail");
        return DLNA_RET_OUT_OF_MEMORY;
    }
    // The text is stored as given, so a "uuid:" prefix has to be removed by the caller.
    MakeKey(udn, entry);
    entry->ulValid = valid;
    entry->ulStatus = status;
    if (!sdk::ListAddTail(list, entry)) {
        // The list takes ownership only on success, so a refused entry is freed here.
        std::free(entry);
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

void DlnaDevDel(DlnaDevList *list, const char *udn) {
    if (sdk::ListNode *node = FindNode(list, udn)) sdk::ListDelNode(list, node, 1);
}

int32_t DlnaDevUpdateValid(DlnaDevList *list, const char *udn, uint32_t value) {
    DlnaDevEntry *entry = DlnaDevFind(list, udn);
    if (!entry) return DLNA_RET_FAILURE;
    entry->ulValid = value;
    return DLNA_RET_SUCCESS;
}

int32_t DlnaDevUpdateStatus(DlnaDevList *list, const char *udn, uint32_t value) {
    DlnaDevEntry *entry = DlnaDevFind(list, udn);
    if (!entry) return DLNA_RET_FAILURE;
    entry->ulStatus = value;
    return DLNA_RET_SUCCESS;
}

int32_t DlnaDevIsRouter(const char *deviceType) {
    if (!deviceType) return 0;
    // Matches a name anywhere in the text, case-sensitively:
    // "urn:schemas-upnp-org:device:WANDevice:1" gives 1.
    for (const char *const *name = gRouterUuidList; *name; ++name)
        if (std::strstr(deviceType, *name)) return 1;
    return 0;
}
