// Role life cycle: which SDK clients run, and the locks and flags around
// starting and stopping them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "dlna_api.h"

// The start/stop lock (plain): held across DlnaApiStackInit,
// DlnaApiStackDestroy, the configuration setters and the Remote UI's
// start/stop; role starts and stops run inside it and never take it again.
extern std::mutex gAPIInitMutex;

// Running-roles word: bits of DlnaInitMode for the SDK clients registered
// now. Set and cleared only by the four registration operations.
extern std::atomic<uint32_t> g_ulCurrentRunningModules;

// Stop flags polled by long server and controller jobs (1 at load).
extern std::atomic<uint32_t> gbToStopDms;
extern std::atomic<uint32_t> gbToStopDmc;

// Drawn at every DlnaApiStackInit; first number in the server's resource URLs.
extern std::atomic<uint32_t> ulDlnaResetToken;

inline bool DlnaRoleRunning(uint32_t bit) {
    return (g_ulCurrentRunningModules.load() & bit) != 0;
}

// Another module on the same SDK (the Remote UI) takes part in an address
// change: stop(word) stops its roles of the running-roles word before the
// SDK goes, keeping what their start needs; start(word) starts them again on
// the new address (0 or the failing start's code).
struct DlnaRestartHooks {
    void (*stop)(uint32_t word);
    int32_t (*start)(uint32_t word);
};
void DlnaSetRestartHooks(const DlnaRestartHooks *hooks);

// Brings the SDK up for the first SDK client of either module: SDK init,
// content length, web server with its virtual directories. 0 or the
// failing step's code (the caller finishes the SDK again).
int32_t DlnaBringSdkUp();
