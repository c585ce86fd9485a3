// The media server's handle and its change lists.
#include "server/dms_handle.h"

#include <cstdlib>
#include <cstring>

#include "contentdb/change_sink.h"
#include "core/log.h"

// Keeps the counters, the changed-class list and the LastDel array behind pgstDlnaDmsHdl, and
// offers them to the content database as a table of plain functions. Writers step ids through that
// table and record classes and deletions, which then wait in the handle for the next event.
// DlnaDmsAllocChangeLists has to run before either list takes an entry; until then the recording
// functions return failure. The array's address is in the handle but its capacity is the global
// gLastChangeDelSize, so the two must change together.
DlnaDmsHdl *pgstDlnaDmsHdl = nullptr;
std::mutex gAPIShareMutex;
std::recursive_mutex gPrivateFileMutex;
char *g_DLNADefaultDownloadContainerName = nullptr;
uint32_t gLastChangeDelSize = 0;

uint32_t DlnaDmsUpdateSystemUpdateType(const char *pcClass) {
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    if (!pcClass || !hdl || !hdl->pstUpdateTypes)
        return DLNA_RET_FAILURE;
    // Checked before the search: once 20 classes are listed the answer is failure, even for a
    // class that is already among them.
    if (hdl->uiUpdateTypeCnt >= DLNA_MAX_OBJECT_TYPE) {
        DLNA_LOGE("over DLNA_MAX_OBJECT_TYPE");
        return DLNA_RET_FAILURE;
    }
    for (uint32_t i = 0; i < hdl->uiUpdateTypeCnt; ++i) {
        const unsigned char *listed = hdl->pstUpdateTypes[i].pucBuf;
        if (!listed)
            return DLNA_RET_FAILURE;  // damaged entry
        if (strcmp(reinterpret_cast<const char *>(listed), pcClass) == 0)
            return DLNA_RET_SUCCESS;
    }
    char *copy = strdup(pcClass);
    if (!copy) {
        DLNA_LOGE("Alloc mem failed");
        return DLNA_RET_FAILURE;
    }
    // The count rises only after strdup succeeded, so each slot below uiUpdateTypeCnt holds a text
    // that the list owns and DlnaDmsClearUpdateTypes frees.
    DlnaString &slot = hdl->pstUpdateTypes[hdl->uiUpdateTypeCnt++];
    slot.pucBuf = reinterpret_cast<unsigned char *>(copy);
    slot.ulLen = static_cast<uint32_t>(strlen(copy));
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsStepSystemUpdateId() {
    // Unsigned arithmetic: 0xFFFFFFFF + 1 is 0.
    return ++pgstDlnaDmsHdl->SystemUpdateID;
}

uint32_t DlnaDmsStepObjectId() { return ++pgstDlnaDmsHdl->ulLastObjectId; }

uint32_t DlnaDmsAppendLastDel(uint32_t ulObjID, uint32_t ulUpdateID) {
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    if (!hdl || !hdl->pstLastDel)
        return DLNA_RET_FAILURE;
    // With 256 pairs stored and a capacity of 256, the array grows to 512 before index 256 is
    // written. A capacity of 0 starts again at DLNA_DMS_LAST_DEL_INITIAL, since doubling 0 would
    // give no room.
    if (hdl->ulLastDelCount >= gLastChangeDelSize) {
        uint32_t capacity = gLastChangeDelSize ? gLastChangeDelSize * 2 : DLNA_DMS_LAST_DEL_INITIAL;
        // The result goes to its own pointer because a failed realloc leaves the old block
        // allocated; the stored pairs and the capacity then stay valid.
        void *grown = realloc(hdl->pstLastDel, static_cast<size_t>(capacity) * sizeof(DlnaDmsLastDelPair));
        if (!grown) {
            DLNA_LOGE("Failed to ReAllocate memory ");
            return DLNA_RET_FAILURE;
        }
        hdl->pstLastDel = static_cast<DlnaDmsLastDelPair *>(grown);
        gLastChangeDelSize = capacity;
    }
    hdl->pstLastDel[hdl->ulLastDelCount++] = DlnaDmsLastDelPair{ulObjID, ulUpdateID};
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDmsAllocChangeLists(DlnaDmsHdl *hdl) {
    if (!hdl)
        return DLNA_RET_FAILURE;
    // An existing array keeps its pairs, so deletions recorded before a re-registration still
    // reach the next event. The class list, by contrast, is always rebuilt empty.
    if (!hdl->pstLastDel) {
        hdl->pstLastDel =
            static_cast<DlnaDmsLastDelPair *>(calloc(DLNA_DMS_LAST_DEL_INITIAL, sizeof(DlnaDmsLastDelPair)));
        if (!hdl->pstLastDel) {
            DLNA_LOGE("Failed to allocate memory for deleted id's ");
            return DLNA_RET_FAILURE;
        }
        hdl->ulLastDelCount = 0;
        gLastChangeDelSize = DLNA_DMS_LAST_DEL_INITIAL;
    }
    // The texts go first: freeing the array before them would lose the only pointers to them.
    DlnaDmsClearUpdateTypes(hdl);
    free(hdl->pstUpdateTypes);
    hdl->pstUpdateTypes = static_cast<DlnaString *>(calloc(DLNA_MAX_OBJECT_TYPE, sizeof(DlnaString)));
    if (!hdl->pstUpdateTypes) {
        DLNA_LOGE("Failed to allocate memory for deleted id's ");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

void DlnaDmsClearUpdateTypes(DlnaDmsHdl *hdl) {
    if (!hdl)
        return;
    if (hdl->pstUpdateTypes) {
        for (uint32_t i = 0; i < hdl->uiUpdateTypeCnt && i < DLNA_MAX_OBJECT_TYPE; ++i) {
            free(hdl->pstUpdateTypes[i].pucBuf);
            hdl->pstUpdateTypes[i] = DlnaString{nullptr, 0};
        }
    }
    hdl->uiUpdateTypeCnt = 0;
}

void DlnaDmsFreeChangeLists(DlnaDmsHdl *hdl) {
    if (!hdl)
        return;
    DlnaDmsClearUpdateTypes(hdl);
    free(hdl->pstUpdateTypes);
    hdl->pstUpdateTypes = nullptr;
    free(hdl->pstLastDel);
    hdl->pstLastDel = nullptr;
    hdl->ulLastDelCount = 0;
    gLastChangeDelSize = 0;
}

void DlnaDmsFreeAllTransferIdList() {
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    if (!hdl)
        return;
    for (DlnaDmsTransferNode *node = hdl->pstTransferList; node;) {
        // Read before the free, because the node's memory may not be touched afterwards.
        DlnaDmsTransferNode *next = node->pstNext;
        free(node);
        node = next;
    }
    hdl->pstTransferList = nullptr;
    hdl->ulTransferCount = 0;
}

void DlnaDmsFreeAllShareDir() {
    DlnaDmsHdl *hdl = pgstDlnaDmsHdl;
    if (!hdl)
        return;
    for (char *&dir : hdl->apcSharedDirs) {
        free(dir);
        dir = nullptr;
    }
    hdl->ulSharedDirCount = 0;
}

// ---- The database's change sink over this handle ----

namespace {

bool SinkPresent() { return pgstDlnaDmsHdl != nullptr; }
bool SinkRunning() { return pgstDlnaDmsHdl && pgstDlnaDmsHdl->bIsRunning; }
uint32_t SinkSystemUpdateId() { return pgstDlnaDmsHdl ? pgstDlnaDmsHdl->SystemUpdateID : 0; }
// Takes back the newest LastDel pair by lowering the count; the next append overwrites its slot.
// With no pairs the count stays 0 instead of wrapping.
void SinkDropLastDel() {
    if (pgstDlnaDmsHdl && pgstDlnaDmsHdl->ulLastDelCount)
        --pgstDlnaDmsHdl->ulLastDelCount;
}

// The entries are matched to the members of DlnaDBChangeSink by position. Both step functions use
// the handle without a null check, so a caller must know that SinkPresent holds before it calls
// them.
constexpr DlnaDBChangeSink kHandleSink{
    SinkPresent,
    SinkRunning,
    DlnaDmsStepObjectId,
    DlnaDmsStepSystemUpdateId,
    SinkSystemUpdateId,
    DlnaDmsUpdateSystemUpdateType,
    DlnaDmsAppendLastDel,
    SinkDropLastDel,
};

// Installed when the library loads: the sink itself answers whether a
// handle exists, so a handle made by DlnaDmsPreInit (or a test) is seen.
// This file defines pgstDlnaDmsHdl, so whatever makes a handle links it.
[[maybe_unused]] const bool kSinkInstalled = (DlnaDBSetChangeSink(&kHandleSink), true);

}  // namespace
