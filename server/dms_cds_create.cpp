// ContentDirectory CreateObject, the auto-destroy of entries nobody fills,
// the immediate download of an item that names an http resource, and the
// upload hooks that the web server calls around a POST to an importUri.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "contentdb/delete_cascade.h"
#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "core/strbuf.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "platform/upnpext/upnpext.h"
#include "server/didl_writer.h"
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/dms_create_item.h"
#include "server/dms_uploads.h"
#include "server/mime_defaults.h"

namespace {

constexpr char kAnyContainer[] = "DLNA.ORG_AnyContainer";
constexpr int kDownloadTimeoutSecs = 30;

std::atomic<uint64_t> gNextAutoDestroyToken{1};

struct AutoDestroyArg {
    int32_t objectId;
    uint32_t itemUpdatedId;
    uint64_t token;
};

// Destroys the pending entry when the token still names it: the lock is
// held only to take the entry out of the chain.
void DestroyPending(int32_t objectId, uint32_t itemUpdatedId, uint64_t token, bool removeTransfers = true) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMS)) {
        DLNA_LOGI("Stack is not initialized. AutoDestroy of entry-%d is cancelled.", objectId);
        return;
    }
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsEntry *entry = DlnaDmsGetEntryFromLinkedList(objectId);
        if (!entry || entry->ulItemUpdatedId != itemUpdatedId || (token && entry->ullAutoDestroyToken != token)) {
            DLNA_LOGI("No valid entry found to destroy. iItemEntryId = %d.", objectId);
            return;
        }
        path = entry->fullPath;
        DlnaDmsUnlinkEntryFromLinkedList(entry);
        DlnaDmsFreeEntryMemory(entry);
    }
    DlnaDmsDeleteUploadFileAndObject(objectId, path);
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsSetCdsChanged();
    }
    if (removeTransfers)
        DlnaDmsRemoveTransferIdNodesForEntry(objectId, itemUpdatedId);
}

void *AutoDestroyJob(void *arg) {
    auto *a = static_cast<AutoDestroyArg *>(arg);
    DestroyPending(a->objectId, a->itemUpdatedId, a->token);
    return nullptr;
}

// "DLNA.ORG_AnyContainer" is 0; any other text must be a positive decimal.
bool ContainerId(const char *text, int32_t *id) {
    if (std::strcmp(text, kAnyContainer) == 0) {
        *id = 0;
        return true;
    }
    return DlnaDmsParsePositiveId(text, id);
}

int32_t Answer(DlnaActionInfo *info, const DlnaDmsEntry *entry, int32_t containerId, const char *resource) {
    DlnaStrBuff *buf = DlnaAllocStrBuff();
    if (!buf)
        return DlnaDmsFail(info, 500, "Internal Server Error");
    DlnaDidlAppendRootStart(buf);
    DlnaDmsDidlItemInfo item{};
    item.iObjectId = entry->iObjectId;
    item.iParentId = containerId;
    item.pcRestricted = "0";
    item.pcClass = entry->mime.upnpClass.c_str();
    item.pcProtocolInfo = entry->mime.protocolInfo.c_str();
    item.pcTitle = entry->title.c_str();
    DlnaDmsDidlAddImportItem(buf, &item, resource, entry->ulItemUpdatedId);
    DlnaDidlAppendRootEnd(buf);
    DlnaMallocText result(DlnaStrBuffDetach(buf));
    std::string id = std::to_string(entry->iObjectId);
    return DlnaDmsAddArgs(info, {{"ObjectID", id.c_str()}, {"Result", result.get()}}) ? 0 : 1;
}

struct FileSink {
    int fd;
    bool failed;
};

bool WriteToFile(void *ctx, const char *data, size_t len) {
    auto *sink = static_cast<FileSink *>(ctx);
    if (!DlnaDmsWriteAll(sink->fd, data, len))
        sink->failed = true;
    return !sink->failed;
}

