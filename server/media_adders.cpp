// File adders: folder chain and item of a photo, music or video file.
#include "server/media_adders.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>

#include "contentdb/db.h"
#include "contentdb/writers.h"
#include "core/log.h"
#include "server/dms_callbacks.h"
#include "server/dms_handle.h"
#include "server/scanner.h"

namespace {

// Stores a photo, music or video file as a chain of folder records with one item record at its
// end. One set of helpers serves the three kinds: a MediaKind row picks the rules, the lookup
// table and the log name, and the public adders only choose the row. A file add runs in a fixed
// order: copy the URI, check the server and the file, get the port name, open a savepoint, find or
// build the folders, add the item, commit. Each new record goes through AddRecord, which sets the
// process-wide scan values under gMetaDataMutex for that one write.
constexpr size_t kUriMax = 1024;

// What differs between the three kinds.
struct MediaKind {
    const char *name;
    uint32_t folderRule;
    // The item rule must fit the record struct that the public adder of this kind takes, because
    // AddItem passes the record on as an untyped pointer.
    uint32_t itemRule;
    uint32_t uriTable;
    const char *uriColumn;
};
const MediaKind kPhoto{"photo", DLNA_DB_RULE_PHOTO_FOLDER, DLNA_DB_RULE_PHOTO_ITEM, DLNA_TBL_SB_IMAGE_ITEM,
                       "PhotoURI"};
const MediaKind kMusic{"music", DLNA_DB_RULE_MUSIC_FOLDER, DLNA_DB_RULE_MUSIC_ITEM, DLNA_TBL_SB_AUDIO_ITEM,
                       "MusicURI"};
const MediaKind kVideo{"video", DLNA_DB_RULE_VIDEO_FOLDER, DLNA_DB_RULE_VIDEO_ITEM, DLNA_TBL_SB_VIDEO_ITEM,
                       "VideoURI"};

// Writers that still read the process-wide scan flag and port see this
// add's values for as long as it holds gMetaDataMutex (every writer runs
// under it), and the previous values afterwards.
class WriterGlobals {
public:
    // The mutex is recursive, so a caller that already holds it, such as the scanner with an open
    // write batch, can still come through here.
    WriterGlobals(const DlnaDBAddContext *context) : lock_(gMetaDataMutex) {
        savedFlag_ = gbSharedDirInvk.exchange(context && context->bFromSharedDir ? 1 : 0);
        memcpy(savedPort_, g_acConnectedPort, sizeof savedPort_);
        const char *port = context && context->pcConnectedPort ? context->pcConnectedPort : "";
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand. A missing port becomes an empty string, which keeps the previous port name out of
        // this record.
        strncpy(g_acConnectedPort, port, sizeof g_acConnectedPort - 1);
        g_acConnectedPort[sizeof g_acConnectedPort - 1] = '\0';
    }
    // The body runs before lock_ is released, so the old values are back before another thread can
    // take gMetaDataMutex.
    ~WriterGlobals() {
        memcpy(g_acConnectedPort, savedPort_, sizeof savedPort_);
        gbSharedDirInvk.store(savedFlag_);
    }
    WriterGlobals(const WriterGlobals &) = delete;
    WriterGlobals &operator=(const WriterGlobals &) = delete;

private:
    std::lock_guard<std::recursive_mutex> lock_;
    uint32_t savedFlag_;
    char savedPort_[DLNA_CONNECTED_PORT_LEN];
};

// The record is output as well as input: callers read the object id from word 1 afterwards. The
// globals object needs its name, since an unnamed temporary would restore the old values before
// the write starts.
uint32_t AddRecord(uint32_t rule, uint32_t parentId, DlnaDBRecordItem *item, const DlnaDBAddContext *context) {
    item->astWord[DLNA_DB_WORD_CONTEXT].pvRecord = context;
    DlnaDBRecordItem *items[] = {item};
    DlnaDBAddRecordsParam request{1, items};
    WriterGlobals globals(context);
    return DlnaDBAddRecords(rule, parentId, &request);
}

// Walks the path one component at a time, each folder becoming the parent of the next. For
// "/mnt/a/b.jpg" with end at index 6, the first round adds "mnt" and moves position to 4, the
// second adds "a" and moves it to 6, which ends the loop. It opens no savepoint, so undoing a
// chain that fails half way is up to the caller.
uint32_t AddFolders(const MediaKind &kind, const char *position, const char *end, uint32_t parentId,
                    const DlnaDBAddContext *context, uint32_t *outFolderId) {
    if (!position || !end || !outFolderId)
        return DLNA_RET_FAILURE;
    if (position >= end)
        return DLNA_DMS_FOLDER_CHAIN_END;
    while (position < end) {
        if (*position != '/') {
            DLNA_LOGE("Did not find '/' at the beginning of folder in path= %s.", position);
            return DLNA_RET_FAILURE;
        }
        // The search covers position + 1 up to and including end. The last component is therefore
        // found only when end itself points at a "/".
        const char *next = static_cast<const char *>(memchr(position + 1, '/', static_cast<size_t>(end - position)));
        if (!next) {
            DLNA_LOGE("Did not find '/' at the end of folder in path= %s.", position);
            return DLNA_RET_FAILURE;
        }
        std::string name(position + 1, next);
        DlnaDBRecordItem item{};
        item.astWord[0].pcText = name.c_str();
        uint32_t ret = AddRecord(kind.folderRule, parentId, &item, context);
        if (ret != DLNA_RET_SUCCESS && ret != DLNA_RET_ALREADY_PRESENT) {
            DLNA_LOGE("Adding folder= %s to DB failed.", name.c_str());
            return DLNA_RET_FAILURE;
        }
        // Only a newly created folder raises its parent's child count; counting a reused one again
        // would make the number drift from the real children.
        if (ret == DLNA_RET_SUCCESS &&
            DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, parentId, 0, 1) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Failed to Update in DB, childcount of folder id = %u.", parentId);
            return DLNA_RET_FAILURE;
        }
        // Word 1 is read for new and reused folders alike, so the writer has to fill it in on
        // DLNA_RET_ALREADY_PRESENT too.
        parentId = item.astWord[1].ulValue;
        position = next;
    }
    *outFolderId = parentId;
    return DLNA_RET_SUCCESS;
}

