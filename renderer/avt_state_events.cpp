// AVTransport LastChange: the property-set text, the moderated 180 ms job,
// the immediate event after a quiet period, and the player's own state
// reports (DlnaApiDmrSetMediaState).
//
// The Event document travels as escaped text inside the LastChange
// element, so a value is escaped twice in the property-set text: once as
// an attribute of the Event document, once more as part of the LastChange
// text. A subscriber that parses both levels gets the value back as set.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/lifecycle.h"
#include "core/log.h"
#include "renderer/dmr_handle.h"
#include "renderer/dmr_timer.h"

namespace {

const char kNotImplemented[] = "NOT_IMPLEMENTED";

// The entity reference of an escaped character, or nullptr.
const char *EntityOf(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
    }
}

// The value escaped once ("&" -> "&amp;") or twice ("&" -> "&amp;amp;"),
// written straight into out: metadata is the bulk of a LastChange, so no
// copy of it is made on the way.
void AppendEscaped(std::string *out, std::string_view value, bool twice) {
    size_t size = out->size();
    for (char c : value) {
        const char *entity = EntityOf(c);
        size += entity ? std::strlen(entity) + (twice ? 4 : 0) : 1;
    }
    if (size > out->capacity())
        out->reserve(std::max(size, 2 * out->capacity()));
    for (char c : value) {
        const char *entity = EntityOf(c);
        if (!entity) {
            *out += c;
            continue;
        }
        if (twice) {
            *out += "&amp;";
            *out += entity + 1;
        } else {
            *out += entity;
        }
    }
}

const char *TrackCount(const DlnaDmrHdl &h) {
    return h.enTransportState == DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT ? "0" : "1";
}

// One evented variable: the mask bit that puts it into the changes form
// (0: only in the initial form) and its value.
struct AvtVariable {
    const char *name;
    uint32_t bit;
    std::string_view (*value)(const DlnaDmrHdl &h);
};

// In the order of both forms.
const AvtVariable kAvtVariables[] = {
    {"TransportState", kAvtTransportState, [](const DlnaDmrHdl &h) -> std::string_view { return DlnaDmrStateText(h.enTransportState); }},
    {"NumberOfTracks", kAvtTrackAndUri, [](const DlnaDmrHdl &h) -> std::string_view { return TrackCount(h); }},
    {"CurrentTrack", kAvtTrackAndUri, [](const DlnaDmrHdl &h) -> std::string_view { return TrackCount(h); }},
    {"AVTransportURI", kAvtTrackAndUri, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcAVTransportURI; }},
    {"CurrentTrackURI", kAvtTrackAndUri, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcAVTransportURI; }},
    {"AVTransportURIMetaData", kAvtUriMetaData, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcAVTransportURIMetaData; }},
    {"CurrentTrackMetaData", kAvtUriMetaData, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcAVTransportURIMetaData; }},
    {"NextAVTransportURI", kAvtNextUri, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcNextAVTransportURI; }},
    {"NextAVTransportURIMetaData", kAvtNextUriMetaData, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcNextAVTransportURIMetaData; }},
    {"CurrentTrackDuration", kAvtTrackDuration, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"TransportStatus", 0, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcTransportStatus; }},
    {"CurrentPlayMode", kAvtPlayMode, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcCurrentPlayMode; }},
    {"TransportPlaySpeed", 0, [](const DlnaDmrHdl &h) -> std::string_view { return h.pcTransportPlaySpeed; }},
    {"CurrentMediaDuration", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"PlaybackStorageMedium", 0, [](const DlnaDmrHdl &h) -> std::string_view {
         return h.enTransportState == DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT ? "NONE" : "NETWORK"; }},
    {"RecordStorageMedium", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"RecordMediumWriteStatus", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"CurrentRecordQualityMode", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"PossiblePlaybackStorageMedia", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"PossibleRecordStorageMedia", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
    {"PossibleRecordQualityModes", 0, [](const DlnaDmrHdl &) -> std::string_view { return kNotImplemented; }},
};

// Sends the changes form; a successful send clears the mask, a failed one
// keeps it for the next run.
void SendChanges() {
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    std::string text;
    if (!DlnaDmrCreateAvtNotifyResponse(false, &text))
        return;
    int rc = sdk::UpnpNotifyExt(h.hDevice, h.pcUdn.c_str(), kDlnaDmrAvtServiceId, text.c_str(), 1);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpNotifyExt failed for AVTransport, return value = %d", rc);
        return;
    }
    h.ulAvtChangeMask = 0;
}

