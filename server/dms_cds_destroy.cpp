// ContentDirectory DestroyObject: deletes a shared item's file, its upload
// entry when it still has one, and its records. Only files inside a shared
// directory or the upload directory are ever unlinked (checked on the real
// path of the file's directory), restricted objects stay, and a reference
// loses only its own row: the target keeps its file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "contentdb/delete_cascade.h"
#include "contentdb/readers.h"
#include "contentdb/results.h"
#include "contentdb/web_lookups.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/dms_uploads.h"

namespace {

std::string RealPath(const std::string &path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool Below(const std::string &dir, const std::string &path) {
    if (dir.empty())
        return false;
    std::string prefix = dir.back() == '/' ? dir : dir + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// Whether the file's directory, resolved, lies in a shared directory or in
// the upload directory.
bool InsideServedDirs(const std::string &file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return false;
    std::string name = file.substr(slash + 1);
    std::string dir = RealPath(slash == 0 ? "/" : file.substr(0, slash));
    if (dir.empty() || name.empty() || name == "." || name == "..")
        return false;
    std::string resolved = dir + "/" + name;
    std::vector<std::string> roots;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!pgstDlnaDmsHdl)
            return false;
        for (uint32_t i = 0; i < pgstDlnaDmsHdl->ulSharedDirCount; ++i)
            if (pgstDlnaDmsHdl->apcSharedDirs[i])
                roots.emplace_back(pgstDlnaDmsHdl->apcSharedDirs[i]);
        if (g_DLNADefaultDownloadContainerName)
            roots.emplace_back(g_DLNADefaultDownloadContainerName);
    }
    for (const std::string &root : roots)
        if (Below(RealPath(root), resolved))
            return true;
    return false;
}

int32_t Handle(DlnaActionInfo *info) {
    DlnaMallocText idText(DlnaGetStr(info->pstActionRequest, "ObjectID"));
    if (!idText)
        return DlnaDmsFail(info, 402, "Invalid Args");
    int32_t id = 0;
    if (!DlnaDmsParsePositiveId(idText.get(), &id)) {
        DLNA_LOGE("Obbject Id 0 is root directory cant destroy.");
        return DlnaDmsFail(info, 402, "Invalid Args");
    }
    DlnaDBResult *read = nullptr;
    if (DlnaDBGetMetadata(static_cast<uint32_t>(id), &read) != 0)
        return DlnaDmsFail(info, 701, "No such object");
    DlnaDBResultPtr entry(read);
    DlnaDBCommonFields common{};
    DlnaMallocText file(DlnaDBGetItemUri(static_cast<uint32_t>(id), nullptr));
    struct stat st {};
    if (!DlnaDBGetCommonFields(entry.get(), &common) || !file || lstat(file.get(), &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return DlnaDmsFail(info, 701, "No such object");
    if (common.iRestricted == 1)
        return DlnaDmsFail(info, 711, "Restricted object");
    bool reference = common.iReferenceID != -1;
    if (!reference) {
        if (!InsideServedDirs(file.get())) {
            DLNA_LOGE("Destroying Item %sFailed .", file.get());
            return DlnaDmsFail(info, 714, "No such resource");
        }
        // The path itself is unlinked: a symlink loses the link, not its target.
        if (unlink(file.get()) != 0 && errno != ENOENT) {
            DLNA_LOGE("Removing Source File-  %s, Failed", file.get());
            return DlnaDmsFail(info, 714, "No such resource");
        }
        DLNA_LOGI("Removed Source File-  %s.", file.get());
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsDeleteEntryFromLinkedList(id);
    }
    gbSharedDirInvk = 1;
    uint32_t deleted = DlnaDBDmsDeleteFile(id);
    gbSharedDirInvk = 0;
    if (deleted != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Deleting File From DB Failed.");
        return DlnaDmsFail(info, 714, "No such resource");
    }
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsSetCdsChanged();
    DlnaDmsScheduleTransferRemovalForEntry(id, kDlnaDmsAnyUpdateId);
    return 0;
}

}  // namespace

int32_t DlnaDmsCdsDestroyObject(DlnaActionInfo *info) { return DlnaDmsGuarded<Handle>(info); }

void DlnaDmsSendSystemUpdateIdEvent() {
    std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
    DlnaDmsSetCdsChanged();
}
