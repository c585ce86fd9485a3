// The SDK device handle and UDN of each running device role, published by
// the role when it has registered and withdrawn before it unregisters, so
// that the stack core can send events on the role's behalf
// (DlnaApiSendEventNotify) without knowing the role's own records.
#pragma once

#include <upnp.h>

#include <cstdint>
#include <string>

enum DlnaEventRole : uint32_t {
    DLNA_EVENT_ROLE_DMS = 0,
    DLNA_EVENT_ROLE_DMR = 1,
    DLNA_EVENT_ROLE_RUIC = 2,
};

void DlnaPublishRoleDevice(uint32_t role, UpnpDevice_Handle device, const char *udn);
void DlnaWithdrawRoleDevice(uint32_t role);
// true with the handle and a copy of the UDN while the role is published.
bool DlnaGetRoleDevice(uint32_t role, UpnpDevice_Handle *device, std::string *udn);
