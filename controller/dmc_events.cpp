// Event processing: GENA events of tracked servers and renderers turned
// into the application's callbacks, the hand-off of SystemUpdateID to the
// content cache and the restart of a changed server's browse.
//
// Runs on the SDK's callback threads with gGetContentMutex held by the
// caller; the application's callbacks are deferred (controller/
// dmc_deferred.h) and so run after the caller has released the lock.
#include <cstdlib>
#include <cstring>
#include <string>

#include "controller/dmc_browse.h"
#include "controller/dmc_deferred.h"
#include "controller/dmc_events.h"
#include "controller/dmc_handle.h"
#include "core/config.h"
#include "core/convert.h"
#include "core/dispatch.h"
#include "core/log.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "dlna_dmr.h"

namespace {

// Marks a device for which no update id has been stored yet.
constexpr uint32_t kNoUpdateId = 0xFFFFFFFFu;

// With 7 stored, 8 is newer while 7 and 3 are not. With kNoUpdateId stored any value is accepted,
// 0 included, which a plain comparison would refuse.
bool IsNewer(uint32_t stored, uint32_t value) { return stored == kNoUpdateId || value > stored; }

const char *Value(IXML_Document *doc, const char *name) {
    return doc ? DlnaDocumentGetChildElementValue(doc, name) : nullptr;
}

// The slot as registered when the work runs: a stop in between wipes it.
template <typename Slot>
Slot Current(Slot DlnaDmcIndHdl::*member) {
    // The mutex is recursive, so this also works when deferred work runs at once on a thread that
    // already holds it. The lock ends with this function; the caller then calls the slot without a
    // lock taken here.
    std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
    return DlnaDmcIsRunning() ? g_stDlnaDmcHdl.stIndHdl.*member : nullptr;
}

// "val" and channel ("channel", else "Channel") of the first element of
// that name. 0 found and read; 1 absent; -1 malformed.
int ReadLastChangeValue(IXML_Document *doc, const char *name, int32_t *value, std::string *channel) {
    // The caller's value and channel are written only once both attributes are found, so results 1
    // and -1 leave them as they were.
    DlnaXmlNodeList nodes(ixmlDocument_getElementsByTagName(doc, name));
    if (!nodes || ixmlNodeList_length(nodes.get()) == 0) return 1;
    // Only the first element counts. If a device lists Volume for several channels, the later ones
    // are not read.
    auto *element = reinterpret_cast<IXML_Element *>(ixmlNodeList_item(nodes.get(), 0));
    const char *ch = ixmlElement_getAttribute(element, "channel");
    if (!ch) ch = ixmlElement_getAttribute(element, "Channel");
    if (!ch) {
        DLNA_LOGE("No Channel attribute in %s Element", name);
        return -1;
    }
    const char *val = ixmlElement_getAttribute(element, "val");
    if (!val) {
        DLNA_LOGE("No val Attribute in %s Element", name);
        return -1;
    }
    *channel = ch;
    *value = DlnaConvAscToSInt(val);
    return 0;
}

}  // namespace

// Reads the peer list, so the caller has to hold the content lock. Failure covers a null or
// unknown SID as well as a service outside the standard list, which is why DlnaDmcProcessEvent
// looks the device up again to tell the cases apart.
int32_t DlnaCheckStandardServiceBySid(const char *sid) {
    DlnaPeerDev *dev = sid ? DlnaClientGetDevBySid(&g_stDlnaDmcHdl.stPeers, sid) : nullptr;
    if (!dev) {
        DLNA_LOGE("Failed to get device by Sid :%s", sid ? sid : "");
        return DLNA_RET_FAILURE;
    }
    // A device holds one SID per subscribed service, so the service has to be found before its
    // type can be judged.
    for (const DlnaSrvInfo &service : dev->services)
        if (std::strncmp(service.SID, sid, sizeof service.SID) == 0)
            return DlnaDmcIsStandardServiceType(service.szServiceType.c_str()) ? DLNA_RET_SUCCESS
                                                                               : DLNA_RET_FAILURE;
    return DLNA_RET_FAILURE;
}

