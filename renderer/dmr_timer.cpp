/*
 * Puts one-shot jobs on the SDK's timer thread and tells a current run from a stale one. The token
 * given out by scheduling travels as the job's argument and comes back in the run, where it is
 * compared with the recorded one; forgetting sets the record to 0, which matches no run.
 */
#include "renderer/dmr_timer.h"

#include "core/log.h"

namespace {

// Tokens are never reused, so a stale run can never match a later job.
// Advanced under gDmrDataMutex.
uint64_t gNextToken = 1;

void *TokenArg(uint64_t token) { return reinterpret_cast<void *>(static_cast<uintptr_t>(token)); }

}  // namespace

bool DlnaDmrTimerSchedule(sdk::start_routine job, int32_t *id, uint64_t *token) {
    *id = -1;
    *token = 0;
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (!timer || sdk::TimerThreadIsShuttingDown(timer)) {
        DLNA_LOGE("Timer thread is not running");
        return false;
    }
    // A refused schedule uses up its token as well; that only leaves a gap in the sequence.
    uint64_t next = gNextToken++;
    sdk::ThreadPoolJob record;
    sdk::TPJobInit(&record, job, TokenArg(next));
    // The job's argument is a number in a pointer's clothes, so there is nothing to free.
    sdk::TPJobSetFreeFunction(&record, nullptr);
    int jobId = -1;
    int rc = sdk::TimerThreadSchedule(timer, kDlnaDmrEventPeriodMs, sdk::REL_MSEC, &record, sdk::SHORT_TERM, &jobId);
    if (rc != 0) {
        DLNA_LOGE("TimerThreadSchedule failed, return value = %d", rc);
        return false;
    }
    *id = jobId;
    *token = next;
    return true;
}

int32_t DlnaDmrTimerForget(int32_t *id, uint64_t *token) {
    int32_t forgotten = *id;
    *id = -1;
    *token = 0;
    return forgotten;
}

void DlnaDmrTimerRemove(int32_t id) {
    sdk::TimerThread *timer = sdk::gTimerThread;
    // -1 is what DlnaDmrTimerForget returns when no job was recorded, so its result can be passed
    // on unchecked.
    if (id != -1 && timer && !sdk::TimerThreadIsShuttingDown(timer))
        sdk::TimerThreadRemove(timer, id, nullptr);
}

bool DlnaDmrTimerRunIsCurrent(const void *jobArg, uint64_t token) {
    return token != 0 && reinterpret_cast<uintptr_t>(jobArg) == token;
}
