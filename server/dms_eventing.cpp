// The server's two eventing jobs on the SDK's timer: ContentDirectory and
// ScheduledRecording, every 500 ms while the server runs.
#include "server/dms_eventing.h"

#include <new>

#include "core/log.h"
#include "server/dms_device.h"

namespace {

// A scheduled job: the timer's id (-1 when none) and the token its run
// carries (0 when none). Guarded by gMetaDataMutex.
struct EventJob {
    int id = -1;
    uint64_t token = 0;
};
EventJob gCdsJob;
EventJob gSrsJob;
// Never reused, so that a stale run can never match a later job.
uint64_t gNextToken = 1;

struct ForgottenJobs {
    int cds;
    int srs;
};

void *TokenArg(uint64_t token) { return reinterpret_cast<void *>(static_cast<uintptr_t>(token)); }

bool RunIsCurrent(const void *arg, const EventJob &job) {
    return job.token != 0 && reinterpret_cast<uintptr_t>(arg) == job.token;
}

// Caller holds gMetaDataMutex.
void Schedule(sdk::start_routine run, EventJob *job) {
    *job = EventJob{};
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (!timer || sdk::TimerThreadIsShuttingDown(timer)) {
        DLNA_LOGE("Timer thread is not running");
        return;
    }
    uint64_t token = gNextToken++;
    sdk::ThreadPoolJob record;
    sdk::TPJobInit(&record, run, TokenArg(token));
    sdk::TPJobSetFreeFunction(&record, nullptr);
    int id = -1;
    int rc = sdk::TimerThreadSchedule(timer, kDlnaDmsEventPeriodMs, sdk::REL_MSEC, &record, sdk::SHORT_TERM, &id);
    if (rc != 0) {
        DLNA_LOGE("TimerThreadSchedule failed, return value = %d", rc);
        return;
    }
    *job = EventJob{id, token};
}

// Caller holds gMetaDataMutex: from now on a run of either job is stale.
ForgottenJobs Forget() {
    ForgottenJobs jobs{gCdsJob.id, gSrsJob.id};
    gCdsJob = EventJob{};
    gSrsJob = EventJob{};
    return jobs;
}

// The timer waits for a run that has started, and such a run waits for
// gMetaDataMutex: the caller must not hold it.
void Remove(const ForgottenJobs &jobs) {
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (!timer || sdk::TimerThreadIsShuttingDown(timer))
        return;
    for (int id : {jobs.cds, jobs.srs})
        if (id != -1)
            sdk::TimerThreadRemove(timer, id, nullptr);
}

// The frame of both jobs: a current run does its work and re-arms.
template <EventJob *Job, bool (*Work)()>
void *RunJob(void *arg) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!RunIsCurrent(arg, *Job))
        return nullptr;
    *Job = EventJob{};
    bool keepRunning = false;
    try {
        keepRunning = Work();
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
        keepRunning = pgstDlnaDmsHdl != nullptr;  // only this event is lost
    }
    if (keepRunning)
        Schedule(RunJob<Job, Work>, Job);
    return nullptr;
}

// The handle of a server that may send, or nullptr (logged). Caller holds
// gMetaDataMutex.
DlnaDmsHdl *SendingServer() {
    DlnaDmsHdl *h = pgstDlnaDmsHdl;
    if (!h) {
        DLNA_LOGE("Dms handle is null");
        return nullptr;
    }
    if (h->bIsRunning != 1) {
        DLNA_LOGI("DMS is stopping: no more events");
        return nullptr;
    }
    return h;
}

void Send(DlnaDmsHdl *h, const char *serviceId, const DlnaDmsEventVars &vars) {
    if (h->iDeviceHandle < 0) {
        // A hidden server is not registered with the SDK: nobody subscribed.
        DLNA_LOGV("Hidden server: %s not evented", serviceId);
        return;
    }
    IXML_Document *propertySet = DlnaDmsBuildPropertySet(vars);
    if (!propertySet)
        return;
    int rc = DlnaDmsNotify(h->iDeviceHandle, h->pcUDN ? h->pcUDN : "", serviceId, propertySet);
    if (rc != UPNP_E_SUCCESS)
        DLNA_LOGE("UpnpNotifyExt failed for %s, return value = %d", serviceId, rc);
    ixmlDocument_free(propertySet);
}

}  // namespace

void DlnaDmsStartEventing() {
    ForgottenJobs earlier;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        earlier = Forget();
        Schedule(RunJob<&gCdsJob, DlnaDmsSendEventNotification>, &gCdsJob);
        Schedule(RunJob<&gSrsJob, DlnaDmsSendRecordEventNotification>, &gSrsJob);
    }
    Remove(earlier);
}

void DlnaDmsStopEventing() {
    ForgottenJobs jobs;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        jobs = Forget();
    }
    Remove(jobs);
}

bool DlnaDmsSendEventNotification() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *h = SendingServer();
    if (!h)
        return false;
    if (h->bCdsChanged) {
        // Cleared first: a failure below loses this event only.
        h->bCdsChanged = 0;
        Send(h, kDlnaDmsCdsServiceId, DlnaDmsTakeContentDirectoryEvent(h));
    } else {
        DLNA_LOGV("Nothing changed in ContentDirectory");
    }
    return true;
}

bool DlnaDmsSendRecordEventNotification() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsHdl *h = SendingServer();
    if (!h)
        return false;
    if (h->bSrsChanged) {
        h->bSrsChanged = 0;
        Send(h, kDlnaDmsSrsServiceId, {{"StateUpdateID", std::to_string(h->StateUpdateID)}});
    }
    return true;
}

void DlnaDmsSendNotifyForTransferIDs() {
    try {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsHdl *h = SendingServer();
        if (h)
            Send(h, kDlnaDmsCdsServiceId, {{"TransferIDs", DlnaDmsFillTransferIDsToNotify(h->pstTransferList)}});
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
    }
}
