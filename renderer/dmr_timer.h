// The renderer's LastChange jobs on the SDK's timer (180 ms, re-armed by
// each run).
//
// A run that has started may be waiting for gDmrDataMutex while the role
// stops, restarts or sends at once and schedules a fresh job; removing it by
// id is too late then. So every schedule hands its job a new token and
// records it next to the id, and a run whose token is no longer the
// recorded one is stale: it ends without sending or re-arming.
//
// The timer's removal waits for a run that has started, and such a run may
// be waiting for gDmrDataMutex: a job is therefore forgotten under the lock
// and removed after the lock is released.
#pragma once

#include <cstdint>

#include "platform/upnpext/upnpext.h"

constexpr int64_t kDlnaDmrEventPeriodMs = 180;

// Schedules job 180 ms from now with a new token; *id and *token get the
// job's. false (id -1, token 0) when the timer refuses. Caller holds
// gDmrDataMutex.
bool DlnaDmrTimerSchedule(sdk::start_routine job, int32_t *id, uint64_t *token);
// Forgets the recorded job (a run of it is stale from now on) and returns
// its id for DlnaDmrTimerRemove, -1 when none. Caller holds gDmrDataMutex.
int32_t DlnaDmrTimerForget(int32_t *id, uint64_t *token);
// Takes a forgotten job off the timer. The caller must NOT hold
// gDmrDataMutex.
void DlnaDmrTimerRemove(int32_t id);
// Whether a run with this job argument is the one recorded. Caller holds
// gDmrDataMutex.
bool DlnaDmrTimerRunIsCurrent(const void *jobArg, uint64_t token);
