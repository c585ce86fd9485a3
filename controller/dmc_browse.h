// The automatic browse: every tracked media server's container tree walked
// breadth first from "0" with asynchronous Browse requests of 100 entries,
// in bursts of six requests with 3 s pauses, every page handed to the
// application (slot 2). The controller and the player-side control point
// share the walk; a DlnaBrowseOwner says whose peers, client and SDK
// callback a walk uses and how a failing server is dropped.
//
// Everything here runs with gGetContentMutex held (the asynchronous send
// does not wait for the network); pages reach the application through the
// deferral of controller/dmc_deferred.h.
#pragma once

#include <upnp.h>

#include <cstdint>

#include "core/peer_devices.h"

struct DlnaBrowseOwner {
    const char *name;                   // for the log
    bool (*running)();                  // under the content lock
    DlnaPeerDevList *(*peers)();
    UpnpClient_Handle (*client)();
    Upnp_FunPtr callback;               // gets the answers, cookie = device id
    void *(*cycleTimeout)(void *);      // timer job of a pause, arg = device id
    // Removes the device (its UUID, without "uuid:") from the peers.
    void (*remove)(const char *uuid);
    // The controller skips a container that answers a SOAP error and
    // retries a walk whose last container answered 801; the player-side
    // control point ends the walk on 801 and drops the server on any other
    // error.
    bool retry801;
};

extern const DlnaBrowseOwner kDlnaDmcBrowseOwner;

// Entries asked for per page, requests per burst, pause between bursts.
constexpr uint32_t kDlnaBrowsePageSize = 100;
constexpr uint32_t kDlnaBrowseBurst = 5;
constexpr int64_t kDlnaBrowsePauseMs = 3000;
// Bounds for a container whose pages never complete it: pages in all, and
// pages in a row equal to the one before (a server ignoring StartingIndex).
constexpr uint32_t kDlnaBrowseMaxPages = 2000;
constexpr uint32_t kDlnaBrowseMaxSamePages = 2;

// One Browse request for the container at its next StartingIndex. 0; 1
// when the device has no ContentDirectory; else the SDK's error.
int32_t DlnaBrowseSend(const DlnaBrowseOwner &owner, DlnaPeerDev *dev, const DlnaContainerNode &node);
// A new walk from the root (queue and visited set are emptied). 0 or the
// send's error.
int32_t DlnaBrowseStart(const DlnaBrowseOwner &owner, DlnaPeerDev *dev);
// A walk restarted because the server's content changed: the pending
// pause cancelled, the queue emptied, the next page flagged first.
int32_t DlnaBrowseRestart(const DlnaBrowseOwner &owner, DlnaPeerDev *dev);
// The request for the queue's head; a failed send drops the device.
void DlnaBrowseNext(const DlnaBrowseOwner &owner, DlnaPeerDev *dev);
// An answer to one of the walk's requests (dev is listed).
int32_t DlnaBrowseOnAnswer(const DlnaBrowseOwner &owner, const UpnpActionComplete *answer, DlnaPeerDev *dev);
// The walk of a pause: the next container, when the device is still there.
void DlnaBrowseOnPause(const DlnaBrowseOwner &owner, uint32_t deviceId);
// Drops the device and searches for its UDN again (the search is sent
// after the content lock is released).
void DlnaBrowseDropAndSearch(const DlnaBrowseOwner &owner, DlnaPeerDev *dev);

// The request and the answer documents of an asynchronous action, freed
// when the completion callback returns. The SDK before 1.14.16 frees
// neither after the callback, so every page of the automatic browse stayed
// allocated for the life of the process. Made first thing in the callback,
// so that every path through it, the one of a stopped role included, frees
// them; for any other event it does nothing.
class DlnaActionCompleteDocs {
public:
    DlnaActionCompleteDocs(Upnp_EventType type, const void *event);
    ~DlnaActionCompleteDocs();
    DlnaActionCompleteDocs(const DlnaActionCompleteDocs &) = delete;
    DlnaActionCompleteDocs &operator=(const DlnaActionCompleteDocs &) = delete;

private:
    UpnpActionComplete *answer_ = nullptr;
};

// Paging of the queue's head after a page of n entries with TotalMatches t
// (the head's received count already counts the page): advances its
// StartingIndex or, when the container is complete or its paging cannot
// end, removes it. pageHash identifies the page's text. true when the head
// was removed.
bool DlnaBrowseAdvance(DlnaPeerDev *dev, uint32_t n, uint32_t t, size_t pageHash);

// ---- The controller's walk ----
int32_t DlnaDmcStartBrowseProc(DlnaPeerDev *server);
int32_t DlnaDmcRestartBrowse(DlnaPeerDev *server);
int32_t DlnaDmcCdsReBrowse(DlnaPeerDev *server);
void *DlnaDmcBrowseCycleTimeout(void *deviceId);
void *DlnaDmcBrowseWhileReturn801ErrorCode(void *deviceId);
