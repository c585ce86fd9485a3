// What core calls of each role. Every role implements its part in its own
// folder (server/, renderer/, controller/); the life cycle
// (core/lifecycle.cpp) calls them in its fixed orders under gAPIInitMutex,
// the peer lists (core/peer_devices.cpp) report removals to the controller.
#pragma once

#include <upnp.h>

#include <cstdint>
#include <vector>

#include "dlna_types.h"

// ---- Media server ----
// Creates the server handle and opens the content database.
int32_t DlnaDmsPreInit();
// Builds the description with its UDN and registers the root device.
int32_t DlnaDmsInit();
// Marks the server running with sharing enabled.
int32_t DLNADMSInitialiseDefaultTreeStructure();
// Installs the built-in MIME table (every row but "ifo"):
// DlnaApiSetDmsMimeTypeList's result.
int32_t DlnaDmsSetDefaultMimeTypeList();
// Tears the server down: eventing jobs removed, handle and database freed,
// callback table cleared.
void DlnaDmsDeInit();
// Schedules the two eventing jobs (ContentDirectory and ScheduledRecording,
// every 500 ms); they run until DlnaDmsDeInit removes them.
void DlnaDmsStartEventing();
// Upload hooks installed into the web server while the server runs.
int DlnaDmsProcStartUploadMsg(const char *requestUrl, char **filePath, int32_t *objectId, uint32_t *itemUpdatedId);
int DlnaDmsProcFinishUploadMsg(int32_t objectId, uint32_t itemUpdatedId, int32_t success);
// Server handle state, read under the server's metadata lock.
bool DlnaDmsHandleExists();
bool DlnaDmsIsRunning();
UpnpDevice_Handle DlnaDmsGetDeviceHandle();
// The server stop: running flag to 0 under the metadata lock.
void DlnaDmsSetStopped();
// The application's callback table, slot by slot, to put back after a stop
// that the stack made on its own (an address change).
std::vector<void *> DlnaDmsSaveCallbacks();
void DlnaDmsRestoreCallbacks(const std::vector<void *> &slots);
// Re-registration: frees the handle's UDN (DlnaDmsInit makes a new one).
void DlnaDmsFreeUdn();


// ---- Media renderer ----
int32_t DlnaDmrInit();
// Frees the renderer's texts and removes its eventing jobs.
void DlnaDmrHandleDataFree();
bool DlnaDmrIsRunning();
UpnpDevice_Handle DlnaDmrGetDeviceHandle();
// The renderer stop: running flag to 0 (first step of the stop).
void DlnaDmrSetStopped();
// The renderer stop's last step: the whole record zeroed, callbacks included.
void DlnaDmrClearHandle();
std::vector<void *> DlnaDmrSaveCallbacks();
void DlnaDmrRestoreCallbacks(const std::vector<void *> &slots);

// ---- Media controller ----
int32_t DlnaDmcInit();
int32_t DlnaDmcDeInit();
bool DlnaDmcIsRunning();
UpnpClient_Handle DlnaDmcGetClientHandle();
std::vector<void *> DlnaDmcSaveCallbacks();
void DlnaDmcRestoreCallbacks(const std::vector<void *> &slots);
void DlnaDmcCacheDestroyThreadPool();
// A peer removed from any list but a Remote UI client, under the content
// lock: slot 1 of the controller's callback table, and, when the cache is
// on, the content cache's purge of a server that went away.
void DlnaDmcDeviceDownInd(uint32_t deviceId);
void DlnaDmcCacheDeviceDownProcess(uint32_t deviceId);
