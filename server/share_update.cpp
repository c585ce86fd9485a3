// Changes the application reports inside shared directories: files or
// whole directories deleted or added; and the adds of a directory's folder
// chain and of a shared file or directory.
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>

#include "contentdb/delete_cascade.h"
#include "contentdb/shared_dirs.h"
#include "contentdb/writers.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "server/dms_handle.h"
#include "server/media_adders.h"
#include "server/scanner.h"
#include "server/share_api.h"

namespace {

// Applies the file and directory changes an application reports, and turns paths into calls to the
// scanner, the item adder and the folder chain adder. DlnaDmsUpdateSharedFilesToDB walks the
// records in order and hands each to the delete or the add path, polling the stop flag between
// records and between files. Deletes hold gMetaDataMutex while they work; adds take no lock here.
// The outcome of a single record is at most logged, so one bad record does not hold up the next.
constexpr size_t kPathLimit = 1024;  // a joined path must be shorter

std::string NameOf(const DlnaString &name) {
    const char *chars = reinterpret_cast<const char *>(name.pucBuf);
    // The buffer need not end in NUL: the name stops at ulLen or at the first NUL, whichever comes
    // first.
    return std::string(chars, strnlen(chars, name.ulLen));
}

bool ValidDirPath(const char *path) {
    if (!path) {
        DLNA_LLOGE("NULL Param is Passed.");
        return false;
    }
    size_t length = strlen(path);
    if (length < 1 || length > DLNA_DMS_DIR_PATH_MAX) {
        DLNA_LLOGE("Directory Path is NULL.");
        return false;
    }
    return true;
}

bool Stopping() { return gbToStopDms.load() != 0; }

void DeleteChanges(const DlnaDmsUpdateFileInfo &r) {
    uint32_t folder = 0;
    // The directory must already have a folder in the database, whose id the deletes below need.
    // Without one there is nothing to delete and the record is dropped.
    if (DlnaDmsCheckDirExist(r.pucDirPath, &folder) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Can't find dir Entry to be deleted");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    int32_t id = static_cast<int32_t>(folder);
    if (r.ulOperateScope == DLNA_DMS_UPDATE_SCOPE_FILES) {
        // A null name array makes the loop run zero times. The stop flag is read before each file,
        // so a stop takes effect once the current file is done.
        for (uint32_t i = 0; i < r.ulFileCount && r.pstFileName && !Stopping(); ++i) {
            // An entry without a name must be skipped: a null name passed to
            // DlnaDBDmsHandleDeleteFiles asks for the whole directory content, as the directory
            // case below does.
            if (!r.pstFileName[i].pucBuf)
                continue;
            std::string name = NameOf(r.pstFileName[i]);
            if (DlnaDBDmsHandleDeleteFiles(r.pucDirPath, id, name.c_str()) != DLNA_RET_SUCCESS)
                DLNA_LOGE("Deleting %s of %s failed", name.c_str(), r.pucDirPath);
        }
        return;
    }
    // The folders go only once nothing is left in them.
    if (DlnaDBDmsHandleDeleteFiles(r.pucDirPath, id, nullptr) == DLNA_RET_SUCCESS)
        DlnaDmsDelPhyContainerDB(folder);
    else
        DLNA_LOGE("Deleting the content of %s failed; its folders stay", r.pucDirPath);
}

void AddChanges(const DlnaDmsUpdateFileInfo &r) {
    // Bounded at kPathLimit, so an overlong path yields 1024 and is refused without being read to
    // its end.
    size_t dirLength = strnlen(r.pucDirPath, kPathLimit);
    if (dirLength < 1 || dirLength >= kPathLimit) {
        DLNA_LOGE("Directory Path is NULL/ Greater Than Max Value .");
        return;
    }
    uint32_t id = 0;
    if (r.ulOperateScope == DLNA_DMS_UPDATE_SCOPE_DIR) {
        DlnaDBDmsHandleAddFiles(r.pucDirPath, nullptr, &id, 0);
        return;
    }
    for (uint32_t i = 0; i < r.ulFileCount && r.pstFileName && !Stopping(); ++i) {
        // Unlike in DeleteChanges, an entry without a name has a meaning here: it scans the whole
        // directory.
        if (!r.pstFileName[i].pucBuf) {
            DlnaDBDmsHandleAddFiles(r.pucDirPath, nullptr, &id, 0);
            continue;
        }
        std::string name = NameOf(r.pstFileName[i]);
        // The 1 stands for the joining slash. With a directory of 1000 bytes, a 22-byte name gives
        // 1023 and passes, while 23 bytes give 1024 and only that file is skipped.
        if (dirLength + 1 + name.size() >= kPathLimit) {
            DLNA_LOGE("Directory + FileName Path  Length is Greater Than Max Value .");
            continue;
        }
        DlnaDBDmsHandleAddFiles(r.pucDirPath, name.c_str(), &id, 0);
    }
}

}  // namespace

uint32_t DlnaDmsDBAddEmptyDirToDB(const char *dirPath, uint32_t appendSlash, uint32_t *outFolderId,
                                  const DlnaDBAddContext *context) {
    if (!dirPath)
        return DLNA_RET_FAILURE;
    size_t length = strlen(dirPath);
    if (length < 1 || length > DLNA_DMS_DIR_PATH_MAX) {
        DLNA_LLOGE("Directory Path is NULL.");
        return DLNA_RET_FAILURE;
    }
    std::string path(dirPath, length);
    if (appendSlash && path.back() != '/')
        path += '/';
    // Splits at the last slash. "/media/photo" with appendSlash set becomes "/media/photo/" and
    // the name part is "/"; "/media/photo/a.jpg" without it gives "/a.jpg". No slash can be found
    // only when appendSlash is 0.
    size_t last = path.rfind('/');
    if (last == std::string::npos) {
        DLNA_LLOGE("strrchr returns null pointer");
        return DLNA_RET_FAILURE;
    }
    uint32_t folder = 0;
    // The second argument points into the same string as the first, so path must not change before
    // this call returns.
    uint32_t ret = DlnaDmsAddPhotoFoldersToDB(path.c_str(), path.c_str() + last, DLNA_DB_FILE_SYSTEM_ID, context,
                                              &folder);
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LLOGE("Failed to add in DB... the folder = %s", path.c_str());
        return ret;
    }
    // Written only on success; after a failure the caller's variable keeps its old value.
    if (outFolderId)
        *outFolderId = folder;
    return DLNA_RET_SUCCESS;
}

