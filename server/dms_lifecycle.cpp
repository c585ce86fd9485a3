// The server handle's life as the role life cycle runs it: creation with
// the content database, registration with the SDK and the counters,
// running, stopping and teardown; and the state the life cycle reads.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "contentdb/counters.h"
#include "contentdb/db.h"
#include "core/config.h"
#include "core/descriptions.h"
#include "core/log.h"
#include "core/role_devices.h"
#include "core/role_hooks.h"
#include "server/dms_callbacks.h"
#include "server/dms_device.h"
#include "server/dms_eventing.h"
#include "server/dms_handle.h"
#include "server/dms_entry_tree.h"
#include "server/dms_private_files.h"
#include "server/web_media.h"

namespace {

using HeapText = std::unique_ptr<char, decltype(&std::free)>;

constexpr const char kUploadDirName[] = "LuMoraDmsDefaultUploadDir";
// Where the counters start on a database that was not read (mode 1).
constexpr uint32_t kFirstLastObjectId = 100;

// Frees a handle that never got further than DlnaDmsPreInit.
void DropNewHandle() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (pgstDlnaDmsHdl)
        free(pgstDlnaDmsHdl->pcUDN);
    free(pgstDlnaDmsHdl);
    pgstDlnaDmsHdl = nullptr;
}

// The counters of the stored content: 0, or the failing read's code.
uint32_t ReadCounters(uint32_t *lastObjectId, uint32_t *systemUpdateId) {
    uint32_t rc = DlnaDmsDBGetLatestObjIdCounter(lastObjectId);
    if (rc != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DlnaDmsDBGetLatestObjIdCounter failed");
        return rc;
    }
    rc = DlnaDmsDBGetLatestObjUpdateId(systemUpdateId);
    if (rc != DLNA_RET_SUCCESS)
        DLNA_LOGE("DlnaDmsDBGetLatestObjUpdateId failed");
    return rc;
}

// The patched description with a new UDN, into the handle's UDN.
int32_t PatchDescription(HeapText *patched) {
    HeapText description(DlnaGetDesByDeviceType(DLNA_DES_KIND_DMS), std::free);
    if (!description) {
        DLNA_LOGE("Get des from file failed");
        return DLNA_RET_FAILURE;
    }
    char *udn = nullptr;
    char *text = nullptr;
    int32_t rc = UpnpCommonChangeDeviceDescription(description.get(), &udn, &text, kDlnaDmsRoleNumber,
                                                   DLNA_DES_PATCH_DMS);
    // Both results get an owner before the return code is looked at: the text goes to patched, the
    // UDN to the handle in place of the old one. A failed call that produced only one of them
    // therefore leaks nothing, but the handle's UDN may be null afterwards.
    patched->reset(text);
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        free(pgstDlnaDmsHdl->pcUDN);
        pgstDlnaDmsHdl->pcUDN = udn;
    }
    if (rc != 0 || !udn || !text) {
        DLNA_LOGE("Failed to Update the UDN value, or friendlyname in the description document");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

}  // namespace

// Resets only the update id, device handle and UDN; the change lists, the ObjectId counter and
// bCountersLoaded keep their values. Without a handle it does nothing.
void DlnaDmsInitDeviceHdl() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (DlnaDmsHdl *h = pgstDlnaDmsHdl) {
        h->SystemUpdateID = 0;
        h->iDeviceHandle = 0;
        free(h->pcUDN);
        h->pcUDN = nullptr;
    }
}