int32_t Handle(DlnaActionInfo *info) {
    DlnaMallocText containerText(DlnaGetStr(info->pstActionRequest, "ContainerID"));
    int32_t containerId = 0;
    if (!containerText || !ContainerId(containerText.get(), &containerId))
        return DlnaDmsFail(info, 402, "Invalid Args");
    DlnaMallocText elements(DlnaGetStr(info->pstActionRequest, "Elements"));
    if (!elements)
        return DlnaDmsFail(info, 401, "Invalid Action");
    IXML_Document *parsed = nullptr;
    if (DlnaXmlParsePeerText(elements.get(), &parsed) != IXML_SUCCESS || !parsed)
        return DlnaDmsFail(info, 712, "Bad metadata");
    DlnaXmlDoc doc(parsed);
    DlnaCreateItem item;
    uint32_t check = DlnaDmsCheckCreateObjItem(doc.get(), containerId, &item);
    if (check == 1003)
        return DlnaDmsFail(info, 713, "Restricted parent object");
    if (check != 0)
        return DlnaDmsFail(info, 712, "Bad metadata");
    std::string fileName = item.title + "." + item.row.extension;
    if (!DlnaDmsIsSafeUploadName(item.title) || !DlnaDmsIsSafeUploadName(fileName) || containerId != 0)
        return DlnaDmsFail(info, 712, "Bad metadata");
    DlnaDmsEntry *container = DlnaDmsGetDefaultUploadContainer();
    if (!container)
        return DlnaDmsFail(info, 712, "Bad metadata");
    DlnaDmsEntry *entry = DlnaDmsCreatUploadEntry(container, fileName.c_str(), nullptr);
    if (!entry)
        return DlnaDmsFail(info, 501, "Action Failed");
    // The item's own type stands, not the one the extension would give.
    entry->mime.upnpClass = item.row.upnpClass;
    entry->mime.protocolInfo = item.row.protocolInfo;
    int32_t objectId = entry->iObjectId;
    uint32_t itemUpdatedId = entry->ulItemUpdatedId;
    std::string path = entry->fullPath;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!pgstDlnaDmsHdl || pgstDlnaDmsHdl->bIsRunning != 1 || pgstDlnaDmsHdl->pstDefaultUploadContainer != container ||
            DlnaDmsAddEntryFromLinkedList(entry) != 0) {
            DlnaDmsFreeEntryMemory(entry);
            entry = nullptr;
        } else if (!item.resource.empty()) {
            entry->bBusy = 1;  // the download below fills it
        }
    }
    if (!entry) {  // never linked: nothing else knows of it
        DlnaDmsDeleteUploadFileAndObject(objectId, path);
        return DlnaDmsFail(info, 501, "Action Failed");
    }
    if (!item.resource.empty() && DlnaDmsDownloadCreateObjectResource(item.resource.c_str(), objectId) != 0) {
        DestroyPending(objectId, itemUpdatedId, 0);
        return DlnaDmsFail(info, 501, "Action Failed");
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    // The server may have stopped meanwhile: the container is read again.
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->pstDefaultUploadContainer)
        return DlnaDmsFail(info, 501, "Action Failed");
    int32_t containerObjectId = pgstDlnaDmsHdl->pstDefaultUploadContainer->iObjectId;
    int32_t rc = 0;
    if (DlnaDmsEntry *pending = DlnaDmsGetInprogressEntry(objectId)) {
        rc = Answer(info, pending, containerObjectId, nullptr);
        if (rc == 0)
            DlnaDmsStartAutoDestroyThread(pending);
    } else {
        // Complete already (the download): answer from what it was.
        DlnaDmsEntry answer;
        answer.iObjectId = objectId;
        answer.ulItemUpdatedId = itemUpdatedId;
        answer.mime = item.row;
        answer.title = item.title;
        rc = Answer(info, &answer, containerObjectId, item.resource.c_str());
    }
    DlnaDmsSetCdsChanged();
    if (rc != 0) {
        DestroyPending(objectId, itemUpdatedId, 0);
        return 1;
    }
    return 0;
}

}  // namespace

int32_t DlnaDmsCdsCreateObject(DlnaActionInfo *info) { return DlnaDmsGuarded<Handle>(info); }

void DlnaDmsSetCdsChanged() {
    if (pgstDlnaDmsHdl)
        pgstDlnaDmsHdl->bCdsChanged = 1;
}

void DlnaDmsDestroyPendingEntry(int32_t objectId, uint32_t itemUpdatedId, bool removeTransfers) {
    DestroyPending(objectId, itemUpdatedId, 0, removeTransfers);
}

// "/upnp/service/<token>/<ItemUpdatedId>/item?id=<object id>"
bool DlnaDmsParseImportUrl(const char *url, int32_t *objectId, uint32_t *itemUpdatedId) {
    const char *mark = url ? std::strstr(url, "/item?id=") : nullptr;
    if (!mark)
        return false;
    const char *idText = mark + std::strlen("/item?id=");
    char *end = nullptr;
    errno = 0;
    long id = std::strtol(idText, &end, 10);
    if (end == idText || (*end && *end != '&') || errno == ERANGE || id <= 0 || id > INT32_MAX)
        return false;
    const char *begin = mark;
    while (begin > url && *(begin - 1) != '/')
        --begin;
    if (begin == mark)
        return false;
    unsigned long long updated = 0;
    for (const char *p = begin; p < mark; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        updated = updated * 10 + static_cast<unsigned>(*p - '0');
        if (updated > UINT32_MAX)
            return false;
    }
    *objectId = static_cast<int32_t>(id);
    *itemUpdatedId = static_cast<uint32_t>(updated);
    return true;
}


