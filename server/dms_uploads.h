// Upload entries: items that CreateObject made below the default upload
// container and that an HTTP upload or an import fills. Pending entries
// hang on the container's next-brother chain until they complete (stored
// in the content database with their real size) or are destroyed.
//
// Unless said otherwise the caller holds gMetaDataMutex; functions that
// write the content database or touch the file system release it around
// that work.
#pragma once

#include <cstdint>
#include <string>

#include "server/dms_entry.h"
#include "server/dms_handle.h"

// The auto-destroy delay of an entry nobody uploads to, and the time a
// finished transfer record stays readable.
constexpr int64_t kDlnaDmsAutoDestroyMs = 30000;
constexpr int64_t kDlnaDmsTransferKeepMs = 30000;

// The container entry, created with its directory and folder object on
// first use; nullptr when the server is down or that fails. Takes
// gMetaDataMutex itself (not held across the database write).
DlnaDmsEntry *DlnaDmsGetDefaultUploadContainer();
// A name that may become a file of the upload directory: no "/", not "."
// or "..", not empty, no control characters.
bool DlnaDmsIsSafeUploadName(const std::string &name);
// A new pending entry for fileName below the container, with its empty
// file and its database object marked upload-in-progress; nullptr when the
// name is unsafe, already present, or storing fails. Not linked yet.
// Caller does NOT hold gMetaDataMutex.
DlnaDmsEntry *DlnaDmsCreatUploadEntry(DlnaDmsEntry *container, const char *fileName, const char *fullPath);
// Completes a finished upload: size stored, in-progress mark cleared,
// entry unlinked from the chain and freed. 0, or 1 when the file cannot
// be stat'ed (the entry then stays).
uint32_t DlnaDmsUpdateEntryAfterUpload(DlnaDmsEntry *entry);
// Unlinks and frees an upload entry and deletes its object and its file.
void DlnaDmsDeleteNewEntryUpDownload(DlnaDmsEntry *entry);

// Unlinks the file and deletes the object (the writers' shared-directory
// marker set around it). Caller does not need the lock.
void DlnaDmsDeleteUploadFileAndObject(int32_t objectId, const std::string &path);
// Writes all len bytes (retrying short writes): false on an error.
bool DlnaDmsWriteAll(int fd, const char *data, size_t len);
// A decimal above 0 that fits an ObjectId, nothing after it.
bool DlnaDmsParsePositiveId(const char *text, int32_t *id);

// ---- The chain ----
DlnaDmsEntry *DlnaDmsGetEntryFromLinkedList(int32_t objectId);
DlnaDmsEntry *DlnaDmsGetInprogressEntry(int32_t objectId);
// 0 after unlinking (not freeing), 1 when not found.
uint32_t DlnaDmsUnlinkEntryFromLinkedList(DlnaDmsEntry *entry);
// 0 after unlinking and freeing the entry of that id, 1 when not found.
uint32_t DlnaDmsDeleteEntryFromLinkedList(int32_t objectId);
// 0 after linking right after the head, 1 without a head.
uint32_t DlnaDmsAddEntryFromLinkedList(DlnaDmsEntry *entry);

// ---- Auto-destroy ----
void DlnaDmsStartAutoDestroyThread(DlnaDmsEntry *entry);
// Disarms the entry's timer; a run already started finds it disarmed.
void DlnaDmsStopAutoDestroyThread(DlnaDmsEntry *entry);
// Destroys the pending entry of {objectId, ItemUpdatedId}: entry, file,
// object and transfer records. Takes the lock itself. Always 0.
int32_t DlnaDmsCdsAutoDestroy(int32_t objectId, uint32_t itemUpdatedId);
// The same, keeping the transfer records when removeTransfers is false (a
// failed import keeps its record readable). Caller does not hold the lock.
void DlnaDmsDestroyPendingEntry(int32_t objectId, uint32_t itemUpdatedId, bool removeTransfers);
// Object id and ItemUpdatedId of an importUri
// ("/upnp/service/<token>/<ItemUpdatedId>/item?id=<object id>").
bool DlnaDmsParseImportUrl(const char *url, int32_t *objectId, uint32_t *itemUpdatedId);
// Sets the ContentDirectory-changed flag (caller holds the lock).
void DlnaDmsSetCdsChanged();
// The same, taking the lock.
void DlnaDmsSendSystemUpdateIdEvent();

// ---- Transfers (dms_cds_transfer.cpp) ----
// Matches the records of an object whatever their ItemUpdatedId.
constexpr uint32_t kDlnaDmsAnyUpdateId = UINT32_MAX;
// Removes the transfer records of the entry {objectId, ItemUpdatedId}.
// Takes the lock itself.
void DlnaDmsRemoveTransferIdNodesForEntry(int32_t objectId, uint32_t itemUpdatedId);
// Schedules that removal kDlnaDmsTransferKeepMs from now.
void DlnaDmsScheduleTransferRemovalForEntry(int32_t objectId, uint32_t itemUpdatedId);