// Routes one event by service first and by device type second. Standard services of a server lead
// to the SystemUpdateID and StateUpdateID handlers, those of a renderer to the LastChange and
// KorvexId handlers. The handlers update the device here under the lock and leave the
// application's callbacks to deferred work.
void DlnaDmcProcessEvent(const UpnpEvent *event) {
    if (!event) {
        DLNA_LOGE("Event is NULL");
        return;
    }
    const char *sid = UpnpEvent_get_SID_cstr(event);
    DLNA_LOGI("Event received, SID %s, key %d", sid, UpnpEvent_get_EventKey(event));
    if (DlnaCheckStandardServiceBySid(sid) != DLNA_RET_SUCCESS) {
        // A device we do not track has no service with the SID either.
        if (DlnaClientGetDevBySid(&g_stDlnaDmcHdl.stPeers, sid) &&
            DlnaDmcProcessExtendEvent(event) != DLNA_RET_SUCCESS)
            DLNA_LOGE("DlnaDmcProcessExtendEvent fail");
        return;
    }
    DlnaPeerDev *dev = DlnaClientGetDevBySid(&g_stDlnaDmcHdl.stPeers, sid);
    if (!dev) {
        DLNA_LOGE("Failed to get device by Sid :%s", sid);
        return;
    }
    IXML_Document *doc = UpnpEvent_get_ChangedVariables(event);
    // Copied while dev is known to be valid; the second server step finds the device again by this
    // id.
    const uint32_t id = dev->ulDeviceId;
    switch (dev->enDeviceType) {
    case DLNA_DEVICE_TYPE_DMS:
        if (Value(doc, "SystemUpdateID")) DlnaDmcProcessEventSystemID(event, dev);
        // The re-browse may have dropped the device.
        dev = DlnaClientGetDevByDevId(&g_stDlnaDmcHdl.stPeers, id);
        if (dev && Value(doc, "StateUpdateID")) DlnaDmcProcessEventRecordStateID(event, dev);
        break;
    case DLNA_DEVICE_TYPE_DMR:
        // One event may carry both variables. Each is handled on its own, so a LastChange that
        // cannot be read does not hold back the KorvexId.
        if (Value(doc, "LastChange") && DlnaDmcProcessLastChange(event, id) != DLNA_RET_SUCCESS)
            DLNA_LOGW("Could not process LastChange Event");
        if (Value(doc, "KorvexId")) DlnaDmcProcessEventKorvexId(event, id);
        break;
    default: break;
    }
}

