// Device profiles of the Remote UI client device: the list the application
// keeps through the API, the device-profile document and GetDeviceProfile.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <string>

#include "core/log.h"
#include "rui/ruic_handle.h"

namespace {

std::mutex gRuicDeviceProfileMutex;
// Copies of the application's profiles in the order added, pstNext unused.
std::list<RuiDeviceProfile> g_stllRuicDeviceProfile;

const char kFixedProfileFormat[] =
    "<protocol shortName=\"%s\">\r\n\t<protocolInfo>\r\n\t\tversion=2.1,\r\n\t\tdisplayWidth=640,\r\n\t\t"
    "displayHeight=480,\r\n\t\timageEncoding=JPEG&PNG,\r\n\t\tserverVolumeControl=TRUE,\r\n\t\t"
    "videoViewPortRequired=TRUE\r\n\t</protocolInfo>\r\n</protocol>\r\n";

const char *Bool(uint32_t v) { return v == 1 ? "TRUE" : "FALSE"; }

void CopyCut(char *to, size_t size, const char *from) {
    size_t length = strnlen(from, size - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

std::string ProfilePiece(const RuiDeviceProfile &p) {
    char piece[320];
    std::snprintf(piece, sizeof piece,
                  "<protocol shortName=\"%s\">\r\n\t<protocolInfo>\r\n\t\tversion=%s,\r\n\t\tdisplayWidth=%u,\r\n\t\t"
                  "displayHeight=%u,\r\n\t\timageEncoding=%s,\r\n\t\tserverVolumeControl=%s,\r\n\t\t"
                  "videoViewPortRequired=%s\r\n\t</protocolInfo>\r\n</protocol>\r\n",
                  p.aucShortName, p.aucVersion, p.ulDisplayWidth, p.ulDisplayHeight, p.aucImageEncoding, Bool(p.ulServerVolumeControl),
                  Bool(p.ulVideoViewPortRequired));
    return piece;
}

int32_t CountArguments(const UpnpActionRequest *request) {
    IXML_Document *doc = UpnpActionRequest_get_ActionRequest(request);
    IXML_Node *action = doc ? ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(doc)) : nullptr;
    while (action && ixmlNode_getNodeType(action) != eELEMENT_NODE) action = ixmlNode_getNextSibling(action);
    int32_t count = 0;
    for (IXML_Node *c = action ? ixmlNode_getFirstChild(action) : nullptr; c; c = ixmlNode_getNextSibling(c))
        if (ixmlNode_getNodeType(c) == eELEMENT_NODE) ++count;
    return count;
}

}  // namespace

char *BuildRuicDeviceProfile(const char *serviceType) {
    try {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(gRuicDeviceProfileMutex);
            if (g_stllRuicDeviceProfile.empty()) {
                const char *shortName = nullptr;
                if (serviceType && std::strcmp(serviceType, kRuiRuicServiceType) == 0) shortName = "WFD-RUI";
                if (serviceType && std::strcmp(serviceType, kRuiRcucServiceType) == 0) shortName = "RCU";
                if (!shortName) return nullptr;
                char piece[320];
                std::snprintf(piece, sizeof piece, kFixedProfileFormat, shortName);
                return strdup(piece);
            }
            text = "<protocols>";
            for (const RuiDeviceProfile &p : g_stllRuicDeviceProfile) text += ProfilePiece(p);
            text += "</protocols>";
        }
        return strdup(text.c_str());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void RuiRuicFreeDeviceProfiles() {
    std::lock_guard<std::mutex> lock(gRuicDeviceProfileMutex);
    g_stllRuicDeviceProfile.clear();
}

int32_t RuiRuicGetDeviceProfile(DlnaActionInfo *info) {
    if (CountArguments(info->pstActionRequest) != 0) return RuiFail(info, 402, "Invalid Args");
    char *profile = BuildRuicDeviceProfile(info->pcServiceType);
    if (!profile) return RuiFail(info, 603, "Out of Memory");
    int32_t ret = DlnaAddParamToActionResponse(info, "deviceprofile", profile);
    std::free(profile);
    return ret;
}

extern "C" int32_t RuiApiRuicAddDeviceProfile(const RuiDeviceProfile *profile) {
    if (!profile) return DLNA_RET_FAILURE;
    RuiDeviceProfile copy{};
    CopyCut(copy.aucShortName, sizeof copy.aucShortName, profile->aucShortName);
    CopyCut(copy.aucVersion, sizeof copy.aucVersion, profile->aucVersion);
    CopyCut(copy.aucImageEncoding, sizeof copy.aucImageEncoding, profile->aucImageEncoding);
    copy.ulDisplayWidth = profile->ulDisplayWidth;
    copy.ulDisplayHeight = profile->ulDisplayHeight;
    copy.ulServerVolumeControl = profile->ulServerVolumeControl;
    copy.ulVideoViewPortRequired = profile->ulVideoViewPortRequired;
    copy.pstNext = nullptr;
    std::lock_guard<std::mutex> lock(gRuicDeviceProfileMutex);
    for (const RuiDeviceProfile &p : g_stllRuicDeviceProfile)
        if (std::strcmp(p.aucShortName, copy.aucShortName) == 0) {
            DLNA_LOGE("Device profile %s is already listed", copy.aucShortName);
            return DLNA_RET_FAILURE;
        }
    try {
        g_stllRuicDeviceProfile.push_back(copy);
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiApiRuicRemoveDeviceProfile(const char *shortName) {
    if (!shortName) return DLNA_RET_FAILURE;
    std::lock_guard<std::mutex> lock(gRuicDeviceProfileMutex);
    for (auto it = g_stllRuicDeviceProfile.begin(); it != g_stllRuicDeviceProfile.end(); ++it)
        if (std::strcmp(it->aucShortName, shortName) == 0) {
            g_stllRuicDeviceProfile.erase(it);
            break;
        }
    return DLNA_RET_SUCCESS;
}
