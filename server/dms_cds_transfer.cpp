// ImportResource, ExportResource, GetTransferProgress and
// StopTransferResource. Every transfer has a record in the handle's list;
// the transfer itself runs on the send pool, streamed between the file and
// the peer with the bounded HTTP client, and its record stays readable for
// kDlnaDmsTransferKeepMs after it ended. No network or file I/O runs under
// gMetaDataMutex.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "core/xml_readers.h"
#include "platform/upnpext/upnpext.h"
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/dms_uploads.h"
#include "server/web_media.h"

namespace {

constexpr int kTransferTimeoutSecs = 30;

enum class Kind { Import, Export };

struct TransferJob {
    Kind kind;
    uint32_t transferId;
    int32_t objectId;
    uint32_t itemUpdatedId;
    std::string url;   // Import: SourceURI; Export: DestinationURI
    std::string path;  // the file written or read
};

const char *StatusText(uint32_t status) {
    switch (status) {
    case DLNA_DMS_TRANSFER_IN_PROGRESS: return "IN_PROGRESS";
    case DLNA_DMS_TRANSFER_STOPPED: return "STOPPED";
    case DLNA_DMS_TRANSFER_ERROR: return "ERROR";
    case DLNA_DMS_TRANSFER_COMPLETED: return "COMPLETED";
    default: return nullptr;
    }
}

// Caller holds gMetaDataMutex.
DlnaDmsTransferNode *FindNode(uint32_t transferId) {
    if (!pgstDlnaDmsHdl)
        return nullptr;
    for (DlnaDmsTransferNode *n = pgstDlnaDmsHdl->pstTransferList; n; n = n->pstNext)
        if (n->ulTransferID == transferId)
            return n;
    return nullptr;
}

void Unlink(DlnaDmsTransferNode *node) {
    if (node->pstPrev)
        node->pstPrev->pstNext = node->pstNext;
    else
        pgstDlnaDmsHdl->pstTransferList = node->pstNext;
    if (node->pstNext)
        node->pstNext->pstPrev = node->pstPrev;
    if (node->ulStatus == DLNA_DMS_TRANSFER_IN_PROGRESS && pgstDlnaDmsHdl->ulTransferCount > 0)
        --pgstDlnaDmsHdl->ulTransferCount;
    free(node);
    DlnaDmsSetCdsChanged();
}

// Caller holds gMetaDataMutex. nullptr when out of memory.
DlnaDmsTransferNode *AddNode(int32_t objectId, uint32_t itemUpdatedId, uint32_t total) {
    auto *node = static_cast<DlnaDmsTransferNode *>(calloc(1, sizeof(DlnaDmsTransferNode)));
    if (!node)
        return nullptr;
    DlnaDmsHdl *h = pgstDlnaDmsHdl;
    node->ulTransferID = ++h->ulLastTransferID;
    node->iObjectId = objectId;
    node->ulItemUpdatedId = itemUpdatedId;
    node->ulStatus = DLNA_DMS_TRANSFER_IN_PROGRESS;
    node->ulTotal = total;
    // Kept in creation order.
    DlnaDmsTransferNode **tail = &h->pstTransferList;
    DlnaDmsTransferNode *prev = nullptr;
    while (*tail) {
        prev = *tail;
        tail = &(*tail)->pstNext;
    }
    node->pstPrev = prev;
    *tail = node;
    ++h->ulTransferCount;
    DlnaDmsSetCdsChanged();
    return node;
}

void *RemoveNodeJob(void *arg) {
    auto transferId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg));
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (DlnaDmsTransferNode *node = FindNode(transferId))
        Unlink(node);
    return nullptr;
}

void ScheduleRemoval(uint32_t transferId) {
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (!timer || sdk::TimerThreadIsShuttingDown(timer))
        return;
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, RemoveNodeJob, reinterpret_cast<void *>(static_cast<uintptr_t>(transferId)));
    sdk::TPJobSetFreeFunction(&job, nullptr);
    if (sdk::TimerThreadSchedule(timer, kDlnaDmsTransferKeepMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, nullptr) != 0)
        DLNA_LOGE("Scheduling the removal of TransferID = %u failed", transferId);
}

// Ends a record that is still in progress; a stopped one keeps its state.
// Caller holds gMetaDataMutex. false when the record is gone.
bool Finish(uint32_t transferId, uint32_t status, uint32_t transferred) {
    DlnaDmsTransferNode *node = FindNode(transferId);
    if (!node)
        return false;
    if (node->ulStatus == DLNA_DMS_TRANSFER_IN_PROGRESS) {
        node->ulStatus = status;
        node->ulTransferred = transferred;
        if (pgstDlnaDmsHdl->ulTransferCount > 0)
            --pgstDlnaDmsHdl->ulTransferCount;
    }
    DlnaDmsSetCdsChanged();
    ScheduleRemoval(transferId);
    return true;
}

