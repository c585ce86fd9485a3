// The Remote UI control point's synchronous calls: the action send, and
// Connect, DisConnect, GetDeviceProfile and the refresh of RemoteUIClient.
#include <upnptools.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "controller/dmc_response.h"
#include "core/bringup.h"
#include "core/client_request.h"
#include "core/convert.h"
#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "rui/ruic_handle.h"
#include "rui/ruicp_handle.h"

namespace {

constexpr uint32_t kResGetDeviceProfile = 25;
constexpr uint32_t kResDisConnect = 26;
constexpr uint32_t kResConnect = 27;

int32_t SendConnection(uint32_t deviceId, const DlnaString *requested, const char *action, uint32_t expected) {
    if (!requested || (!requested->pucBuf && requested->ulLen != 0)) return DLNA_RET_INVALID_PARAM;
    if (!RuiRuicCPIsRunning()) return DLNA_RET_NOT_STARTED;
    std::string value;
    try {
        value = requested->pucBuf ? RuiCountedText(requested) : std::string();
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
    const char *names[] = {"RequestedConnections"};
    const char *values[] = {value.c_str()};
    uint32_t type = DLNA_DMC_RES_UNKNOWN;
    int32_t ret = RuiRuicCPSendAction(deviceId, action, kRuiRuicServiceType, names, values, 1, &type, nullptr);
    if (ret == 0 && type != expected) DLNA_LOGW("%s answered with response type %u", action, type);
    return ret;
}

// Fills one node from the "<protocol " piece starting at piece. false when
// the piece has no short name.
bool ReadProfile(const char *piece, RuiDeviceProfile *node) {
    DlnaMallocText shortName(GetValWithBeginAndEnd(piece, "shortName=\"", "\""));
    if (!shortName) return false;
    auto copyCut = [](char *to, size_t size, const char *from) {
        size_t length = strnlen(from, size - 1);
        std::memcpy(to, from, length);
        to[length] = '\0';
    };
    copyCut(node->aucShortName, sizeof node->aucShortName, shortName.get());
    if (DlnaMallocText v{GetValWithBeginAndEnd(piece, "version=", ",")}) copyCut(node->aucVersion, sizeof node->aucVersion, v.get());
    if (DlnaMallocText v{GetValWithBeginAndEnd(piece, "displayWidth=", ",")}) node->ulDisplayWidth = std::strtoul(v.get(), nullptr, 10);
    if (DlnaMallocText v{GetValWithBeginAndEnd(piece, "displayHeight=", ",")}) node->ulDisplayHeight = std::strtoul(v.get(), nullptr, 10);
    if (DlnaMallocText v{GetValWithBeginAndEnd(piece, "imageEncoding=", ",")})
        copyCut(node->aucImageEncoding, sizeof node->aucImageEncoding, v.get());
    if (DlnaMallocText v{GetValWithBeginAndEnd(piece, "serverVolumeControl=", ",")}) {
        if (std::strcmp(v.get(), "TRUE") == 0) node->ulServerVolumeControl = 1;
        if (std::strcmp(v.get(), "FALSE") == 0) node->ulServerVolumeControl = 0;
    }
    if (DlnaMallocText v{GetValWithBeginAndEnd(piece, "videoViewPortRequired=", "<")}) {
        if (std::strncmp(v.get(), "TRUE", 4) == 0) node->ulVideoViewPortRequired = 1;
        if (std::strncmp(v.get(), "FALSE", 5) == 0) node->ulVideoViewPortRequired = 0;
    }
    return true;
}

}  // namespace

char *GetValWithBeginAndEnd(const char *text, const char *begin, const char *end) {
    if (!text || !begin || !end) return nullptr;
    const char *start = std::strstr(text, begin);
    if (!start) return nullptr;
    start += std::strlen(begin);
    const char *stop = std::strstr(start, end);
    if (!stop) return nullptr;
    return strndup(start, static_cast<size_t>(stop - start));
}

int32_t RuiRuicCPSendAction(uint32_t deviceId, const char *actionName, const char *serviceType,
                            const char *const *names, const char *const *values, int32_t count,
                            uint32_t *responseType, IXML_Document **response) {
    if (!actionName || !serviceType || count < 0 || (count > 0 && (!names || !values))) return DLNA_RET_FAILURE;
    std::string controlUrl, type;
    UpnpClient_Handle client;
    {
        std::lock_guard<std::recursive_mutex> lock(gRuicCPGetContentMutex);
        if (g_stRuiRuicCPHdl.ulDeviceInit != 1) return DLNA_RET_FAILURE;
        DlnaPeerDev *dev = DlnaClientGetDevByDevId(&g_stRuiRuicCPHdl.stPeers, deviceId);
        if (!dev) {
            DLNA_LOGE("No Rui peer device with ulDeviceId = %u", deviceId);
            return DLNA_RET_FAILURE;
        }
        DlnaSrvInfo *service = DlnaClientGetServiceInfo(dev, serviceType);
        if (!service) {
            DLNA_LOGE("Device=%u doesn't support the service= \"%s\". ", deviceId, serviceType);
            return DLNA_RET_FAILURE;
        }
        controlUrl = service->controlURL;
        type = service->szServiceType;
        client = g_stRuiRuicCPHdl.hClient;
    }
    DlnaXmlDoc action;
    int ret = DlnaClientBuildAction(actionName, serviceType, names, values, count, &action);
    if (ret != UPNP_E_SUCCESS) return ret;
    // No lock of the control point is held across the call: one silent
    // device must not hold up the calls to the others.
    IXML_Document *answer = nullptr;
    ret = UpnpSendAction(client, controlUrl.c_str(), type.c_str(), nullptr, action.get(), &answer);
    DlnaXmlDoc owned(answer);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("%s to Rui device %u failed, UPNP error = %d", actionName, deviceId, ret);
        return ret;
    }
    if (responseType) *responseType = DlnaDmcGetActionResType(owned.get(), type.c_str());
    if (response) *response = owned.release();
    return UPNP_E_SUCCESS;
}

