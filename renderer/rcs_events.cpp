// RenderingControl LastChange: the Event document built with the SDK's
// DOM, the 180 ms job for changes made by actions, and the player's own
// mute and volume reports, evented at once.
#include <upnptools.h>

#include <new>
#include <string>

#include "core/convert.h"
#include "core/lifecycle.h"
#include "core/rcs_event_template.h"
#include "core/log.h"
#include "renderer/dmr_handle.h"
#include "core/ixml_owners.h"
#include "renderer/dmr_timer.h"

namespace {

// The changes that can be evented; the initial event uses it as its mask, and the timer job tests
// against it.
constexpr uint32_t kRcsAllBits = kRcsMute | kRcsVolume | kRcsPreset;

// Borrows both texts: they must outlive the AppendElement call, which hands them to the DOM.
struct Attribute {
    const char *name;
    const char *value;
};

// A new element belongs to nobody until it is appended. Each failure after its creation therefore
// frees it here, while after success the parent's tree owns it and it must not be freed
// separately.
bool AppendElement(IXML_Document *doc, IXML_Element *parent, const char *name,
                   std::initializer_list<Attribute> attributes) {
    IXML_Element *element = ixmlDocument_createElement(doc, name);
    if (!element)
        return false;
    for (const Attribute &a : attributes) {
        if (ixmlElement_setAttribute(element, a.name, a.value) != IXML_SUCCESS) {
            ixmlElement_free(element);
            return false;
        }
    }
    if (ixmlNode_appendChild(reinterpret_cast<IXML_Node *>(parent), reinterpret_cast<IXML_Node *>(element)) !=
        IXML_SUCCESS) {
        ixmlElement_free(element);
        return false;
    }
    return true;
}

// The variables under InstanceID: all of them, or those of the mask.
bool AppendVariables(IXML_Document *doc, IXML_Element *instance, bool initial) {
    // Reads the shared state without taking the lock itself; the timer job and the player's
    // reports already hold gDmrDataMutex when they get here.
    const DlnaDmrHdl &h = gstDlnaDmrHdl;
    // With only kRcsVolume set, the event carries Volume and VolumeDB and nothing else; an initial
    // event carries every variable whatever the mask holds.
    const uint32_t mask = initial ? kRcsAllBits : h.ulRcsChangeMask;
    const char *mute = h.iMute != 0 ? "1" : "0";
    const std::string volume = std::to_string(h.iVolume);
    const char *preset = h.ulPresetName == kPresetFactoryDefaults ? "FactoryDefaults" : "InstallationDefaults";
    const char *muteChannel = g_strDlnaDmrMuteChannel.c_str();
    const char *volumeChannel = g_strDlnaDmrVolumeChannel.c_str();
    if ((mask & kRcsMute) && !AppendElement(doc, instance, "Mute", {{"channel", muteChannel}, {"val", mute}}))
        return false;
    // The two volume elements go together under one bit. VolumeDB is a constant "0" and does not
    // follow the stored volume.
    if ((mask & kRcsVolume) &&
        !(AppendElement(doc, instance, "Volume", {{"channel", volumeChannel}, {"val", volume.c_str()}}) &&
          AppendElement(doc, instance, "VolumeDB", {{"channel", volumeChannel}, {"val", "0"}})))
        return false;
    // The list of presets is fixed, so it has no mask bit and appears only in the initial event.
    if (initial && !AppendElement(doc, instance, "PresetNameList", {{"val", "FactoryDefaults,InstallationDefaults"}}))
        return false;
    if ((mask & kRcsPreset) && !AppendElement(doc, instance, "A_ARG_TYPE_PresetName", {{"val", preset}}))
        return false;
    return true;
}

// Wraps the finished LastChange text in a property set and notifies with the recorded handle and
// UDN. The caller holds gDmrDataMutex, so neither can change during the call.
bool Send(const std::string &lastChange) {
    const DlnaDmrHdl &h = gstDlnaDmrHdl;
    IXML_Document *raw = nullptr;
    int rc = UpnpAddToPropertySet(&raw, "LastChange", lastChange.c_str());
    // Takes ownership before rc is checked, so the property set is freed on the failure path as
    // well.
    DlnaXmlDoc propertySet(raw);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpAddToPropertySet failed, return value = %d", rc);
        return false;
    }
    rc = sdk::UpnpNotifyExt(h.hDevice, h.pcUdn.c_str(), kDlnaDmrRcsServiceId, propertySet.get(), 0);
    if (rc != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpNotifyExt failed for RenderingControl, return value = %d", rc);
        return false;
    }
    return true;
}

// Sends the pending changes; success clears the mask, a failure keeps it
// for the next run.
bool SendChanges() {
    std::string text;
    if (!DlnaDmrCreateRcsNotifyResponse(false, &text) || !Send(text))
        return false;
    // Correct only while the caller keeps gDmrDataMutex from building the text to this line;
    // otherwise a bit set in between would be cleared without having been sent.
    gstDlnaDmrHdl.ulRcsChangeMask = 0;
    return true;
}