void *DlnaDmrAVTEventNotifyTimeout(void *arg) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMR))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    // A run of a stopped renderer, or one whose job was replaced while it
    // waited for the lock, ends here: no send, no second chain.
    if (h.ulInitFlag != 1 || !DlnaDmrTimerRunIsCurrent(arg, h.ullAvtTimerToken))
        return nullptr;
    if (h.ulAvtChangeMask != 0)
        SendChanges();
    else
        h.ulAvtIdle = 1;
    DlnaDmrTimerSchedule(DlnaDmrAVTEventNotifyTimeout, &h.iAvtTimerId, &h.ullAvtTimerToken);
    return nullptr;
}

// After a quiet period the first change goes out at once and the period
// starts again from now. The recorder holds the data lock, so the job due
// is not taken off the timer (see dmr_timer.h): forgotten, its run ends
// without effect.
void DlnaDmrAvtDoImmediateEventing() {
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    h.ulAvtIdle = 0;
    DlnaDmrTimerForget(&h.iAvtTimerId, &h.ullAvtTimerToken);
    SendChanges();
    DlnaDmrTimerSchedule(DlnaDmrAVTEventNotifyTimeout, &h.iAvtTimerId, &h.ullAvtTimerToken);
}

}  // namespace

namespace {

std::string BuildAvtNotifyResponse(bool initial) {
    const DlnaDmrHdl &h = gstDlnaDmrHdl;
    std::string out;
    out.reserve(2048);
    out += "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\">\r\n<e:property>\r\n<LastChange>\r\n";
    out += "&lt;Event xmlns=\"urn:schemas-upnp-org:metadata-1-0/AVT/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"urn:schemas-upnp-org:metadata-1-0/AVT/"
           "http://www.upnp.org/schemas/av/avt-event-v1-20060531.xsd\"&gt;\r\n";
    out += "&lt;InstanceID val=\"0\"&gt;\r\n";
    if (h.ulInitFlag == 1) {
        for (const AvtVariable &v : kAvtVariables) {
            if (!initial && (v.bit & h.ulAvtChangeMask) == 0)
                continue;
            out += "&lt;";
            out += v.name;
            out += " val=\"";
            AppendEscaped(&out, v.value(h), true);
            out += "\"/&gt;\r\n";
        }
    }
    out += "&lt;/InstanceID&gt;\r\n&lt;/Event&gt;\r\n</LastChange>\r\n</e:property>\r\n";
    // A control point that subscribes after KorvexId was set learns it here:
    // its own change event went out before this subscriber was known.
    if (initial && h.ulInitFlag == 1 && h.pcKorvexId) {
        out += "<e:property>\r\n<KorvexId>";
        AppendEscaped(&out, *h.pcKorvexId, false);
        out += "</KorvexId>\r\n</e:property>\r\n";
    }
    out += "</e:propertyset>\r\n";
    return out;
}

}  // namespace

bool DlnaDmrCreateAvtNotifyResponse(bool initial, std::string *text) {
    try {
        *text = BuildAvtNotifyResponse(initial);
        return true;
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
        return false;
    }
}

void DlnaDmrAvtStartNotifyTimer() {
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    if (h.iAvtTimerId == -1)
        DlnaDmrTimerSchedule(DlnaDmrAVTEventNotifyTimeout, &h.iAvtTimerId, &h.ullAvtTimerToken);
}

void DlnaDmrAvtRecordChange(uint32_t bits) {
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    h.ulAvtChangeMask |= bits;
    if (h.ulAvtIdle == 1)
        DlnaDmrAvtDoImmediateEventing();
}

extern "C" int32_t DlnaApiDmrSetMediaState(uint32_t ulInstanceId, uint32_t ulMediaState) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMR)) {
        DLNA_LOGE("Stack is not initialized as DMR. Media state can be set after stack is initialized");
        return DLNA_RET_FAILURE;
    }
    static const DlnaDmrTransportState kStates[] = {
        DLNA_DMR_TRANSPORT_STATE_PLAYING,
        DLNA_DMR_TRANSPORT_STATE_STOPPED,
        DLNA_DMR_TRANSPORT_STATE_PAUSED_PLAYBACK,
        DLNA_DMR_TRANSPORT_STATE_NO_MEDIA_PRESENT,
    };
    if (ulMediaState >= sizeof kStates / sizeof kStates[0]) {
        DLNA_LOGE("Invalid media state %u", ulMediaState);
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    if (gstDlnaDmrHdl.ulInitFlag != 1) {
        DLNA_LOGE("DMR Not Init !! ");
        return DLNA_RET_FAILURE;
    }
    gstDlnaDmrHdl.enTransportState = kStates[ulMediaState];
    DlnaDmrAvtRecordChange(kAvtTransportState);
    return DLNA_RET_SUCCESS;
}