// Progress of a running transfer; false when it was stopped or removed.
bool Progress(uint32_t transferId, uint64_t done) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsTransferNode *node = FindNode(transferId);
    if (!node || node->ulStatus != DLNA_DMS_TRANSFER_IN_PROGRESS)
        return false;
    node->ulTransferred = done > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(done);
    return true;
}

struct Stream {
    int fd;
    uint32_t transferId;
    uint64_t done = 0;
    bool ioFailed = false;
    bool stopped = false;
};

bool ImportSink(void *ctx, const char *data, size_t len) {
    auto *s = static_cast<Stream *>(ctx);
    if (!DlnaDmsWriteAll(s->fd, data, len)) {
        s->ioFailed = true;
        return false;
    }
    s->done += len;
    if (!Progress(s->transferId, s->done)) {
        s->stopped = true;
        return false;
    }
    return true;
}

ssize_t ExportSource(void *ctx, char *buf, size_t len) {
    auto *s = static_cast<Stream *>(ctx);
    if (!Progress(s->transferId, s->done)) {
        s->stopped = true;
        return -1;
    }
    ssize_t n;
    do {
        n = read(s->fd, buf, len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        s->ioFailed = true;
        return -1;
    }
    s->done += static_cast<uint64_t>(n);
    return n;
}

void RunImport(const TransferJob &job) {
    bool ok = false;
    Stream stream{-1, job.transferId};
    sdk::uri_type uri;
    if (sdk::http_FixStrUrl(job.url.c_str(), job.url.size(), &uri) == 0)
        stream.fd = open(job.path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (stream.fd >= 0) {
        sdk::http_response response;
        int rc = sdk::http_OpenHttpGetOrHeadProxy(uri, false, ImportSink, &stream, kTransferTimeoutSecs, &response);
        if (close(stream.fd) != 0)
            stream.ioFailed = true;
        ok = rc == 0 && response.statusCode == 200 && !stream.ioFailed && !stream.stopped;
        if (!ok)
            DLNA_LOGE("Import of %s failed (%d, status %d)", job.url.c_str(), rc, response.statusCode);
    }
    if (ok) {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsEntry *entry = DlnaDmsGetInprogressEntry(job.objectId);
        ok = entry && entry->ulItemUpdatedId == job.itemUpdatedId && DlnaDmsUpdateEntryAfterUpload(entry) == 0;
        if (ok) {
            uint32_t done = stream.done > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(stream.done);
            Finish(job.transferId, DLNA_DMS_TRANSFER_COMPLETED, done);
            return;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsTransferNode *node = FindNode(job.transferId);
        Finish(job.transferId, DLNA_DMS_TRANSFER_ERROR, node ? node->ulTransferred : 0);
    }
    // A failed or stopped import leaves no half-filled item behind.
    DlnaDmsDestroyPendingEntry(job.objectId, job.itemUpdatedId, false);
}

void RunExport(const TransferJob &job) {
    Stream stream{-1, job.transferId};
    bool ok = false;
    sdk::uri_type uri;
    struct stat st {};
    if (sdk::http_FixStrUrl(job.url.c_str(), job.url.size(), &uri) == 0)
        stream.fd = open(job.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (stream.fd >= 0 && fstat(stream.fd, &st) == 0 && S_ISREG(st.st_mode)) {
        {
            std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
            if (DlnaDmsTransferNode *node = FindNode(job.transferId))
                node->ulTotal = st.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
        }
        sdk::http_response response;
        int rc = sdk::http_PostStream(uri, "", st.st_size, ExportSource, &stream, kTransferTimeoutSecs, &response);
        ok = rc == 0 && response.statusCode == 200 && !stream.ioFailed && !stream.stopped;
        if (!ok)
            DLNA_LOGE("Failed to Upload data for TransferID = %u, iItemEntryId = %d.", job.transferId, job.objectId);
    }
    if (stream.fd >= 0)
        close(stream.fd);
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    uint32_t done = stream.done > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(stream.done);
    Finish(job.transferId, ok ? DLNA_DMS_TRANSFER_COMPLETED : DLNA_DMS_TRANSFER_ERROR, done);
}

void *TransferJobRun(void *arg) {
    auto *job = static_cast<TransferJob *>(arg);
    if (job->kind == Kind::Import)
        RunImport(*job);
    else
        RunExport(*job);
    return nullptr;
}

void FreeJob(void *arg) { delete static_cast<TransferJob *>(arg); }

// Queues the job on the send pool: true, or false (job freed) when the pool
// refuses it.
bool QueueJob(TransferJob *job) {
    sdk::ThreadPool *pool = sdk::gSendThreadPool;
    sdk::ThreadPoolJob record;
    sdk::TPJobInit(&record, TransferJobRun, job);
    sdk::TPJobSetFreeFunction(&record, FreeJob);
    if (!pool || sdk::ThreadPoolAdd(pool, &record, nullptr) != 0) {
        delete job;
        return false;
    }
    return true;
}

int32_t AnswerTransferId(DlnaActionInfo *info, uint32_t transferId) {
    std::string text = std::to_string(transferId);
    return DlnaDmsAddArgs(info, {{"TransferID", text.c_str()}}) ? 0 : 1;
}

// The pending entry back to waiting (its HEAD or its job failed to start).
void Release(int32_t objectId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (DlnaDmsEntry *entry = DlnaDmsGetInprogressEntry(objectId)) {
        entry->bBusy = 0;
        DlnaDmsStartAutoDestroyThread(entry);
    }
}

int32_t Import(DlnaActionInfo *info) {
    DlnaMallocText source(DlnaGetStr(info->pstActionRequest, "SourceURI"));
    DlnaMallocText destination(DlnaGetStr(info->pstActionRequest, "DestinationURI"));
    if (!source || !destination)
        return DlnaDmsFail(info, 402, "Invalid Args");
    int32_t objectId = 0;
    uint32_t itemUpdatedId = 0;
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!pgstDlnaDmsHdl)
            return 1;
        DlnaDmsEntry *entry = DlnaDmsParseImportUrl(destination.get(), &objectId, &itemUpdatedId)
                                  ? DlnaDmsGetInprogressEntry(objectId)
                                  : nullptr;
        if (!entry || entry->ulItemUpdatedId != itemUpdatedId || entry->bBusy)
            return DlnaDmsFail(info, 718, "No such destination resource");
        entry->bBusy = 1;
        DlnaDmsStopAutoDestroyThread(entry);
        path = entry->fullPath;
    }
    sdk::uri_type uri;
    sdk::http_response head;
    if (sdk::http_FixStrUrl(source.get(), std::strlen(source.get()), &uri) != 0 ||
        sdk::http_OpenHttpGetOrHeadProxy(uri, true, nullptr, nullptr, kTransferTimeoutSecs, &head) != 0 ||
        head.statusCode != 200) {
        Release(objectId);
        return DlnaDmsFail(info, 714, "No such source resource");
    }
    uint32_t total = 0;
    if (const std::string *length = head.Header("Content-Length")) {
        unsigned long long value = std::strtoull(length->c_str(), nullptr, 10);
        total = value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
    }
    auto *job = new (std::nothrow) TransferJob{Kind::Import, 0, objectId, itemUpdatedId, source.get(), path};
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsTransferNode *node = job && pgstDlnaDmsHdl ? AddNode(objectId, itemUpdatedId, total) : nullptr;
    if (!node) {
        delete job;
        Release(objectId);
        return DlnaDmsFail(info, 603, "Out of Memory");
    }
    uint32_t transferId = node->ulTransferID;
    job->transferId = transferId;
    if (!QueueJob(job)) {
        Unlink(node);
        Release(objectId);
        return DlnaDmsFail(info, 603, "Out of Memory");
    }
    return AnswerTransferId(info, transferId);
}

int32_t Export(DlnaActionInfo *info) {
    DlnaMallocText source(DlnaGetStr(info->pstActionRequest, "SourceURI"));
    DlnaMallocText destination(DlnaGetStr(info->pstActionRequest, "DestinationURI"));
    if (!source || !destination)
        return DlnaDmsFail(info, 402, "Invalid Args");
    sdk::uri_type uri;
    DlnaWebMediaSource media;
    // Only a file this server serves by its media path may leave it.
    if (sdk::http_FixStrUrl(source.get(), std::strlen(source.get()), &uri) != 0 ||
        uri.pathquery.rfind("/upnp/service/", 0) != 0 || uri.pathquery.find('?') != std::string::npos ||
        DlnaDmsResolveWebPath(uri.pathquery.c_str(), false, &media) != 0 ||
        media.kind != DlnaWebMediaSource::LocalFile)
        return DlnaDmsFail(info, 714, "No such source resource");
    int64_t objectId = DlnaDmsWebPathId(uri.pathquery.c_str());
    auto *job = new (std::nothrow)
        TransferJob{Kind::Export, 0, static_cast<int32_t>(objectId), 0, destination.get(), media.path};
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsTransferNode *node =
        job && pgstDlnaDmsHdl ? AddNode(static_cast<int32_t>(objectId), pgstDlnaDmsHdl->SystemUpdateID, 0) : nullptr;
    if (!node) {
        delete job;
        return DlnaDmsFail(info, 603, "Out of Memory");
    }
    uint32_t transferId = node->ulTransferID;
    job->transferId = transferId;
    job->itemUpdatedId = node->ulItemUpdatedId;
    if (!QueueJob(job)) {
        Unlink(node);
        return DlnaDmsFail(info, 603, "Out of Memory");
    }
    return AnswerTransferId(info, transferId);
}

// The TransferID of a progress or stop request: false with *rc set when the
// request ends here (no server: no code of its own).
bool TransferRequest(DlnaActionInfo *info, uint32_t *id, int32_t *rc) {
    if (!DlnaDmsHandleExists()) {
        *rc = 1;
        return false;
    }
    *id = DlnaGetUInt(info->pstActionRequest, "TransferID");
    if (*id == 0xFFFFFFFEu || *id == 0xFFFFFFFFu) {
        *rc = DlnaDmsFail(info, 402, "Invalid Args");
        return false;
    }
    return true;
}

int32_t ProgressAction(DlnaActionInfo *info) {
    uint32_t id = 0;
    int32_t rc = 1;
    if (!TransferRequest(info, &id, &rc))
        return rc;
    uint32_t status, transferred, total;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsTransferNode *node = FindNode(id);
        if (!node)
            return DlnaDmsFail(info, 717, "No such file transfer");
        status = node->ulStatus;
        transferred = node->ulTransferred;
        total = node->ulTotal;
    }
    const char *text = StatusText(status);
    if (!text)
        return DlnaDmsFail(info, 500, "Internal Server Error");
    std::string length = std::to_string(transferred), totalText = std::to_string(total);
    return DlnaDmsAddArgs(info, {{"TransferStatus", text},
                                 {"TransferLength", length.c_str()},
                                 {"TransferTotal", totalText.c_str()}})
               ? 0
               : 1;
}

int32_t StopAction(DlnaActionInfo *info) {
    uint32_t id = 0;
    int32_t rc = 1;
    if (!TransferRequest(info, &id, &rc))
        return rc;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsTransferNode *node = FindNode(id);
    if (!node || node->ulStatus != DLNA_DMS_TRANSFER_IN_PROGRESS) {
        DLNA_LOGE("No transfer in progress with  TransferID = %u", id);
        return DlnaDmsFail(info, 717, "No such file transfer");
    }
    node->ulStatus = DLNA_DMS_TRANSFER_STOPPED;
    if (pgstDlnaDmsHdl->ulTransferCount > 0)
        --pgstDlnaDmsHdl->ulTransferCount;
    DlnaDmsSetCdsChanged();
    // The job sees STOPPED at its next piece and schedules the removal.
    return 0;
}

void *RemoveForEntryJob(void *arg) {
    auto *pair = static_cast<uint64_t *>(arg);
    DlnaDmsRemoveTransferIdNodesForEntry(static_cast<int32_t>(*pair >> 32), static_cast<uint32_t>(*pair));
    return nullptr;
}

}  // namespace

