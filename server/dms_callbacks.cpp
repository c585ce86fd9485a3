// The server's callback table and its registration.
#include "server/dms_callbacks.h"

#include <mutex>
#include <vector>

#include "core/lifecycle.h"
#include "core/log.h"
#include "core/role_hooks.h"

DlnaDmsIndHdl g_stDlnaDmsIndHdl;

void DlnaDmsClearCallbacks() {
#define DLNA_DMS_SLOT_CLEAR(slot, type, fnType, name) g_stDlnaDmsIndHdl.name.store(nullptr);
    DLNA_DMS_SLOTS(DLNA_DMS_SLOT_CLEAR)
#undef DLNA_DMS_SLOT_CLEAR
}

void *DlnaDmsCallbackInSlot(uint32_t slotIndex) {
    switch (slotIndex) {
#define DLNA_DMS_SLOT_READ(slot, type, fnType, name) \
    case slot: return reinterpret_cast<void *>(g_stDlnaDmsIndHdl.name.load());
        DLNA_DMS_SLOTS(DLNA_DMS_SLOT_READ)
#undef DLNA_DMS_SLOT_READ
    default: return nullptr;
    }
}

std::vector<void *> DlnaDmsSaveCallbacks() {
    std::vector<void *> slots;
#define DLNA_DMS_SLOT_SAVE(slot, type, fnType, name) slots.push_back(reinterpret_cast<void *>(g_stDlnaDmsIndHdl.name.load()));
    DLNA_DMS_SLOTS(DLNA_DMS_SLOT_SAVE)
#undef DLNA_DMS_SLOT_SAVE
    return slots;
}

void DlnaDmsRestoreCallbacks(const std::vector<void *> &slots) {
    size_t i = 0;
#define DLNA_DMS_SLOT_RESTORE(slot, type, fnType, name) \
    if (i < slots.size()) g_stDlnaDmsIndHdl.name.store(reinterpret_cast<fnType>(slots[i++]));
    DLNA_DMS_SLOTS(DLNA_DMS_SLOT_RESTORE)
#undef DLNA_DMS_SLOT_RESTORE
}

extern "C" int32_t DlnaApiRegisterDmsCallback(uint32_t ulRegType, void *pvCallback) {
    if (!pvCallback) {
        DLNA_LOGE("NULL Callback function pointer is passed as parameter");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    switch (ulRegType) {
#define DLNA_DMS_SLOT_STORE(slot, type, fnType, name)                        \
    case type:                                                               \
        g_stDlnaDmsIndHdl.name.store(reinterpret_cast<fnType>(pvCallback));  \
        return DLNA_RET_SUCCESS;
        DLNA_DMS_SLOTS(DLNA_DMS_SLOT_STORE)
#undef DLNA_DMS_SLOT_STORE
    default:
        DLNA_LOGE("Cannot Register for Invalid Callback type");
        return DLNA_RET_FAILURE;
    }
}
