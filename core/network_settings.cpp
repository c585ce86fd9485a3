// Where the SDK runs: set by the application (or the host program) before
// the first role starts.
#include <cstring>

#include "core/log.h"
#include "dlna_api.h"

extern "C" int32_t DlnaApiSetNetworkInterface(const char *ifaceOrAddress, uint16_t port) {
    sdk::SetNetworkInterface(ifaceOrAddress);
    sdk::SetNetworkPort(port);
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiGetNetworkAddress(char *address, uint32_t length, uint16_t *port) {
    if (!address || length == 0) return DLNA_RET_INVALID_PARAM;
    const char *current = sdk::UpnpIsInitialised() ? UpnpGetServerIpAddress() : nullptr;
    if (!current || !*current) return DLNA_RET_NOT_STARTED;
    if (std::strlen(current) >= length) return DLNA_RET_INVALID_PARAM;
    std::strcpy(address, current);
    if (port) *port = sdk::WebServerPort();
    return DLNA_RET_SUCCESS;
}
