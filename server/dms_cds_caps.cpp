// ContentDirectory's small actions: the capability texts, GetSystemUpdateID
// and GetFeatureList with its Features document.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/log.h"
#include "server/dms_action_common.h"
#include "server/dms_cds.h"
#include "server/dms_handle.h"

namespace {

// The fixed ids of the default containers that hold channels and EPG events.
constexpr int kChannelGroupId = 5;
constexpr int kEpgRootId = 6;

// The frame of the actions that take no argument.
int32_t AnswerWithoutArguments(DlnaActionInfo *info, const char *name, const char *value) {
    if (DlnaDmsRequestHasArguments(info))
        return DlnaDmsFail(info, 402, "Invalid Args");
    return DlnaDmsAddArgs(info, {{name, value}}) ? 0 : 1;
}

void AppendFeature(std::string *doc, const char *name, int objectId) {
    *doc += "<Feature name=\"";
    *doc += name;
    *doc += "\" version=\"1\">\r\n    <objectIDs>";
    *doc += std::to_string(objectId);
    *doc += "</objectIDs>\r\n</Feature>\r\n";
}

}  // namespace

int32_t DlnaDmsCdsGetSearchCapabilities(DlnaActionInfo *info) {
    return AnswerWithoutArguments(info, "SearchCaps", "upnp:class,@refID,upnp:objectUpdateID");
}

int32_t DlnaDmsCdsGetSortCapabilities(DlnaActionInfo *info) {
    return AnswerWithoutArguments(info, "SortCaps", "dc:date,dc:title");
}

int32_t DlnaDmsCdsGetSystemUpdateId(DlnaActionInfo *info) {
    if (DlnaDmsRequestHasArguments(info))
        return DlnaDmsFail(info, 402, "Invalid Args");
    uint32_t id;
    {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        if (!pgstDlnaDmsHdl || pgstDlnaDmsHdl->bIsRunning != 1) {
            DLNA_LOGE("DMS is not init.");
            return 1;
        }
        id = pgstDlnaDmsHdl->SystemUpdateID;
    }
    return DlnaDmsAddArgs(info, {{"Id", std::to_string(id).c_str()}}) ? 0 : 1;
}

char *DlnaCreateDmsFeatureList() {
    try {
        std::string doc;
        doc.reserve(1024);
        AppendFeature(&doc, "TUNER", kChannelGroupId);
        AppendFeature(&doc, "EPG", kEpgRootId);
        return strdup(doc.c_str());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int32_t DlnaDmsCdsGetFeatureList(DlnaActionInfo *info) {
    if (DlnaDmsRequestHasArguments(info))
        return DlnaDmsFail(info, 402, "Invalid Args");
    char *features = DlnaCreateDmsFeatureList();
    if (!features) {
        DLNA_LOGE("Memory Allocation failure ");
        return DlnaDmsFail(info, 603, "Out of Memory");
    }
    bool added = DlnaDmsAddArgs(info, {{"Features", features}});
    std::free(features);
    return added ? 0 : 1;
}

int32_t DlnaCheckSupportTunerFromDB(char *out) {
    if (!out) {
        DLNA_LOGE("pstChannelGroupIds= null");
        return 1;
    }
    std::strcpy(out, "5");
    return 0;
}

int32_t DlnaCheckSupportEpgFromDB(char *out) {
    if (!out) {
        DLNA_LOGE("pstEpgRootContainerIds= null");
        return 1;
    }
    std::strcpy(out, "6");
    return 0;
}