// Works in a fixed order: drop old ids, report transfers, queue the cache update and the peer
// event, then browse again. An old id is a success, not an error. A failed browse removes the
// device, so the caller must not use dev afterwards without looking it up again.
int32_t DlnaDmcProcessEventSystemID(const UpnpEvent *event, DlnaPeerDev *dev) {
    if (!event || !dev) return DLNA_RET_FAILURE;
    IXML_Document *doc = UpnpEvent_get_ChangedVariables(event);
    const char *text = Value(doc, "SystemUpdateID");
    if (!text) return DLNA_RET_FAILURE;
    // Text without leading digits reads as 0, which then passes only if no id has been stored.
    const auto value = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    if (!IsNewer(dev->ulBrowseSystemUpdateId, value)) {
        DLNA_LOGI("Ignoring the Event, Local SytemUpdate Id is Higher");
        return DLNA_RET_SUCCESS;
    }
    // Stored before any further step, so the same id sent again is ignored even if a later step
    // fails.
    dev->ulBrowseSystemUpdateId = value;
    const uint32_t id = dev->ulDeviceId;

    const char *transfers = Value(doc, "TransferIDs");
    if (!transfers) DLNA_LOGV("Unable to Find TransferIDs in the Event Message");
    // Called even without TransferIDs, with null and length 0, so the application hears of each
    // accepted update. The result is not checked, as it does not affect the browse.
    DlnaDmcProcessEventTransferIDs(transfers, transfers ? static_cast<uint32_t>(std::strlen(transfers)) : 0, dev);

    // The whole property set is passed on as text, not just the id, because both the cache and the
    // application read the change from it.
    DOMString printed = doc ? ixmlPrintNode(reinterpret_cast<IXML_Node *>(doc)) : nullptr;
    if (!printed) {
        DLNA_LOGE("Parsing Event Msg Body Failed");
        return DLNA_RET_FAILURE;
    }
    // The copy lets the printed string be freed here and gives the deferred work text that does
    // not depend on the event document.
    std::string propertySet(printed);
    ixmlFreeDOMString(printed);
    // Captures the id instead of dev, since the device may be removed before this runs. The cache
    // is brought up to date before the application is told, and a cache failure does not stop the
    // callback.
    DlnaDmcDefer([id, propertySet] {
        // The content cache's seam: it reads what changed from the text.
        if (gbUseCache.load() &&
            DlnaDmcCacheLastChangeProcess(id, propertySet.c_str(), static_cast<uint32_t>(propertySet.size())) !=
                DLNA_RET_SUCCESS)
            DLNA_LOGE("%s DlnaDmcCacheLastChangeProcess fail", __func__);
        DlnaDmcPeerEventInd slot = Current(&DlnaDmcIndHdl::pFnDlnaDmcPeerEventInd);
        if (!slot) {
            DLNA_LOGI("Peer event indicataion call backis not registered");
            return;
        }
        int32_t ret = slot(id, propertySet.c_str(), static_cast<uint32_t>(propertySet.size()), 0);
        if (ret != 0) DLNA_LOGW("Peer event indicataion call backreturn's error = %lu", static_cast<unsigned long>(ret));
    });

    // Turns off only the automatic browse; the cache and the application have already been served
    // above.
    if (gbDmcAutoBrowseDisable.load()) return DLNA_RET_SUCCESS;
    // A second browse is not started beside the running one. The flag records that the list being
    // fetched is already out of date.
    if (dev->bBrowseInFlight) {
        dev->bReBrowse = 1;
        return DLNA_RET_SUCCESS;
    }
    DLNA_LOGI("Calling Rebrowse");
    if (DlnaDmcRestartBrowse(dev) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("rebrowse failure");
        // Removal takes the device away together with its udn, so the text passed to it has to be
        // a copy.
        const std::string udn = dev->udn;
        DlnaDmcRemoveDevice(DlnaUdnUuid(udn.c_str()));
        return DLNA_RET_FAILURE;
    }
    return DLNA_RET_SUCCESS;
}

// Only queues the callback, so success does not mean that the application has received it. A
// renderer is refused because transfer ids are expected from servers.
int32_t DlnaDmcProcessEventTransferIDs(const char *text, uint32_t length, DlnaPeerDev *dev) {
    if (!dev) return DLNA_RET_FAILURE;
    if (dev->enDeviceType == DLNA_DEVICE_TYPE_DMR) {
        DLNA_LOGE("Device is a DMR, it should not send TransferIDs event. ");
        return DLNA_RET_FAILURE;
    }
    const uint32_t id = dev->ulDeviceId;
    // A std::string cannot tell missing from empty, so this flag keeps the difference: the
    // application gets null for a missing variable and an empty string for an empty one.
    const bool present = text != nullptr;
    // Built from the length, so the text need not end in a zero byte.
    std::string copy = present ? std::string(text, length) : std::string();
    DlnaDmcDefer([id, present, copy] {
        if (DlnaDmcTransferIDsInd slot = Current(&DlnaDmcIndHdl::pfnTransferIDsInd))
            slot(id, present ? copy.c_str() : nullptr, static_cast<uint32_t>(copy.size()), 0);
    });
    return DLNA_RET_SUCCESS;
}

