// The ten-slot private-file list: local files that the controller hands to
// renderers, served by the web server under "/upnp/service/local". A URL
// names the entry id and its update id; a slot that was reused since
// answers nothing, so a stale URL never serves another file.
#include "server/dms_private_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/lifecycle.h"
#include "core/log.h"
#include "core/strbuf.h"
#include "server/didl_writer.h"
#include "server/web_media.h"

// Keeps local files in a fixed array of slots and answers the web server's lookups for them. An
// added file gets the next id, and the id modulo the slot count picks its slot, so a new file
// pushes out the oldest id there. Lookups run through the kLookup table, check the stored id and
// copy texts out, while the URI and metadata builders describe an entry to a renderer. The array
// and the id counter are guarded by gPrivateFileMutex. DlnaDmsCreatePrivateFileList must run
// before files can be added.
DlnaDmsEntry **gstPrivateFileList = nullptr;
// Not reset when the list is freed, so ids go on rising across a restart of the server and old
// URLs do not match the first new entries.
int32_t giDlnaEntryID = 0;

namespace {

char *HeapCopy(const std::string &text) { return strdup(text.c_str()); }

// Accepts regular files only; a directory or a missing path gives false and leaves size unset.
bool StatSize(const char *path, uint64_t *size) {
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        DLNA_LOGE(" stat failed for file = %s.", path);
        return false;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

// With ten slots, ids 3, 13 and 23 all land in slot 3, so a caller that needs one certain file
// must compare iObjectId as well. It returns a reference so that an assignment changes the list
// itself. The list must exist and the mutex be held.
DlnaDmsEntry *&Slot(int32_t id) { return gstPrivateFileList[static_cast<uint32_t>(id) % kDlnaDmsPrivateFileSlots]; }

// The entry of a served URL: the id and the update id must both match.
DlnaDmsEntry *ServedEntry(uint32_t id, uint32_t itemUpdatedId) {
    if (!gstPrivateFileList || id > static_cast<uint32_t>(INT32_MAX))
        return nullptr;
    DlnaDmsEntry *entry = Slot(static_cast<int32_t>(id));
    // If id 13 has replaced id 3, a URL for 3 still reaches slot 3 but finds iObjectId 13 and gets
    // nothing.
    if (!entry || entry->iObjectId != static_cast<int32_t>(id) || entry->ulItemUpdatedId != itemUpdatedId)
        return nullptr;
    return entry;
}

// Checks the id alone, because lyric and subtitle requests carry no update id.
DlnaDmsEntry *CurrentEntry(uint32_t id) {
    if (!gstPrivateFileList || id > static_cast<uint32_t>(INT32_MAX))
        return nullptr;
    DlnaDmsEntry *entry = Slot(static_cast<int32_t>(id));
    return entry && entry->iObjectId == static_cast<int32_t>(id) ? entry : nullptr;
}

// Copies the texts while the lock is held; a pointer into the entry could dangle as soon as
// another thread reuses the slot.
bool LookupEntry(uint32_t id, uint32_t itemUpdatedId, std::string *path, std::string *protocolInfo) {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    DlnaDmsEntry *entry = ServedEntry(id, itemUpdatedId);
    if (!entry)
        return false;
    *path = entry->fullPath;
    *protocolInfo = entry->mime.protocolInfo;
    return true;
}

bool LookupLyric(uint32_t id, std::string *path) {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    DlnaDmsEntry *entry = CurrentEntry(id);
    if (!entry || !entry->stLyricPath.pucBuf)
        return false;
    *path = reinterpret_cast<const char *>(entry->stLyricPath.pucBuf);
    return true;
}

bool LookupSubtitle(uint32_t id, uint32_t index, std::string *path) {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    DlnaDmsEntry *entry = CurrentEntry(id);
    if (!entry || !entry->pstSubTitles)
        return false;
    const DlnaDmsSubTitleNode *node = entry->pstSubTitles->pstHead;
    // The index counts from 0 at the head. With two subtitles, index 1 gives the second, while
    // index 2 runs off the end and returns false.
    for (uint32_t i = 0; node && i < index; ++i)
        node = node->pstNext;
    if (!node || !node->stPath.pucBuf)
        return false;
    *path = reinterpret_cast<const char *>(node->stPath.pucBuf);
    return true;
}

const DlnaDmsPrivateFileLookup kLookup{LookupEntry, LookupLyric, LookupSubtitle};

}  // namespace

int32_t DlnaDmsCreatePrivateFileList() {
    DlnaDmsFreeAllPrivateList();
    auto **slots = static_cast<DlnaDmsEntry **>(calloc(kDlnaDmsPrivateFileSlots, sizeof(DlnaDmsEntry *)));
    if (!slots) {
        DLNA_LOGE("Malloc failed for gstPrivateFileList");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    // The list is stored before the lookup is installed, both under one lock, so a lookup finds
    // either no list or a complete one.
    gstPrivateFileList = slots;
    DlnaDmsSetPrivateFileLookup(&kLookup);
    return DLNA_RET_SUCCESS;
}

void DlnaDmsFreeAllPrivateList() {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    // Detached before the entries go. A lookup already under way holds the same mutex, so nothing
    // is freed while it reads.
    DlnaDmsSetPrivateFileLookup(nullptr);
    if (gstPrivateFileList)
        for (uint32_t i = 0; i < kDlnaDmsPrivateFileSlots; ++i)
            DlnaDmsFreeEntryMemory(gstPrivateFileList[i]);
    free(gstPrivateFileList);
    gstPrivateFileList = nullptr;
}

uint32_t DlnaValidatePrivateFile(const DlnaString *path) {
    if (!path || !path->pucBuf || path->ulLen == 0) {
        DLNA_LOGE("Invalid parameter are being passed");
        return DLNA_RET_FAILURE;
    }
    // ulLen excludes the terminating zero, so it has to be below the maximum. The strnlen test
    // also demands that the first zero is exactly at ulLen: a length of 5 over the bytes "ab",
    // zero, "cd" gives 2 and is refused.
    if (path->ulLen >= kDlnaPrivatePathMax ||
        strnlen(reinterpret_cast<const char *>(path->pucBuf), kDlnaPrivatePathMax) != path->ulLen) {
        DLNA_LOGE("The private file path length(%d) is more than the length(%d) supported by ZEM DLNA ",
                  static_cast<int>(path->ulLen), static_cast<int>(kDlnaPrivatePathMax));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// Names the entry after the last path component: "/music/a.mp3" gives "a.mp3", and a path without
// a slash is used whole.
DlnaDmsEntry *DlnaDmsAddPrivateFile(const char *path, uint32_t itemUpdatedId) {
    if (!path || !*path)
        return nullptr;
    const char *slash = std::strrchr(path, '/');
    return DlnaCreateNewPrivateEntry(slash ? slash + 1 : path, path, itemUpdatedId);
}

// The list owns the returned entry; the pointer is good only until its slot is reused or the list
// is freed.
DlnaDmsEntry *DlnaCreateNewPrivateEntry(const char *name, const char *path, uint32_t itemUpdatedId) {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    if (!name || !path || !gstPrivateFileList)
        return nullptr;
    uint64_t size = 0;
    for (uint32_t i = 0; i < kDlnaDmsPrivateFileSlots; ++i) {
        DlnaDmsEntry *old = gstPrivateFileList[i];
        if (!old || old->fullPath != path)
            continue;
        if (!StatSize(path, &size))
            return nullptr;
        // An equal size counts as the same file. The entry then keeps its id and its earlier
        // update id, so URLs already handed out go on working, and only the subtitle and lyric
        // data are looked up again. With another size it is dropped and the file gets a new id.
        if (size == old->ullSize) {
            DLNA_LOGI("Private entry already exists for file = %s. Re-using the existing entry. ", path);
            GetSubTitleOrLyricInfo(path, old);
            return old;
        }
        DlnaDmsFreeEntryMemory(old);
        gstPrivateFileList[i] = nullptr;
    }
    if (!StatSize(path, &size))
        return nullptr;
    DlnaDmsEntry *entry = DlnaDmsAllocEntryMemory();
    if (!entry)
        return nullptr;
    entry->ulItemUpdatedId = itemUpdatedId;
    entry->fullPath = path;
    entry->ullSize = size;
    if (DlnaDmsSetEntryMimeType(entry, name, 0) != 0) {
        DLNA_LOGE("Failed To set the MIME Type of the new CDS Entry");
        DlnaDmsFreeEntryMemory(entry);
        return nullptr;
    }
    GetSubTitleOrLyricInfo(path, entry);
    DlnaDmsSetEntryTitle(entry, name, 0);
    // Tested before the id is used: kDlnaDmsPrivateIdMax itself is still given out, and the call
    // after that starts again at 0.
    if (giDlnaEntryID > kDlnaDmsPrivateIdMax)
        giDlnaEntryID = 0;
    entry->iObjectId = giDlnaEntryID++;
    DlnaDmsEntry *&slot = Slot(entry->iObjectId);
    // With ten slots, the eleventh new file gets id 10 and takes slot 0, so the entry with id 0 is
    // freed here.
    DlnaDmsFreeEntryMemory(slot);
    slot = entry;
    // Comes after the id was assigned, because the URL names it.
    DlnaDmsSetEntryUrl(entry, name, 0, path);
    return entry;
}

DlnaDmsEntry *DlnaDmsGetPrivateEntry(int32_t id) {
    std::lock_guard<std::recursive_mutex> lock(gPrivateFileMutex);
    if (id < 0 || !gstPrivateFileList) {
        DLNA_LOGE("DlnaDmsGetPrivateEntry Invalid Object Id");
        return nullptr;
    }
    return Slot(id);
}

// The result is a heap copy that the caller frees, so it outlives the entry; a negative id or an
// entry without lyrics gives null.
char *DlnaDmsLocalGetLyricPath(int32_t id) {
    std::string path;
    return id >= 0 && LookupLyric(static_cast<uint32_t>(id), &path) ? HeapCopy(path) : nullptr;
}

char *DlnaDmsLocalGetSubTitlePath(int32_t id, uint32_t index) {
    std::string path;
    return id >= 0 && LookupSubtitle(static_cast<uint32_t>(id), index, &path) ? HeapCopy(path) : nullptr;
}

// Reads the id from the path component before the last one: in "/local/40/12/a.mp4" the walk back
// from the last slash stops behind the previous one and yields "12". A path such as "12/a.mp4",
// with no slash before that component, is refused.
uint32_t DlnaDmsGetVideoId(const char *urlPath, uint32_t *outId) {
    const char *last = urlPath ? std::strrchr(urlPath, '/') : nullptr;
    const char *before = last;
    while (before && before > urlPath && *(before - 1) != '/')
        --before;
    if (!last || !outId || before == urlPath) {
        DLNA_LOGE(" Filepath (%s) is not valid. Must have '/' ", urlPath ? urlPath : "");
        return DLNA_RET_FAILURE;
    }
    *outId = static_cast<uint32_t>(atoi(std::string(before, last).c_str()));
    return DLNA_RET_SUCCESS;
}

// Joins the current reset token, the entry's update id and its stored url behind the service path.
// The caller frees the returned text.
char *DlnaGeneratePrivateFileURI(const DlnaDmsEntry *entry, UpnpDevice_Handle) {
    if (!entry)
        return nullptr;
    const char *address = UpnpGetServerIpAddress();
    std::string url = std::string("http://") + (address ? address : "") + ":" + std::to_string(sdk::WebServerPort()) +
                      "/upnp/service/local/" + std::to_string(ulDlnaResetToken.load()) + "/" +
                      std::to_string(entry->ulItemUpdatedId) + "/" + entry->url;
    DLNA_LOGI("return with success and URL is: %s  ", url.c_str());
    return HeapCopy(url);
}

char *DlnaGeneratePrivateFileMetadata(const DlnaDmsEntry *entry) {
    if (!entry)
        return nullptr;
    DlnaStrBuff *buf = DlnaAllocStrBuff();
    if (!buf)
        return nullptr;
    DlnaDidlAppendRootStart(buf);
    // The item only borrows the entry's texts and lists, and no lock is taken here, so the caller
    // must keep the entry alive and unchanged until the document is written.
    DlnaDmsDidlItemInfo item{};
    item.iObjectId = entry->iObjectId;
    item.iParentId = -1;
    item.pcRestricted = "1";
    item.pcClass = entry->mime.upnpClass.c_str();
    item.pcTitle = entry->title.c_str();
    item.pcProtocolInfo = entry->mime.protocolInfo.c_str();
    item.ullSize = entry->ullSize;
    item.pcUrl = entry->url.c_str();
    item.stLyricPath = entry->stLyricPath;
    item.pstSubTitles = entry->pstSubTitles;
    DlnaDmsDidlAddItem(buf, &item, 5, 0, 1, entry->ulItemUpdatedId);
    DlnaDidlAppendRootEnd(buf);
    return DlnaStrBuffDetach(buf);
}
