// The light list of device UDNs a control point has seen, with two state
// words each, so that repeated SSDP announcements of a device whose
// description is being fetched, was refused or is tracked already are
// answered without another download; and the filter that keeps network
// infrastructure devices out. Built on the SDK's linked list.
//
// The list takes no lock of its own: its users hold their control point's
// content lock around every operation.
#pragma once

#include <cstdint>

#include "platform/upnpext/upnpext.h"

// A UDN as the list keeps it: without its "uuid:" prefix, at most 255
// characters (longer ones are kept and looked up by their first 255).
constexpr size_t kDlnaDevUdnMax = 255;

struct DlnaDevEntry {
    char szUDN[kDlnaDevUdnMax + 1];
    uint32_t ulValid;   // 0: the device was refused
    uint32_t ulStatus;  // the control point's: 1 description being fetched, 2 tracked
};

using DlnaDevList = sdk::LinkedList;

// The controller's and the player-side control point's list.
extern DlnaDevList gDlnaDevList;

int32_t DlnaDevCmpFun(void *a, void *b);  // 1 when the UDN texts are equal
void DlnaDevFreeFun(void *entry);         // frees the entry (NULL ignored)

// 0; the SDK list's error.
int32_t DlnaDevListInit(DlnaDevList *list, sdk::cmp_routine cmp, sdk::free_routine freeFn);
// Destroys the list, freeing every entry: 0; the SDK list's error.
int32_t DlnaDevListDestyoy(DlnaDevList *list);

// First entry of that UDN, or nullptr.
DlnaDevEntry *DlnaDevFind(DlnaDevList *list, const char *udn);
// Appends an entry (a UDN already listed gets a second one). 0; 1 when the
// list refuses it; 1001 out of memory.
int32_t DlnaDevAdd(DlnaDevList *list, const char *udn, uint32_t valid, uint32_t status);
// Removes and frees the first entry of that UDN, when there is one.
void DlnaDevDel(DlnaDevList *list, const char *udn);
// 0 after setting the word of the first entry of that UDN; 1 when absent.
int32_t DlnaDevUpdateValid(DlnaDevList *list, const char *udn, uint32_t value);
int32_t DlnaDevUpdateStatus(DlnaDevList *list, const char *udn, uint32_t value);

// 1 when the device type text names an infrastructure device (WANDevice,
// WANConnectionDevice, InternetGatewayDevice, LANDevice, WFADevice), else 0.
int32_t DlnaDevIsRouter(const char *deviceType);