// Follows the same newer-only rule as SystemUpdateID but with a counter of its own, so the two ids
// do not hold each other back. It starts no browse; the application is told the new value.
int32_t DlnaDmcProcessEventRecordStateID(const UpnpEvent *event, DlnaPeerDev *dev) {
    if (!event || !dev) return DLNA_RET_FAILURE;
    const char *text = Value(UpnpEvent_get_ChangedVariables(event), "StateUpdateID");
    if (!text) {
        DLNA_LOGE("Unable to Find StateUpdateID in the Event Message");
        return DLNA_RET_FAILURE;
    }
    const auto value = static_cast<uint32_t>(DlnaConvAscToSInt(text));
    if (!IsNewer(dev->ulStateUpdateId, value)) {
        DLNA_LOGI("Ignoring the Event, Local SytemUpdate Id is Higher");
        return DLNA_RET_SUCCESS;
    }
    // Stored now and not in the deferred work, so a repeat arriving before the callback runs is
    // already recognised as old.
    dev->ulStateUpdateId = value;
    const uint32_t id = dev->ulDeviceId;
    DlnaDmcDefer([id, value] {
        if (DlnaDmcUpdateRecordScheduleInd slot = Current(&DlnaDmcIndHdl::pFnDlnaDmcUpdateRecordScheduleInd))
            slot(id, value, 0);
    });
    return DLNA_RET_SUCCESS;
}

// LastChange is an XML document carried as text inside the property set, hence the second parse.
// The caller owns the returned document. A null result means missing or unreadable, and text is
// then left untouched.
DlnaXmlDoc DlnaDmcParseLastChange(IXML_Document *propertySet, std::string *text) {
    const char *value = Value(propertySet, "LastChange");
    if (!value || !text) return nullptr;
    // The value belongs to the property set; the copy lets the caller keep the text independently
    // of it.
    std::string copy(value);
    IXML_Document *doc = nullptr;
    if (DlnaXmlParsePeerText(copy.c_str(), &doc) != IXML_SUCCESS || !doc) return nullptr;
    *text = std::move(copy);
    return DlnaXmlDoc(doc);
}

// Mute and Volume are each optional, but at least one has to be present. A missing one leaves the
// caller's preset in place, which is how the caller recognises it. Some outputs may already be
// written when this fails, so they are usable only on success.
int32_t DlnaDmcProcessLastChangeResult(IXML_Document *lastChange, int32_t *mute, int32_t *instanceId,
                                       int32_t *volume, uint32_t *channel) {
    if (!lastChange || !mute || !instanceId || !volume || !channel) return DLNA_RET_FAILURE;
    DlnaXmlNodeList instances(ixmlDocument_getElementsByTagName(lastChange, "InstanceID"));
    if (!instances || ixmlNodeList_length(instances.get()) == 0) {
        DLNA_LOGE("No LastChange Attribute in Doc");
        return DLNA_RET_FAILURE;
    }
    // Only the first InstanceID is read, and its number is reported with both values.
    const char *instance =
        ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(ixmlNodeList_item(instances.get(), 0)), "val");
    if (!instance) {
        DLNA_LOGE("No val attribute in InstanceID Element");
        return DLNA_RET_FAILURE;
    }
    *instanceId = DlnaConvAscToSInt(instance);
    // One channel result serves both values. Volume is read last, so its channel is the one mapped
    // when both are present.
    std::string channelName;
    const int muteFound = ReadLastChangeValue(lastChange, "Mute", mute, &channelName);
    // Absent and malformed differ here: without Mute the event can still deliver Volume, while a
    // Mute lacking its channel or val rejects the whole event.
    if (muteFound < 0) return DLNA_RET_FAILURE;
    const int volumeFound = ReadLastChangeValue(lastChange, "Volume", volume, &channelName);
    if (volumeFound < 0) return DLNA_RET_FAILURE;
    // An event that changes something else, such as the transport state alone, ends here as a
    // failure and leads to no callback.
    if (muteFound != 0 && volumeFound != 0) return DLNA_RET_FAILURE;
    // A negative number means the name is unknown. It has to be caught before the cast below,
    // which would turn -1 into 4294967295.
    const int32_t number = DlnaDmrGetChannel(channelName.c_str());
    if (number < 0) {
        DLNA_LOGE("Channel cannot be mapped to Valid Channel types.");
        return DLNA_RET_FAILURE;
    }
    *channel = static_cast<uint32_t>(number);
    return DLNA_RET_SUCCESS;
}