uint32_t DlnaDBDmsHandleAddFiles(const char *dirPath, const char *fileName, uint32_t *outObjectId,
                                 uint32_t pathIsFile) {
    DLNA_LLOGI("pucFileName=%s.pucDirPath=%s ", fileName ? fileName : "(null)", dirPath ? dirPath : "(null)");
    if (!ValidDirPath(dirPath))
        return DLNA_RET_FAILURE;
    if (!fileName) {
        std::string dir(dirPath);
        // The size test keeps the root "/" intact, which would otherwise become an empty path.
        if (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        // A scan has no single object to report, so outObjectId is left untouched on this branch.
        return DlnaDmsAddItemAndContainerToDB(dir.c_str(), 0);
    }
    std::string full(dirPath);
    // When pathIsFile is set, fileName serves only to select the single-file branch; its text is
    // not used. Reading back() needs a non-empty string, which ValidDirPath has ensured.
    if (!pathIsFile) {
        if (full.back() != '/')
            full += '/';
        full += fileName;
    }
    if (full.size() >= kPathLimit) {
        DLNA_LLOGE("file path not existing in path= %s.", full.c_str());
        return DLNA_RET_FAILURE;
    }
    // A file that is not there cannot be added: say so rather than answer
    // success with nothing stored.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted, while directories and
    // devices are refused.
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        DLNA_LLOGE("file is not existing in path= %s.", full.c_str());
        return DLNA_RET_FAILURE;
    }
    // The name comes from the full path, so both ways of calling give the last component:
    // "/media/a.jpg" yields "a.jpg".
    const char *slash = strrchr(full.c_str(), '/');
    const char *name = slash ? slash + 1 : full.c_str();
    return DlnaDmsAddItemToDB(full.c_str(), name, static_cast<uint64_t>(st.st_size), outObjectId);
}

uint32_t DlnaDmsUpdateSharedFilesToDB(const DlnaDmsUpdateFileInfo *records, int32_t count) {
    for (int32_t i = 0; records && i < count && !Stopping(); ++i) {
        const DlnaDmsUpdateFileInfo &r = records[i];
        // Records without a path or with a scope beyond the known ones are passed over, as are
        // those whose flag is neither delete nor add.
        if (!r.pucDirPath || r.ulOperateScope > DLNA_DMS_UPDATE_SCOPE_DIR)
            continue;
        if (r.ulOperateFlag == DLNA_DMS_UPDATE_DELETE)
            DeleteChanges(r);
        else if (r.ulOperateFlag == DLNA_DMS_UPDATE_ADD)
            AddChanges(r);
    }
    return DLNA_RET_SUCCESS;
}
