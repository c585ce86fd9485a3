// The built-in class table: UPnP classes and the media-type bits of each,
// under which the controller's content cache files what servers offer.
#pragma once

#include <cstdint>

// UPnP class -> media-type bits; ends with {0x0FFFFFFF, nullptr}.
struct DlnaClassType {
    uint32_t ulMediaType;
    const char *pcUpnpClass;
};
extern const DlnaClassType g_DlnaClassType[];