extern "C" int32_t RuiApiRuicCPConnect(uint32_t deviceId, const DlnaString *requested) {
    return SendConnection(deviceId, requested, "Connect", kResConnect);
}

extern "C" int32_t RuiApiRuicCPDisConnect(uint32_t deviceId, const DlnaString *requested) {
    return SendConnection(deviceId, requested, "DisConnect", kResDisConnect);
}

extern "C" int32_t RuiApiRuicCPGetDeviceProfile(uint32_t deviceId, RuiDeviceProfile *head, const uint32_t *selector) {
    if (!head) return DLNA_RET_INVALID_PARAM;
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUICP)) return DLNA_RET_NOT_STARTED;
    const char *serviceType;
    if (!selector)
        serviceType = kRuiRuicServiceType;
    else if (*selector == 1)
        serviceType = kRuiRcucServiceType;
    else
        return DLNA_RET_FAILURE;
    uint32_t type = DLNA_DMC_RES_UNKNOWN;
    IXML_Document *raw = nullptr;
    int32_t ret = RuiRuicCPSendAction(deviceId, "GetDeviceProfile", serviceType, nullptr, nullptr, 0, &type, &raw);
    DlnaXmlDoc answer(raw);
    if (ret != 0 || type != kResGetDeviceProfile || !answer) return DLNA_RET_FAILURE;
    const char *profile = DlnaDocumentGetChildElementValue(answer.get(), "deviceprofile");
    if (!profile) return DLNA_RET_SUCCESS;
    RuiDeviceProfile *previous = head;
    for (const char *piece = std::strstr(profile, "<protocol "); piece; piece = std::strstr(piece + 1, "<protocol ")) {
        RuiDeviceProfile *node = previous->pstNext;
        const bool fresh = node == nullptr;
        if (fresh) {
            node = static_cast<RuiDeviceProfile *>(std::calloc(1, sizeof(RuiDeviceProfile)));
            if (!node) return DLNA_RET_FAILURE;
        }
        if (!ReadProfile(piece, node)) {
            if (fresh) std::free(node);
            return DLNA_RET_FAILURE;
        }
        if (fresh) previous->pstNext = node;
        previous = node;
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiApiRuicCPRefreshDeviceList(void) {
    if (!RuiRuicCPIsRunning()) return DLNA_RET_FAILURE;
    return DlnaCommonRuicCPSendMSearch(RuiRuicCPGetClientHandle());
}
