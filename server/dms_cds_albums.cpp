// The vendor album actions (X_AddContainer, X_DeleteContainer,
// X_UpdateContainer, X_UpdateItem): checked here, carried out by the
// application through its callbacks; and MoveObject, which the server does
// not offer.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contentdb/relation_lookup.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "server/dms_action_common.h"
#include "server/dms_callbacks.h"
#include "server/dms_cds.h"

namespace {

using HeapText = std::unique_ptr<char, decltype(&std::free)>;

// Ids of one X_UpdateItem at most; further ones are not kept.
constexpr size_t kMaxItemIds = 100;

HeapText Arg(DlnaActionInfo *info, const char *name) {
    return HeapText(DlnaGetStr(info->pstActionRequest, name), std::free);
}

// The callback's answer as the action's.
int32_t Answered(DlnaActionInfo *info, int32_t rc) {
    if (rc != 0) {
        DLNA_LOGE("Callback returned error = %u", static_cast<uint32_t>(rc));
        return DlnaDmsFail(info, 805, "Callback returned Failure");
    }
    return 0;
}

// A decimal object id of the list (no sign, fits an ObjectId).
bool ParseId(const std::string &text, int32_t *id) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return false;
    *id = static_cast<int32_t>(value);
    return true;
}

// "12,15,30" into the application's ids of those objects, in list order;
// false at the first element that names no shared object of the
// application.
bool MapIdList(const char *list, std::vector<uint32_t> *mapped) {
    const char *p = list;
    while (*p && mapped->size() < kMaxItemIds) {
        const char *comma = std::strchr(p, ',');
        std::string element = comma ? std::string(p, comma) : std::string(p);
        int32_t objectId = 0;
        uint32_t appId = 0;
        if (!ParseId(element, &objectId) || DlnaDBMapPeerObjectToAppId(objectId, &appId) != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Mapping ObjectId = %s to SingleBoxId failed.", element.c_str());
            return false;
        }
        mapped->push_back(appId);
        if (!comma)
            break;
        p = comma + 1;  // a trailing comma ends the list
    }
    return true;
}

bool ParseInOut(const char *text, int32_t *value) {
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int32_t DlnaDmsCdsAddContainer(DlnaActionInfo *info) {
    HeapText name = Arg(info, "AlbumName");
    if (!name)
        return DlnaDmsFail(info, 402, "Invalid Args");
    DlnaDmsAddContainerInd add = g_stDlnaDmsIndHdl.pFnDlnaDmsAddContainerInd.load();
    if (!add)
        return DlnaDmsFail(info, 801, "AddContainer Callback Not Registered");
    return Answered(info, add(name.get(), 0));
}

int32_t DlnaDmsCdsDeleteContainer(DlnaActionInfo *info) {
    HeapText name = Arg(info, "AlbumName");
    if (!name)
        return DlnaDmsFail(info, 402, "Invalid Args");
    DlnaDmsDeleteContainerInd del = g_stDlnaDmsIndHdl.pFnDlnaDmsDeleteContainerInd.load();
    if (!del)
        return DlnaDmsFail(info, 802, "DeleteContainer Callback Not Registered");
    return Answered(info, del(name.get(), 0));
}

int32_t DlnaDmsCdsUpdateContainer(DlnaActionInfo *info) {
    HeapText name = Arg(info, "AlbumName");
    HeapText newName = Arg(info, "AlbumNewName");
    if (!name || !newName)
        return DlnaDmsFail(info, 402, "Invalid Args");
    DlnaDmsUpdateContainerInd update = g_stDlnaDmsIndHdl.pFnDlnaDmsUpdateContainerInd.load();
    if (!update)
        return DlnaDmsFail(info, 803, "UpdateContainer Callback Not Registered");
    return Answered(info, update(name.get(), newName.get(), 0));
}

int32_t DlnaDmsCdsUpdateItem(DlnaActionInfo *info) {
    HeapText name = Arg(info, "AlbumName");
    HeapText list = Arg(info, "ObjectIdsList");
    HeapText inOutText = Arg(info, "ItemInOut");
    if (!name || !list || !inOutText)
        return DlnaDmsFail(info, 402, "Invalid Args");
    std::vector<uint32_t> mapped;
    mapped.reserve(kMaxItemIds);
    if (!MapIdList(list.get(), &mapped))
        return DlnaDmsFail(info, 500, "Internal Server Error");
    int32_t inOut = 0;
    if (!ParseInOut(inOutText.get(), &inOut)) {
        DLNA_LOGE("Invalid Value in Inout Argument");
        return 1;  // answered 401 by the dispatcher
    }
    DlnaDmsUpdateItemInd update = g_stDlnaDmsIndHdl.pFnDlnaDmsUpdateItemInd.load();
    if (!update)
        return DlnaDmsFail(info, 804, "UpdateItem Callback Not Registered");
    return Answered(info, update(name.get(), mapped.data(), static_cast<uint32_t>(mapped.size()), inOut, 0));
}

int32_t DlnaDmsCdsMoveObject(DlnaActionInfo *info) {
    DLNA_LOGI("This Action is Not Supported ON DB");
    return DlnaDmsFail(info, 602, "Optional Action Not Implemented");
}