uint32_t AddItem(const MediaKind &kind, const char *fileName, uint32_t folderId, const void *rec,
                 const DlnaDBAddContext *context, uint32_t *outObjectId) {
    // The row is filled only to learn whether the MIME table knows the extension; its contents are
    // not used here.
    DlnaDmsMimeRow row;
    if (!fileName || !DlnaCheckMimeTypeInDms(DlnaGetExtension(fileName), &row)) {
        DLNA_LOGE("Input file %s extension is invalid  ", fileName ? fileName : "(null)");
        // Despite its name, this code reports a null file name or an unknown extension, not a lack
        // of memory.
        return DLNA_RET_OUT_OF_MEMORY;
    }
    DlnaDBRecordItem item{};
    item.astWord[0].pcText = fileName;
    item.astWord[5].pvRecord = rec;
    uint32_t ret = AddRecord(kind.itemRule, folderId, &item, context);
    if (ret != DLNA_RET_SUCCESS) {
        if (ret != DLNA_RET_ALREADY_PRESENT)
            DLNA_LOGE("Adding %s item to DB failed= %s.", kind.name, fileName);
        // DLNA_RET_ALREADY_PRESENT is passed on without an error log, because a repeated scan
        // meets stored files as a matter of course.
        return ret;
    }
    if (outObjectId)
        *outObjectId = item.astWord[1].ulValue;
    return DLNA_RET_SUCCESS;
}

