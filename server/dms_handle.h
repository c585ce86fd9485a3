// The media server's handle: the one process-wide record behind
// pgstDlnaDmsHdl, its change lists, and the server's globals. The content
// database's writers report into the counters and change lists through the
// change sink (contentdb/change_sink.h) that this file installs.
//
// Every field is read and written under gMetaDataMutex (recursive). The
// content database takes it around each writer and holds it across the
// common savepoint, so one writer runs at a time.
#pragma once

#include <upnp.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "contentdb/add_context.h"
#include "contentdb/db_lock.h"
#include "dlna_types.h"

struct DlnaDmsEntry;  // in-memory entry tree (uploads, private files)

// One Import/Export transfer; the list is kept in creation order. Nodes
// are heap records (calloc) owned by the list.
enum DlnaDmsTransferStatus : uint32_t {
    DLNA_DMS_TRANSFER_IN_PROGRESS = 0,
    DLNA_DMS_TRANSFER_STOPPED = 1,
    DLNA_DMS_TRANSFER_ERROR = 2,
    DLNA_DMS_TRANSFER_COMPLETED = 3,
};
struct DlnaDmsTransferNode {
    uint32_t ulTransferID;
    int32_t iObjectId;
    uint32_t ulItemUpdatedId;
    uint32_t ulStatus;  // DlnaDmsTransferStatus
    uint32_t ulTransferred;
    uint32_t ulTotal;
    DlnaDmsTransferNode *pstNext;
    DlnaDmsTransferNode *pstPrev;
};

// At most this many distinct classes wait for the next ContentDirectory event.
constexpr uint32_t DLNA_MAX_OBJECT_TYPE = 20;
constexpr uint32_t DLNA_DMS_MAX_SHARED_DIRS = 100;
// LastDel capacity that DlnaDmsAllocChangeLists starts with.
constexpr uint32_t DLNA_DMS_LAST_DEL_INITIAL = 256;

// One deleted object as the LastDel variable reports it.
struct DlnaDmsLastDelPair {
    uint32_t ulObjID;
    uint32_t ulUpdateID;
};

struct DlnaDmsHdl {
    uint32_t SystemUpdateID;
    UpnpDevice_Handle iDeviceHandle;
    char *pcUDN;                              // heap
    uint32_t bIsRunning;
    DlnaDmsEntry *pstDefaultUploadContainer;  // brother chain: pending uploads
    uint32_t bSharingEnabled;
    uint32_t ulLastTransferID;
    uint32_t ulTransferCount;
    DlnaDmsTransferNode *pstTransferList;
    uint32_t ulLastObjectId;                  // the last ObjectId given out
    DlnaDmsLastDelPair *pstLastDel;           // gLastChangeDelSize pairs
    uint32_t ulLastDelCount;
    DlnaString *pstUpdateTypes;               // DLNA_MAX_OBJECT_TYPE texts (pucBuf only)
    uint32_t uiUpdateTypeCnt;
    uint32_t bCdsChanged;                     // ContentDirectory changed since the last event
    char *apcSharedDirs[DLNA_DMS_MAX_SHARED_DIRS];
    uint32_t ulSharedDirCount;
    DlnaDmsEntry *pstRootEntry;
    uint32_t StateUpdateID;
    uint32_t bSrsChanged;                     // ScheduledRecording changed since the last event
    // 1 once the counters came from the database: a re-registration (new
    // name or product type) keeps the counters it has.
    uint32_t bCountersLoaded;
};

extern DlnaDmsHdl *pgstDlnaDmsHdl;
// gMetaDataMutex is the content database's lock (contentdb/db_lock.h).
// Lock order of the server: gAPIShareMutex (plain; serialises the sharing
// and media APIs), then gMetaDataMutex, then gPrivateFileMutex (the
// private-file list). gMimeStrMutex only after gMetaDataMutex is released.
extern std::mutex gAPIShareMutex;
extern std::recursive_mutex gPrivateFileMutex;
// The default upload directory (application directory +
// "/LuMoraDmsDefaultUploadDir"), heap text, freed by the server's teardown
// (the default upload container keeps a copy). Guarded by gMetaDataMutex.
extern char *g_DLNADefaultDownloadContainerName;
// Capacity of pgstDlnaDmsHdl->pstLastDel in pairs.
extern uint32_t gLastChangeDelSize;

// gbSharedDirInvk and g_acConnectedPort, which the server sets for the
// writers, are in contentdb/add_context.h.

// All helpers below expect the caller to hold gMetaDataMutex and a handle.

// Records a changed UPnP class for the next event: 0, or 1 for a NULL
// class, a full list or no memory. A class already listed is not added.
uint32_t DlnaDmsUpdateSystemUpdateType(const char *pcClass);

// Raises SystemUpdateID by one (the largest u32 value is followed by 0)
// and returns the new value.
uint32_t DlnaDmsStepSystemUpdateId();
// Raises the ObjectId counter by one and returns the new ObjectId.
uint32_t DlnaDmsStepObjectId();

// Appends a LastDel pair, doubling the array (and gLastChangeDelSize) when
// it is full: 0, or 1 when it cannot grow (nothing changed).
uint32_t DlnaDmsAppendLastDel(uint32_t ulObjID, uint32_t ulUpdateID);

// LastDel array of DLNA_DMS_LAST_DEL_INITIAL pairs (when there is none) and
// an empty changed-class list: 0, or 1 when out of memory.
uint32_t DlnaDmsAllocChangeLists(DlnaDmsHdl *hdl);
// Empties the changed-class list (texts freed, count 0).
void DlnaDmsClearUpdateTypes(DlnaDmsHdl *hdl);
// Frees both lists and clears their fields.
void DlnaDmsFreeChangeLists(DlnaDmsHdl *hdl);

// Frees every transfer node of the handle; head NULL, count 0.
void DlnaDmsFreeAllTransferIdList();
// Frees every shared-directory path of the handle; count 0.
void DlnaDmsFreeAllShareDir();