// First step of the server's life: makes the zeroed handle, opens the database and stores the
// upload path. DlnaDmsInit then needs that handle to register the device, and
// DLNADMSInitialiseDefaultTreeStructure marks the server as running. A failure after the
// allocation drops the handle again, so that a later attempt is not refused because one already
// exists.
int32_t DlnaDmsPreInit() {
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (pgstDlnaDmsHdl) {
            DLNA_LOGE("pgstDlnaDmsHdl != DLNA_NULL_PTRDMS handle already exists");
            return DLNA_RET_FAILURE;
        }
        pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
        if (!pgstDlnaDmsHdl) {
            DLNA_LOGE("Failed to alloc memory while creating DMS handle ...");
            return DLNA_RET_OUT_OF_MEMORY;
        }
        DlnaDmsInitDeviceHdl();
    }
    const char *appDir = g_stDlnaStackConfig.pcAppPath;
    if (!appDir || !*appDir) {
        DLNA_LOGE("Mandatory DB path is Not Set DMS Init");
        DropNewHandle();
        return DLNA_RET_FAILURE;
    }
    std::string dbPath, uploadDir;
    try {
        dbPath = std::string(appDir) + "/" + DLNA_DB_FILE_NAME;
        uploadDir = std::string(appDir) + "/" + kUploadDirName;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Failed to Allocate Memory");
        DropNewHandle();
        return DLNA_RET_FAILURE;
    }
    // A new file receives the default tree through the writers, which
    // need the handle.
    struct stat existing {};
    // Asked before DlnaCreateDB, because afterwards the file exists in either case.
    // DLNA_RET_DB_RECREATED is returned both for a first start and for a replaced file, and only
    // this flag tells them apart in the log; both count as success.
    const bool hadFile = stat(dbPath.c_str(), &existing) == 0;
    uint32_t rc = DlnaCreateDB(dbPath.c_str(), DLNA_DB_BACKEND_SQLITE);
    if (rc == DLNA_RET_DB_RECREATED && !hadFile) {
        DLNA_LOGI("new content database at %s", dbPath.c_str());
    } else if (rc == DLNA_RET_DB_RECREATED) {
        DLNA_LOGW("The old db is corrupt and creat new db.");
    } else if (rc != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed to create DataBase");
        DropNewHandle();
        return static_cast<int32_t>(rc);
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // A path left by an earlier start is released before the new one takes its place. If the copy
    // fails, the database is closed as well, so the handle and the database disappear together.
    free(g_DLNADefaultDownloadContainerName);
    g_DLNADefaultDownloadContainerName = strdup(uploadDir.c_str());
    if (!g_DLNADefaultDownloadContainerName) {
        DLNA_LOGE("Failed to Allocate Memory");
        DlnaDestroyDB();
        DropNewHandle();
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

int32_t DlnaDmsInit() {
    if (!DlnaDmsHandleExists())
        return DLNA_RET_FAILURE;
    HeapText patched(nullptr, std::free);
    if (PatchDescription(&patched) != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    UpnpDevice_Handle device = -1;
    // PatchDescription succeeded, so the text is not null and strlen may read it. The new device
    // handle is stored only after the registration returned 0.
    int32_t rc = UpnpCommonInitDevice(DLNA_INIT_MODE_DMS, patched.get(), static_cast<uint32_t>(strlen(patched.get())),
                                      reinterpret_cast<void *>(&DlnaDmsDevCallbackEventHandler), nullptr, &device);
    patched.reset();
    if (rc != 0) {
        DLNA_LOGE("Failed to register UPnP device, with return value:%d", rc);
        return DLNA_RET_FAILURE;
    }

    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *h = pgstDlnaDmsHdl;
    h->iDeviceHandle = device;
    // A re-registration keeps the counters: read again, they could hand out
    // ObjectIds or update ids a second time.
    if (!h->bCountersLoaded) {
        // With a DBMode other than 0 these values stand: ulLastObjectId starts at 100, so the
        // first ObjectId given out is 101, and the first change raises SystemUpdateID from 0 to 1.
        uint32_t lastObjectId = kFirstLastObjectId;
        uint32_t systemUpdateId = 0;
        if (g_stDlnaStackConfig.DBMode == 0) {
            // Read into locals and copied only when both reads succeeded. After a failure
            // bCountersLoaded is still 0, so the next DlnaDmsInit reads the counters again.
            uint32_t read = ReadCounters(&lastObjectId, &systemUpdateId);
            if (read != DLNA_RET_SUCCESS)
                return static_cast<int32_t>(read);
        }
        h->ulLastObjectId = lastObjectId;
        h->SystemUpdateID = systemUpdateId;
        h->bCountersLoaded = 1;
    }
    if (DlnaDmsAllocChangeLists(h) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed to allocate memory for deleted id's ");
        return DLNA_RET_FAILURE;
    }
    // Done last, so that the handle already has its device, counters and change lists when the
    // role becomes visible to others.
    DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMS, device, h->pcUDN);
    return DLNA_RET_SUCCESS;
}

// Sets the running and sharing flags, installs the web media and creates an empty private-file
// list, whose result is returned. It builds no content tree: a new database receives that in
// DlnaDmsPreInit.
int32_t DLNADMSInitialiseDefaultTreeStructure() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl)
        return DLNA_RET_FAILURE;
    pgstDlnaDmsHdl->bIsRunning = 1;
    pgstDlnaDmsHdl->bSharingEnabled = 1;
    DlnaDmsInstallWebMedia();
    return DlnaDmsCreatePrivateFileList();
}

void DlnaDmsDeInit() {
    // First, so that DlnaApiSendEventNotify no longer reaches the device.
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
    // Must stay outside the locked block below, since DlnaDmsStopEventing requires that its caller
    // does not hold gMetaDataMutex.
    DlnaDmsStopEventing();
    DlnaDmsRemoveWebMedia();
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsDiscardPendingUploads(pgstDlnaDmsHdl);
        DlnaDmsFreeAllMetadataList();
        DlnaDestroyDB();
        DlnaDmsHdl *h = pgstDlnaDmsHdl;
        // The upload container keeps a copy of its own.
        free(g_DLNADefaultDownloadContainerName);
        g_DLNADefaultDownloadContainerName = nullptr;
        if (h) {
            // The transfer and shared-directory helpers find the handle through pgstDlnaDmsHdl, so
            // the pointer is cleared only after they ran; cleared earlier, they would return at
            // once and leak their lists.
            DlnaDmsFreeDefaultUploadContainer(h);
            DlnaDmsFreeAllTransferIdList();
            DlnaDmsFreeAllPrivateList();
            DlnaDmsFreeAllShareDir();
            free(h->pcUDN);
            DlnaDmsFreeChangeLists(h);
            free(h);
            pgstDlnaDmsHdl = nullptr;
        }
    }
    DlnaDmsClearCallbacks();
}

// ---- What the life cycle reads ----

bool DlnaDmsHandleExists() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    return pgstDlnaDmsHdl != nullptr;
}

bool DlnaDmsIsRunning() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    return pgstDlnaDmsHdl && pgstDlnaDmsHdl->bIsRunning == 1;
}

// Returns -1 without a handle, but 0 for a handle that DlnaDmsPreInit made and DlnaDmsInit has not
// registered yet.
UpnpDevice_Handle DlnaDmsGetDeviceHandle() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    return pgstDlnaDmsHdl ? pgstDlnaDmsHdl->iDeviceHandle : -1;
}

// Clears only the running flag. The handle, its counters and its lists stay, so a later start can
// go on with the same ids.
void DlnaDmsSetStopped() {
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (pgstDlnaDmsHdl)
        pgstDlnaDmsHdl->bIsRunning = 0;
}

// Withdraws the role before its UDN is freed. The pointer is set to null because PatchDescription
// and DlnaDmsDeInit free it again.
void DlnaDmsFreeUdn() {
    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (pgstDlnaDmsHdl) {
        free(pgstDlnaDmsHdl->pcUDN);
        pgstDlnaDmsHdl->pcUDN = nullptr;
    }
}