// The server runs, and (while no upload is pending) the URI names a file.
uint32_t CheckFile(const MediaKind &kind, const std::string &uri) {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    if (!pgstDlnaDmsHdl || !pgstDlnaDmsHdl->bIsRunning) {
        DLNA_LOGE("DMS is not init.");
        return DLNA_RET_FAILURE;
    }
    // An upload's file is added before its data arrives.
    if (pgstDlnaDmsHdl->pstDefaultUploadContainer)
        return DLNA_RET_SUCCESS;
    // The test above is for the container itself, not for a pending entry: while that pointer is
    // set, adds of all three kinds skip the checks below.
    struct stat st {};
    if (stat(uri.c_str(), &st) != 0) {
        DLNA_LOGE("Failed to get the stat details of the %s file to be added::%s", kind.name, uri.c_str());
        return DLNA_RET_FAILURE;
    }
    if (S_ISDIR(st.st_mode)) {
        DLNA_LOGE("Given input path :%s is dir not file ", uri.c_str());
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// port: the folders' port name when the caller asked for it already, else
// NULL (asked here).
uint32_t AddFile(const MediaKind &kind, const DlnaString &uriText, const void *rec, const DlnaDBAddContext *context,
                 uint32_t *outObjectId, const std::string *knownPort = nullptr) {
    if (!uriText.pucBuf)
        return DLNA_RET_FAILURE;
    // The text need not be terminated: strnlen stops at ulLen, or earlier at a NUL byte. The local
    // copy gives the terminated string that the later steps point into.
    std::string uri(reinterpret_cast<const char *>(uriText.pucBuf),
                    strnlen(reinterpret_cast<const char *>(uriText.pucBuf), uriText.ulLen));
    if (uri.size() >= kUriMax)
        return DLNA_RET_FAILURE;
    uint32_t ret = CheckFile(kind, uri);
    std::string port = knownPort ? *knownPort : std::string();
    // A failed file check returns before the application is asked for a port. CheckFile has
    // released its own lock by then, so the call adds no lock of this function's.
    if (ret != DLNA_RET_SUCCESS || (!knownPort && (ret = DlnaDmsConnectedPortOf(uri, &port)) != DLNA_RET_SUCCESS))
        return ret;
    size_t slash = uri.rfind('/');
    if (slash == std::string::npos) {
        DLNA_LOGE(" strrchr returns null pointer");
        return DLNA_RET_FAILURE;
    }
    // Works on a copy so that the caller's context stays unchanged. The port set next replaces any
    // port the caller's context carried, and its text lives in the local string, which outlasts
    // both writes.
    DlnaDBAddContext local = context ? *context : DlnaDBAddContext{};
    local.pcConnectedPort = port.empty() ? nullptr : port.c_str();
    std::string dir = uri.substr(0, slash);
    if (DlnaDBCreateTransactionwithSavePoint() != DLNA_RET_SUCCESS)
        return DLNA_RET_FAILURE;
    uint32_t folder = 0;
    // A directory that is already stored gives its folder id directly and the chain walk is
    // skipped. Otherwise the chain is built from File_System down.
    if (DlnaDBIsDirExitst(dir.c_str(), kind.uriTable, kind.uriColumn, &folder) != DLNA_RET_SUCCESS) {
        DLNA_LOGI("new dir:%s", dir.c_str());
        ret = AddFolders(kind, uri.c_str(), uri.c_str() + slash, DLNA_DB_FILE_SYSTEM_ID, &local, &folder);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Failed to add in DB, folder = %s.", dir.c_str());
            // Also takes back the folders and child counts that the chain wrote before it failed.
            DlnaDBRollbackTransactionToSavePoint();
            return ret;
        }
    }
    ret = AddItem(kind, uri.c_str() + slash + 1, folder, rec, &local, outObjectId);
    if (ret != DLNA_RET_SUCCESS) {
        if (ret != DLNA_RET_ALREADY_PRESENT)
            DLNA_LOGE("Failed to add in DB, %s item = %s.", kind.name, uri.c_str());
        // An item that is already present is rolled back too, so folders created in this call do
        // not remain without it.
        DlnaDBRollbackTransactionToSavePoint();
        return ret;
    }
    // AddItem has set *outObjectId by now, so callers may use the id only when the result is 0.
    if (DlnaDBCommitTransaction() != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Failed Commit ");
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

}  // namespace

uint32_t DlnaDmsConnectedPortOf(const std::string &uri, std::string *port) {
    // The slot is read once into a local, so the null check and the call use the same function
    // even if the slot is changed in between.
    DlnaGetDirConnectedPortInd fn = g_stDlnaDmsIndHdl.pFnDlnaGetDirConnectedPortInd.load();
    port->clear();
    if (!fn)
        return DLNA_RET_SUCCESS;
    char buffer[DLNA_CONNECTED_PORT_LEN] = {0};
    // The slot gets no buffer size, so it has to stay within DLNA_CONNECTED_PORT_LEN bytes,
    // terminator included.
    int32_t rc = fn(uri.c_str(), buffer);
    if (rc != 0) {
        DLNA_LOGE("dlnaDirConnectedPort the path %s failed. With an error Code--:%d", uri.c_str(), rc);
        return DLNA_RET_FAILURE;
    }
    buffer[sizeof buffer - 1] = '\0';
    *port = buffer;
    return DLNA_RET_SUCCESS;
}

// Passing the address of port, even of an empty one, tells AddFile that the question was already
// asked, so the slot is not called again.
uint32_t DlnaDmsAddPhotoWithPort(const DlnaDmsPhotoMediaInfo *rec, const std::string &port, uint32_t *outObjectId,
                                 const DlnaDBAddContext *context) {
    return rec ? AddFile(kPhoto, rec->stPhotoURI, rec, context, outObjectId, &port)
               : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsAddMusicWithPort(const DlnaDmsMusicMediaInfo *rec, const std::string &port, uint32_t *outObjectId,
                                 const DlnaDBAddContext *context) {
    return rec ? AddFile(kMusic, rec->stMusicURI, rec, context, outObjectId, &port)
               : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsAddVideoWithPort(const DlnaDmsVideoMediaInfo *rec, const std::string &port, uint32_t *outObjectId,
                                 const DlnaDBAddContext *context) {
    return rec ? AddFile(kVideo, rec->stVideoURI, rec, context, outObjectId, &port)
               : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

// Without a known port AddFile calls the application's slot itself, so this form is not for use
// inside a write batch.
uint32_t DlnaDmsAddPhotoToFileSystem(const DlnaDmsPhotoMediaInfo *rec, uint32_t *outObjectId,
                                     const DlnaDBAddContext *context) {
    return rec ? AddFile(kPhoto, rec->stPhotoURI, rec, context, outObjectId) : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsAddMusicToFileSystem(const DlnaDmsMusicMediaInfo *rec, uint32_t *outObjectId,
                                     const DlnaDBAddContext *context) {
    return rec ? AddFile(kMusic, rec->stMusicURI, rec, context, outObjectId) : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

uint32_t DlnaDmsAddVideoToFileSystem(const DlnaDmsVideoMediaInfo *rec, uint32_t *outObjectId,
                                     const DlnaDBAddContext *context) {
    return rec ? AddFile(kVideo, rec->stVideoURI, rec, context, outObjectId) : static_cast<uint32_t>(DLNA_RET_FAILURE);
}

// Runs without a savepoint or file check of its own and hands the context on as it is, so the
// caller supplies the transaction and the port name.
uint32_t DlnaDmsAddPhotoFoldersToDB(const char *position, const char *end, uint32_t parentId,
                                    const DlnaDBAddContext *context, uint32_t *outFolderId) {
    return AddFolders(kPhoto, position, end, parentId, context, outFolderId);
}

uint32_t DlnaDmsAddMusicFodersToDB(const char *position, const char *end, uint32_t parentId,
                                   const DlnaDBAddContext *context, uint32_t *outFolderId) {
    return AddFolders(kMusic, position, end, parentId, context, outFolderId);
}

uint32_t DlnaDmsAddVideoFodersToDB(const char *position, const char *end, uint32_t parentId,
                                   const DlnaDBAddContext *context, uint32_t *outFolderId) {
    return AddFolders(kVideo, position, end, parentId, context, outFolderId);
}

// Adds just the item record below a folder that must already exist; the transaction is the
// caller's here as well.
uint32_t DlnaDmsAddPhotoItemToDB(const char *fileName, uint32_t folderId, const DlnaDmsPhotoMediaInfo *rec,
                                 const DlnaDBAddContext *context, uint32_t *outObjectId) {
    return AddItem(kPhoto, fileName, folderId, rec, context, outObjectId);
}

uint32_t DlnaDmsAddMusicItemToDB(const char *fileName, uint32_t folderId, const DlnaDmsMusicMediaInfo *rec,
                                 const DlnaDBAddContext *context, uint32_t *outObjectId) {
    return AddItem(kMusic, fileName, folderId, rec, context, outObjectId);
}

uint32_t DlnaDmsAddVideoItemToDB(const char *fileName, uint32_t folderId, const DlnaDmsVideoMediaInfo *rec,
                                 const DlnaDBAddContext *context, uint32_t *outObjectId) {
    return AddItem(kVideo, fileName, folderId, rec, context, outObjectId);
}
