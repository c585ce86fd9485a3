#include "controller/dmc_response.h"

#include <algorithm>
#include <cstring>

#include "core/ixml_owners.h"
#include "core/log.h"
#include "platform/upnpext/upnpext.h"

namespace {

// Length of the versionless service types ("urn:schemas-upnp-org:service:"
// and the service's name).
constexpr size_t kAvt = 40, kRuiRcu = 41, kRuic = 43, kCds = 45, kRcs = 45, kCms = 46, kSrs = 47, kRemoteKey = 48;
constexpr size_t kByServiceType = 0;  // the GetDeviceProfile row: decided by the service called

struct ResponseRow {
    const char *element;
    uint32_t code;
    size_t prefixLength;
};

// In the order they are tried: Browse, the automatic browse's answer,
// first; a name inside a later one's ("ConnectResponse") after it.
const ResponseRow kResponses[] = {
    {"BrowseResponse", DLNA_DMC_RES_BROWSE, kCds},
    {"CreateRecordScheduleResponse", DLNA_DMC_RES_CREATE_RECORD_SCHEDULE, kSrs},
    {"DeleteRecordScheduleResponse", DLNA_DMC_RES_DELETE_RECORD_SCHEDULE, kSrs},
    {"BrowseRecordSchedulesResponse", DLNA_DMC_RES_BROWSE_RECORD_SCHEDULES, kSrs},
    {"GetRecordScheduleCapabilitiesResponse", DLNA_DMC_RES_GET_RECORD_SCHEDULE_CAPABILITIES, kSrs},
    {"GetDiskSpaceResponse", DLNA_DMC_RES_GET_DISK_SPACE, kSrs},
    {"DisableRecordScheduleResponse", DLNA_DMC_RES_DISABLE_RECORD_SCHEDULE, kSrs},
    {"EnableRecordScheduleResponse", DLNA_DMC_RES_ENABLE_RECORD_SCHEDULE, kSrs},
    {"SetAVTransportURIResponse", DLNA_DMC_RES_SET_AVT_URI, kAvt},
    {"SetNextAVTransportURIResponse", DLNA_DMC_RES_SET_NEXT_AVT_URI, kAvt},
    {"PlayResponse", DLNA_DMC_RES_PLAY, kAvt},
    {"StopResponse", DLNA_DMC_RES_STOP, kAvt},
    {"GetTransportInfoResponse", DLNA_DMC_RES_GET_TRANSPORT_INFO, kCms},
    {"PauseResponse", DLNA_DMC_RES_PAUSE, kAvt},
    {"GetProtocolInfoResponse", DLNA_DMC_RES_GET_PROTOCOL_INFO, kCms},
    {"SetVolumeResponse", DLNA_DMC_RES_SET_VOLUME, kRcs},
    {"SetMuteResponse", DLNA_DMC_RES_SET_MUTE, kRcs},
    {"GetVolumeResponse", DLNA_DMC_RES_GET_VOLUME, kRcs},
    {"GetMuteResponse", DLNA_DMC_RES_GET_MUTE, kRcs},
    {"SeekResponse", DLNA_DMC_RES_SEEK, kAvt},
    {"GetPositionInfoResponse", DLNA_DMC_RES_GET_POSITION_INFO, kAvt},
    {"SearchResponse", DLNA_DMC_RES_SEARCH, kCds},
    {"GetFeatureListResponse", DLNA_DMC_RES_GET_FEATURE_LIST, kCds},
    {"CreateObjectResponse", DLNA_DMC_RES_CREATE_OBJECT, kCds},
    {"DestroyObjectResponse", DLNA_DMC_RES_DESTROY_OBJECT, kCds},
    {"MoveObjectResponse", DLNA_DMC_RES_MOVE_OBJECT, kCds},
    {"ImportResourceResponse", DLNA_DMC_RES_IMPORT_RESOURCE, kCds},
    {"ExportResourceResponse", DLNA_DMC_RES_EXPORT_RESOURCE, kCds},
    {"StopTransferResourceResponse", DLNA_DMC_RES_STOP_TRANSFER_RESOURCE, kCds},
    {"GetTransferProgressResponse", DLNA_DMC_RES_GET_TRANSFER_PROGRESS, kCds},
    {"X_AddContainerResponse", DLNA_DMC_RES_ADD_CONTAINER, kCds},
    {"X_DeleteContainerResponse", DLNA_DMC_RES_DELETE_CONTAINER, kCds},
    {"X_UpdateContainerResponse", DLNA_DMC_RES_UPDATE_CONTAINER, kCds},
    {"X_UpdateItemResponse", DLNA_DMC_RES_UPDATE_ITEM, kCds},
    {"QueryChannelUsabilityResponse", DLNA_DMC_RES_QUERY_CHANNEL_USABILITY, kCds},
    {"GetDeviceProfileResponse", DLNA_DMC_RES_GET_DEVICE_PROFILE, kByServiceType},
    {"DisConnectResponse", DLNA_DMC_RES_DISCONNECT, kRuic},
    {"ConnectResponse", DLNA_DMC_RES_CONNECT, kRuic},
    {"SendKeyEventResponse", DLNA_DMC_RES_SEND_KEY_EVENT, kRuiRcu},
    {"SendTextEventResponse", DLNA_DMC_RES_SEND_TEXT_EVENT, kRuiRcu},
    {"GetTextValueResponse", DLNA_DMC_RES_GET_TEXT_VALUE, kRuiRcu},
    {"GetCursorStatusResponse", DLNA_DMC_RES_GET_CURSOR_STATUS, kRuiRcu},
    {"GetKorvexIdResponse", DLNA_DMC_RES_GET_KORVEX_ID, kAvt},
    {"X_DVQ_RemoteKeyResponse", DLNA_DMC_RES_REMOTE_KEY, kRemoteKey},
    {"GetSearchCapabilitiesResponse", DLNA_DMC_RES_GET_SEARCH_CAPABILITIES, kRemoteKey},
    {"SetTransformsResponse", DLNA_DMC_RES_SET_TRANSFORMS, kRcs},
};
static_assert(sizeof kResponses / sizeof kResponses[0] == 46, "the known responses");

size_t DeviceProfilePrefix(const char *serviceType) {
    return std::strcmp(serviceType, "urn:schemas-upnp-org:service:RemoteUIClient:1") == 0 ? kRuic : kRuiRcu;
}

}  // namespace

uint32_t DlnaDmcGetActionResType(IXML_Document *response, const char *serviceType) {
    if (!response || !serviceType) {
        DLNA_LOGE("Action result Doc is NULL");
        return DLNA_DMC_RES_UNKNOWN;
    }
    const size_t length = std::strlen(serviceType);
    for (const ResponseRow &row : kResponses) {
        size_t prefix = row.prefixLength == kByServiceType ? DeviceProfilePrefix(serviceType) : row.prefixLength;
        // Two rows name a prefix longer than the service's type (GetTransportInfo
        // of AVTransport:1, GetSearchCapabilities of ContentDirectory:1): they
        // then compare the whole type.
        prefix = std::min(prefix, length);
        DlnaXmlNodeList found(sdk::ixmlDocument_getElementsByTagNameNSStrStr(response, serviceType, prefix, row.element));
        if (found) {
            DLNA_LOGV("Response element %s found", row.element);
            return row.code;
        }
    }
    return DLNA_DMC_RES_UNKNOWN;
}