// One run of the periodic job; arg is the token it was scheduled with.
void *DlnaDmrRcsEventNotifyTimeout(void *arg) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMR))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    // Tested after the lock is obtained, because the role may have stopped or restarted while this
    // run was waiting. A stale run returns without scheduling, so there are never two chains of
    // jobs.
    if (h.ulInitFlag != 1 || !DlnaDmrTimerRunIsCurrent(arg, h.ullRcsTimerToken))
        return nullptr;
    if (h.ulRcsChangeMask & kRcsAllBits)
        SendChanges();
    // Re-arms even when nothing was pending or sending failed: the mask still holds unsent
    // changes, and the next run tries them again. The call replaces both the id and the token.
    DlnaDmrTimerSchedule(DlnaDmrRcsEventNotifyTimeout, &h.iRcsTimerId, &h.ullRcsTimerToken);
    return nullptr;
}

// The player's report of a mute or volume change that it made itself.
int32_t NotifyPlayerChange(uint32_t channel, int32_t value, bool isMute) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_DMR)) {
        DLNA_LOGE("Stack is not initialized as DMR");
        return DLNA_RET_FAILURE;
    }
    // Checked before anything is stored: a refused report changes nothing.
    DlnaMallocText name(channel <= DLNA_RCS_CHANNEL_T ? DlnaGetChannelString(static_cast<int32_t>(channel)) : nullptr);
    if (!name) {
        DLNA_LOGE("Invalid channel value = %u", channel);
        return DLNA_RET_FAILURE;
    }
    // Only a volume has a range; a mute report takes any number and is reduced to 0 or 1 below.
    if (!isMute && (value < 0 || value > 100)) {
        DLNA_LOGE("Invalid volume %d", value);
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::recursive_mutex> lock(gDmrDataMutex);
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    if (h.ulInitFlag != 1) {
        DLNA_LOGE("DMR Not Init !! ");
        return DLNA_RET_FAILURE;
    }
    // A reference to the member, so the assignment below updates the shared state directly.
    int32_t &stored = isMute ? h.iMute : h.iVolume;
    // Normalised before the comparison: a report of 5 when 1 is stored is no change and sends no
    // event.
    const int32_t newValue = isMute ? (value != 0 ? 1 : 0) : value;
    // An unchanged value also leaves the channel name alone, even if the report names another
    // channel.
    if (stored == newValue)
        return DLNA_RET_SUCCESS;
    stored = newValue;
    (isMute ? g_strDlnaDmrMuteChannel : g_strDlnaDmrVolumeChannel) = name.get();
    h.ulRcsChangeMask |= isMute ? kRcsMute : kRcsVolume;
    // Sends everything pending, not just this change: a volume set by an action shortly before
    // goes out in the same event. If sending fails, the new value and its bit stay, and the timer
    // job retries although the caller gets a failure.
    return SendChanges() ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

}  // namespace

namespace {

// Parses the template, fills an InstanceID element, hangs it under the template's root and prints
// the whole. *text is assigned only at the end, once printing has succeeded.
bool BuildRcsNotifyResponse(bool initial, std::string *text) {
    IXML_Document *raw = nullptr;
    if (ixmlParseBufferEx(kDlnaRcsEventTemplate, &raw) != IXML_SUCCESS) {
        DLNA_LOGE("Parsing the RenderingControl event template failed");
        return false;
    }
    // Owns the document from here on; raw is only borrowed by the calls below.
    DlnaXmlDoc doc(raw);
    auto *event = reinterpret_cast<IXML_Element *>(ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(raw)));
    IXML_Element *instance = ixmlDocument_createElement(raw, "InstanceID");
    if (!event || !instance)
        return false;
    // The instance is filled first and attached last. Whichever of the three steps fails, it is
    // still outside the tree and has to be freed by hand; once attached it goes with the document.
    if (ixmlElement_setAttribute(instance, "val", "0") != IXML_SUCCESS || !AppendVariables(raw, instance, initial) ||
        ixmlNode_appendChild(reinterpret_cast<IXML_Node *>(event), reinterpret_cast<IXML_Node *>(instance)) !=
            IXML_SUCCESS) {
        DLNA_LOGE("Building the RenderingControl event failed");
        ixmlElement_free(instance);
        return false;
    }
    DlnaXmlString printed(ixmlPrintDocument(raw));
    if (!printed)
        return false;
    *text = printed.get();
    return true;
}

}  // namespace

// The strings built on the way can throw std::bad_alloc; it ends here as a plain false, so callers
// have one kind of failure to handle.
bool DlnaDmrCreateRcsNotifyResponse(bool initial, std::string *text) {
    try {
        return BuildRcsNotifyResponse(initial, text);
    } catch (const std::bad_alloc &) {
        DLNA_LOGE("Memory Allocation failure ");
        return false;
    }
}

// Starts the chain of jobs only when none is recorded (id -1), so a repeated call adds no second
// one. Scheduling requires the caller to hold gDmrDataMutex.
void DlnaDmrRcsStartNotifyTimer() {
    DlnaDmrHdl &h = gstDlnaDmrHdl;
    if (h.iRcsTimerId == -1)
        DlnaDmrTimerSchedule(DlnaDmrRcsEventNotifyTimeout, &h.iRcsTimerId, &h.ullRcsTimerToken);
}

// Any non-zero iMute counts as muted.
extern "C" int32_t DlnaApiDmrNotifyMute(uint32_t ulInstanceId, uint32_t ulChannel, int32_t iMute) {
    return NotifyPlayerChange(ulChannel, iMute, true);
}

// iVolume must lie in 0 to 100; anything else is refused with nothing stored.
extern "C" int32_t DlnaApiDmrNotifyVolume(uint32_t ulInstanceId, uint32_t ulChannel, int32_t iVolume) {
    return NotifyPlayerChange(ulChannel, iVolume, false);
}