// The text is only tested for null. The lambda does not use it and so does not capture it, which
// means the caller's string may be gone by the time the callback runs.
void DlnaDmcMuteEventIndToUser(const char *text, uint32_t id, int32_t instanceId, int32_t mute, uint32_t channel) {
    if (!text) {
        DLNA_LOGE("Result XML Document is NULL");
        return;
    }
    DlnaDmcDefer([=] {
        DlnaDmcSyncMuteInd slot = Current(&DlnaDmcIndHdl::pFnDlnaDmcSyncMute);
        if (!slot) return;
        // The channel comes before the value in the callback's arguments. The application's return
        // code is logged and changes nothing else.
        int32_t ret = slot(id, static_cast<uint32_t>(instanceId), channel, mute, 0);
        if (ret != 0) DLNA_LOGW("DLNA_DMC_MUTE_IND Return Failure ,Ret code = %d", ret);
    });
}

// The volume is passed on as the renderer reported it, without scaling or a range check.
void DlnaDmcVolumeEventIndToUser(const char *text, uint32_t id, int32_t instanceId, int32_t volume,
                                 uint32_t channel) {
    if (!text) {
        DLNA_LOGE("Result XML Document is NULL");
        return;
    }
    DlnaDmcDefer([=] {
        DlnaDmcSyncVolumeInd slot = Current(&DlnaDmcIndHdl::pFnDlnaDmcSyncVolume);
        if (!slot) return;
        int32_t ret = slot(id, static_cast<uint32_t>(instanceId), channel, volume, 0);
        if (ret != 0) DLNA_LOGW("DLNA_DMC_VOLUME_IND Return Failure ,Ret code = %d", ret);
    });
}

int32_t DlnaDmcProcessLastChange(const UpnpEvent *event, uint32_t id) {
    if (!event) return DLNA_RET_FAILURE;
    // The value -1 stands for not in this event. If only Volume is present with val 25, mute stays
    // -1 and just the volume callback is queued, with 25.
    int32_t mute = -1, instance = -1, volume = -1;
    uint32_t channel = 0xFFFFFFFFu;
    std::string text;
    DlnaXmlDoc doc = DlnaDmcParseLastChange(UpnpEvent_get_ChangedVariables(event), &text);
    if (!doc) {
        DLNA_LOGW("ERROR! LastChangeResponse parsing failed.");
        return DLNA_RET_FAILURE;
    }
    if (DlnaDmcProcessLastChangeResult(doc.get(), &mute, &instance, &volume, &channel) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("parsing lastChange failed");
        return DLNA_RET_FAILURE;
    }
    if (mute != -1) DlnaDmcMuteEventIndToUser(text.c_str(), id, instance, mute, channel);
    if (volume != -1) DlnaDmcVolumeEventIndToUser(text.c_str(), id, instance, volume, channel);
    return DLNA_RET_SUCCESS;
}

// Null is refused before the copy, because building a std::string from a null pointer is
// undefined. The copy then outlives the event document.
int32_t DlnaDmcKorvexIdEventIndToUser(uint32_t id, const char *text) {
    if (!text) {
        DLNA_LOGE("korvexId is NULL");
        return DLNA_RET_FAILURE;
    }
    std::string copy(text);
    DlnaDmcDefer([id, copy] {
        if (DlnaDmcKorvexIdInd slot = Current(&DlnaDmcIndHdl::pfnKorvexIdInd)) slot(id, copy.c_str(), 0);
    });
    return DLNA_RET_SUCCESS;
}

int32_t DlnaDmcProcessEventKorvexId(const UpnpEvent *event, uint32_t id) {
    if (!event) return DLNA_RET_FAILURE;
    // The type is checked again here because this function can be called without the routing in
    // DlnaDmcProcessEvent.
    DlnaPeerDev *dev = DlnaClientGetDevBySid(&g_stDlnaDmcHdl.stPeers, UpnpEvent_get_SID_cstr(event));
    if (!dev || dev->enDeviceType != DLNA_DEVICE_TYPE_DMR) {
        DLNA_LOGE("Its DMS, it should not send EventKorvexId event.");
        return DLNA_RET_FAILURE;
    }
    // A missing variable arrives as null and comes back as a failure from the call.
    return DlnaDmcKorvexIdEventIndToUser(id, Value(UpnpEvent_get_ChangedVariables(event), "KorvexId"));
}

