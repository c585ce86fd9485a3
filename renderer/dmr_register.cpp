// The renderer start: description, UDN, registration with the SDK.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/descriptions.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "core/role_hooks.h"
#include "renderer/dmr_handle.h"

namespace {

struct FreeDeleter {
    void operator()(char *text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, FreeDeleter>;

}  // namespace

// Registers first and records afterwards: a failure at any step returns before gstDlnaDmrHdl is
// changed here, and the owners free the texts on every path.
int32_t DlnaDmrInit() {
    HeapText description(DlnaGetDesByDeviceType(DLNA_DES_KIND_DMR));
    if (!description) {
        DLNA_LOGE("Get des from file failed");
        return DLNA_RET_FAILURE;
    }
    char *udnText = nullptr;
    char *patchedText = nullptr;
    int32_t rc = UpnpCommonChangeDeviceDescription(description.get(), &udnText, &patchedText, kDlnaDmrRoleNumber,
                                                   DLNA_DES_PATCH_DMR);
    // Both texts get their owners before rc is looked at, so one that was set despite a failure is
    // freed too.
    HeapText udn(udnText);
    HeapText patched(patchedText);
    if (rc != 0 || !udn || !patched) {
        DLNA_LOGE("Change device description failed, return value = %d", rc);
        // A zero rc with a text missing must not reach the caller as success.
        return rc != 0 ? rc : DLNA_RET_FAILURE;
    }

    UpnpDevice_Handle device = -1;
    rc = UpnpCommonInitDevice(DLNA_INIT_MODE_DMR, patched.get(), static_cast<uint32_t>(std::strlen(patched.get())),
                              reinterpret_cast<void *>(&DlnaDmrHandleCallback), &gstDlnaDmrHdl.hDevice, &device);
    if (rc != 0) {
        DLNA_LOGE("Call UpnpRegisterRootDevice fail. Return value = %d", rc);
        return rc;
    }
    {
        // Handle, UDN and start state change under one lock, so that no holder of the mutex sees a
        // new handle with the old UDN.
        std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
        gstDlnaDmrHdl.hDevice = device;
        gstDlnaDmrHdl.pcUdn = udn.get();
        DlnaDmrSetStartState();
    }
    // The lock is already released here; udn still owns its text until the return.
    DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMR, device, udn.get());
    return DLNA_RET_SUCCESS;
}