int32_t DlnaDmsCdsImportResource(DlnaActionInfo *info) { return DlnaDmsGuarded<Import>(info); }
int32_t DlnaDmsCdsExportResource(DlnaActionInfo *info) { return DlnaDmsGuarded<Export>(info); }
int32_t DlnaDmsCdsGetTransferProgress(DlnaActionInfo *info) { return DlnaDmsGuarded<ProgressAction>(info); }
int32_t DlnaDmsCdsStopTransferResource(DlnaActionInfo *info) { return DlnaDmsGuarded<StopAction>(info); }

void DlnaDmsRemoveTransferIdNodesForEntry(int32_t objectId, uint32_t itemUpdatedId) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl)
        return;
    for (DlnaDmsTransferNode *n = pgstDlnaDmsHdl->pstTransferList; n;) {
        DlnaDmsTransferNode *next = n->pstNext;
        if (n->iObjectId == objectId && (itemUpdatedId == kDlnaDmsAnyUpdateId || n->ulItemUpdatedId == itemUpdatedId))
            Unlink(n);
        n = next;
    }
}

void DlnaDmsScheduleTransferRemovalForEntry(int32_t objectId, uint32_t itemUpdatedId) {
    sdk::TimerThread *timer = sdk::gTimerThread;
    auto *pair = static_cast<uint64_t *>(std::malloc(sizeof(uint64_t)));
    if (!timer || !pair || sdk::TimerThreadIsShuttingDown(timer)) {
        std::free(pair);
        return;
    }
    *pair = (static_cast<uint64_t>(static_cast<uint32_t>(objectId)) << 32) | itemUpdatedId;
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, RemoveForEntryJob, pair);
    sdk::TPJobSetFreeFunction(&job, std::free);
    if (sdk::TimerThreadSchedule(timer, kDlnaDmsTransferKeepMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, nullptr) != 0)
        std::free(pair);
}