// Handles services outside the standard list without knowing their variables: each property
// becomes a name and value pair. It is all or nothing, so one unreadable property means that no
// callback is made.
int32_t DlnaDmcProcessExtendEvent(const UpnpEvent *event) {
    if (!event) return DLNA_RET_FAILURE;
    IXML_Document *doc = UpnpEvent_get_ChangedVariables(event);
    // The search uses the literal name with its prefix, so a property set written with another
    // prefix gives no entries and is refused.
    DlnaXmlNodeList properties(doc ? ixmlDocument_getElementsByTagName(doc, "e:property") : nullptr);
    if (!properties) {
        DLNA_LOGE("get property nodelist fail");
        return DLNA_RET_FAILURE;
    }
    const unsigned long count = ixmlNodeList_length(properties.get());
    if (count < 1) {
        DLNA_LOGE("property count is invalid");
        return DLNA_RET_FAILURE;
    }
    // Copied now: the application gets the list after the lock is released.
    std::vector<std::pair<std::string, std::string>> vars;
    for (unsigned long i = 0; i < count; ++i) {
        // The first child may be white space between tags, so the loop below moves on to the first
        // element. Further elements in the same property are not read.
        IXML_Node *var = ixmlNode_getFirstChild(ixmlNodeList_item(properties.get(), i));
        while (var && ixmlNode_getNodeType(var) != eELEMENT_NODE) var = ixmlNode_getNextSibling(var);
        // The value is the element's first child node. An empty element has none, and the event is
        // then refused.
        IXML_Node *textNode = var ? ixmlNode_getFirstChild(var) : nullptr;
        const char *value = textNode ? ixmlNode_getNodeValue(textNode) : nullptr;
        if (!var || !value) {
            DLNA_LOGE("ixmlNode_getFirstChild fail: i=%d", static_cast<int>(i));
            return DLNA_RET_FAILURE;
        }
        vars.emplace_back(ixmlNode_getNodeName(var), value);
    }
    DlnaDmcDefer([event, vars] {
        DlnaDmcEventNotifyInd slot = Current(&DlnaDmcIndHdl::pFnDlnaDmcEventNotifyInd);
        if (!slot) {
            DLNA_LOGE("DLNA_DMC_EVENT_NOTIFY_IND is null");
            return;
        }
        // These arrays only point into vars, which the lambda owns. They are valid during the
        // callback, so the application has to copy what it wants to keep.
        std::vector<char *> names, values;
        for (const auto &v : vars) {
            names.push_back(const_cast<char *>(v.first.c_str()));
            values.push_back(const_cast<char *>(v.second.c_str()));
        }
        // Names and values match by index: properties A=1 and B=2 give names A, B, values 1, 2 and
        // a count of 2.
        DlnaParamsList list{names.data(), values.data(), static_cast<int32_t>(vars.size())};
        if (slot(event, &list, 0) != 0) DLNA_LOGE("DLNA_DMC_EVENT_NOTIFY_IND error");
    });
    return DLNA_RET_SUCCESS;
}

// Checks the structure only; the contents of the objDel entries are not read. On failure the flag
// is left as it was.
int32_t DlnaDmcParseLastDel(IXML_Document *propertySet, uint32_t *flag) {
    if (!propertySet || !flag) return DLNA_RET_FAILURE;
    DlnaXmlNodeList nodes(ixmlDocument_getElementsByTagName(propertySet, "LastDel"));
    if (nodes && ixmlNodeList_length(nodes.get()) > 0) {
        for (IXML_Node *child = ixmlNode_getFirstChild(ixmlNodeList_item(nodes.get(), 0)); child;
             child = ixmlNode_getNextSibling(child)) {
            // Text nodes such as white space are skipped, and a single element of another name is
            // enough to refuse the document.
            if (ixmlNode_getNodeType(child) == eELEMENT_NODE &&
                std::strcmp(ixmlNode_getNodeName(child), "objDel") != 0) {
                DLNA_LOGE("Invalid LastDel Property  Doc");
                return DLNA_RET_FAILURE;
            }
        }
    }
    *flag = 1;
    return DLNA_RET_SUCCESS;
}