void DlnaDmsStartAutoDestroyThread(DlnaDmsEntry *entry) {
    sdk::TimerThread *timer = sdk::gTimerThread;
    if (!entry || !timer || sdk::TimerThreadIsShuttingDown(timer))
        return;
    auto *arg = static_cast<AutoDestroyArg *>(std::malloc(sizeof(AutoDestroyArg)));
    if (!arg)
        return;
    *arg = AutoDestroyArg{entry->iObjectId, entry->ulItemUpdatedId, gNextAutoDestroyToken++};
    sdk::ThreadPoolJob job;
    sdk::TPJobInit(&job, AutoDestroyJob, arg);
    sdk::TPJobSetFreeFunction(&job, std::free);
    int id = -1;
    if (sdk::TimerThreadSchedule(timer, kDlnaDmsAutoDestroyMs, sdk::REL_MSEC, &job, sdk::SHORT_TERM, &id) != 0) {
        DLNA_LOGE("Scheduling the auto-destroy of entry %d failed", entry->iObjectId);
        std::free(arg);
        return;
    }
    entry->iAutoDestroyTimerId = id;
    entry->ullAutoDestroyToken = arg->token;
}

void DlnaDmsStopAutoDestroyThread(DlnaDmsEntry *entry) {
    // Not removed from the timer: a run that has started may be waiting for
    // the lock the caller holds. The disarmed token makes any run a no-op.
    if (!entry)
        return;
    entry->iAutoDestroyTimerId = -1;
    entry->ullAutoDestroyToken = 0;
}

int32_t DlnaDmsCdsAutoDestroy(int32_t objectId, uint32_t itemUpdatedId) {
    DestroyPending(objectId, itemUpdatedId, 0);
    return 0;
}

uint32_t DlnaDmsDownloadCreateObjectResource(const char *url, int32_t objectId) {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsEntry *entry = DlnaDmsGetInprogressEntry(objectId);
        if (!entry)
            return DLNA_RET_FAILURE;
        path = entry->fullPath;
    }
    sdk::uri_type uri;
    if (!url || sdk::http_FixStrUrl(url, std::strlen(url), &uri) != 0)
        return DLNA_RET_FAILURE;
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return DLNA_RET_FAILURE;
    FileSink sink{fd, false};
    sdk::http_response response;
    int rc = sdk::http_OpenHttpGetOrHeadProxy(uri, false, WriteToFile, &sink, kDownloadTimeoutSecs, &response);
    if (close(fd) != 0)
        sink.failed = true;
    if (rc != 0 || sink.failed || response.statusCode != 200) {
        DLNA_LOGE("Downloading %s failed (%d, status %d)", url, rc, response.statusCode);
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsEntry *entry = DlnaDmsGetInprogressEntry(objectId);
    if (!entry || DlnaDmsUpdateEntryAfterUpload(entry) != 0) {
        DLNA_LOGE("Updating Progress feild Failed");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

int DlnaDmsProcStartUploadMsg(const char *url, char **filePath, int32_t *objectId, uint32_t *itemUpdatedId) {
    int32_t id = 0;
    uint32_t updated = 0;
    if (!filePath || !objectId || !itemUpdatedId || !DlnaDmsParseImportUrl(url, &id, &updated))
        return 1;
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsEntry *entry = DlnaDmsGetInprogressEntry(id);
    if (!entry) {
        DLNA_LOGE("Failed To Get the Entry For the object ID-%d", id);
        return 1;
    }
    if (entry->ulItemUpdatedId != updated) {
        DLNA_LOGE("ItemUpdatedId %u of the upload does not match %u of object %d", updated, entry->ulItemUpdatedId,
                  id);
        return 1;
    }
    if (entry->bBusy) {
        DLNA_LOGE("Object %d is being filled already", id);
        return 1;
    }
    char *path = strdup(entry->fullPath.c_str());
    if (!path)
        return 1;
    entry->bBusy = 1;
    DlnaDmsStopAutoDestroyThread(entry);
    *filePath = path;
    *objectId = id;
    *itemUpdatedId = updated;
    return 0;
}

int DlnaDmsProcFinishUploadMsg(int32_t objectId, uint32_t itemUpdatedId, int32_t success) {
    if (!success) {
        DLNA_LOGE("Upload failed for ObjectID = %d. Auto destorying the entry.", objectId);
        DestroyPending(objectId, itemUpdatedId, 0);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsEntry *entry = DlnaDmsGetInprogressEntry(objectId);
    if (!entry || entry->ulItemUpdatedId != itemUpdatedId)
        return 1;
    if (DlnaDmsUpdateEntryAfterUpload(entry) != 0)
        return 1;
    DlnaDmsSetCdsChanged();
    return 0;
}
