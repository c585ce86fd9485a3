#include "core/role_devices.h"

#include <mutex>
#include <new>

#include "core/log.h"

namespace {

struct RoleDevice {
    bool published = false;
    UpnpDevice_Handle device = -1;
    std::string udn;
};

// Indexed by DlnaEventRole. A lock of its own: readers copy what they need
// and call the SDK after releasing it.
std::mutex gRoleDeviceMutex;
RoleDevice gRoleDevices[3];

RoleDevice *Slot(uint32_t role) {
    return role < sizeof gRoleDevices / sizeof gRoleDevices[0] ? &gRoleDevices[role] : nullptr;
}

}  // namespace

void DlnaPublishRoleDevice(uint32_t role, UpnpDevice_Handle device, const char *udn) {
    std::lock_guard<std::mutex> lock(gRoleDeviceMutex);
    RoleDevice *slot = Slot(role);
    if (!slot) {
        DLNA_LOGE("Invalid role %u", role);
        return;
    }
    try {
        slot->udn = udn ? udn : "";
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("DLNA_STRDUP fail. ");
        *slot = RoleDevice{};
        return;
    }
    slot->device = device;
    slot->published = true;
}

void DlnaWithdrawRoleDevice(uint32_t role) {
    std::lock_guard<std::mutex> lock(gRoleDeviceMutex);
    if (RoleDevice *slot = Slot(role))
        *slot = RoleDevice{};
}

bool DlnaGetRoleDevice(uint32_t role, UpnpDevice_Handle *device, std::string *udn) {
    std::lock_guard<std::mutex> lock(gRoleDeviceMutex);
    const RoleDevice *slot = Slot(role);
    if (!slot || !slot->published)
        return false;
    if (device)
        *device = slot->device;
    if (udn)
        *udn = slot->udn;
    return true;
}
