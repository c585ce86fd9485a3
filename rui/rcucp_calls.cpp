// RCU calls of the Remote UI control point (keys, text, the remote text
// value and cursor status) and the LastChange events of subscribed
// devices, turned into text and cursor indications.
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "controller/dmc_response.h"
#include "core/convert.h"
#include "core/ixml_owners.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "core/xml_peer_text.h"
#include "core/xml_readers.h"
#include "rui/ruic_handle.h"
#include "rui/ruicp_handle.h"

namespace {

constexpr uint32_t kResSendText = 33;
constexpr uint32_t kResSendKey = 34;
constexpr uint32_t kResGetText = 35;
constexpr uint32_t kResGetCursor = 36;
// A LastChange of this service carries two short variables.
constexpr size_t kMaxLastChange = 64 * 1024;

bool ValidText(const DlnaString *s) { return s && (s->pucBuf || s->ulLen == 0); }

// Sends one RCU action; the response document when asked for.
int32_t Send(uint32_t deviceId, const char *action, const char *const *names, const char *const *values,
             int32_t count, uint32_t expected, DlnaXmlDoc *response) {
    uint32_t type = DLNA_DMC_RES_UNKNOWN;
    IXML_Document *raw = nullptr;
    int32_t ret = RuiRuicCPSendAction(deviceId, action, kRuiRcucServiceType, names, values, count, &type,
                                      response ? &raw : nullptr);
    if (response) response->reset(raw);
    if (ret == 0 && type != expected) DLNA_LOGW("%s answered with response type %u", action, type);
    if (ret == 0 && type != expected && response) response->reset();
    return ret;
}

IXML_Element *FirstElement(IXML_Document *doc, const char *name) {
    DlnaXmlNodeList list(ixmlDocument_getElementsByTagName(doc, name));
    return list ? reinterpret_cast<IXML_Element *>(ixmlNodeList_item(list.get(), 0)) : nullptr;
}

// 0 with the values read; 1 when InstanceID is missing or a value is not
// what it must be.
int32_t RuiRcuCPProcessLastChangeResult(IXML_Document *event, RuiRcuLastChange *out) {
    IXML_Element *instance = FirstElement(event, "InstanceID");
    const char *id = instance ? ixmlElement_getAttribute(instance, "val") : nullptr;
    if (!id || (out->instanceId = DlnaConvAscToSInt(id)) == kDlnaInvalidSInt) return 1;
    if (IXML_Element *cursor = FirstElement(event, "CursorState")) {
        const char *val = ixmlElement_getAttribute(cursor, "val");
        int32_t value = val ? DlnaConvAscToSInt(val) : kDlnaInvalidSInt;
        if (value == kDlnaInvalidSInt) return 1;
        out->cursor = value;
    }
    if (IXML_Element *text = FirstElement(event, "Text")) {
        const char *val = ixmlElement_getAttribute(text, "val");
        if (!val) return 1;
        out->text = val;
    }
    return 0;
}

}  // namespace

int32_t RuiRcuCPReadLastChange(const char *text, RuiRcuLastChange *out) {
    if (!text || !out || std::strlen(text) > kMaxLastChange) return 1;
    IXML_Document *raw = nullptr;
    if (DlnaXmlParsePeerText(text, &raw) != IXML_SUCCESS) return 1;
    DlnaXmlDoc doc(raw);
    try {
        return RuiRcuCPProcessLastChangeResult(doc.get(), out);
    } catch (const std::bad_alloc &) {
        return 1;
    }
}

void RuiRuicCPProcessEvent(std::unique_lock<std::recursive_mutex> &lock, const UpnpEvent *event) {
    if (!event) return;
    DlnaPeerDev *dev = DlnaClientGetDevBySid(&g_stRuiRuicCPHdl.stPeers, UpnpEvent_get_SID_cstr(event));
    if (!dev) {
        DLNA_LOGW("Event for an unknown subscription");
        return;
    }
    if (dev->enDeviceType != DLNA_DEVICE_TYPE_RUIC) return;
    const uint32_t deviceId = dev->ulDeviceId;
    const char *text = DlnaDocumentGetChildElementValue(UpnpEvent_get_ChangedVariables(event), "LastChange");
    if (!text) return;
    RuiRcuLastChange change;
    if (RuiRcuCPReadLastChange(text, &change) != 0) {
        DLNA_LOGE("RCU LastChange of device %u not understood", deviceId);
        return;
    }
    // The indications run without the content lock: the application may
    // make a control-point call from them.
    lock.unlock();
    if (change.cursor)
        if (RuiRcuCPCursorStatusChangedInd slot = g_stRuiRuicCPIndHdl.pFnRuiRcuCPCursorStatusChangedInd.load())
            slot(deviceId, change.instanceId, *change.cursor, 0);
    if (change.text)
        if (RuiRcuCPTextChangedInd slot = g_stRuiRuicCPIndHdl.pFnRuiRcuCPTextChangedInd.load()) {
            DlnaString value{reinterpret_cast<unsigned char *>(change.text->data()),
                             static_cast<uint32_t>(change.text->size())};
            slot(deviceId, change.instanceId, &value, 0);
        }
    lock.lock();
}

extern "C" int32_t RuiRcuCPApiSendText(uint32_t deviceId, uint32_t instanceId, RcuTextSendType type,
                                       const DlnaString *text) {
    if (!ValidText(text)) return DLNA_RET_INVALID_PARAM;
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUICP)) return DLNA_RET_NOT_STARTED;
    const char *sendType;
    switch (type) {
    case RCU_TEXT_SEND_TYPE_APPEND: sendType = "RCU_TEXT_SEND_TYPE_APPEND"; break;
    case RCU_TEXT_SEND_TYPE_REPLACE: sendType = "RCU_TEXT_SEND_TYPE_REPLACE"; break;
    default: return DLNA_RET_INVALID_PARAM;
    }
    try {
        const std::string id = std::to_string(instanceId), value = text->pucBuf ? RuiCountedText(text) : std::string();
        const char *names[] = {"InstanceID", "SendType", "TextValue"};
        const char *values[] = {id.c_str(), sendType, value.c_str()};
        return Send(deviceId, "SendTextEvent", names, values, 3, kResSendText, nullptr);
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
}

extern "C" int32_t RuiRcuCPApiSendKey(uint32_t deviceId, uint32_t instanceId, const DlnaString *key) {
    if (!ValidText(key)) return DLNA_RET_INVALID_PARAM;
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUICP)) return DLNA_RET_NOT_STARTED;
    try {
        const std::string id = std::to_string(instanceId), value = key->pucBuf ? RuiCountedText(key) : std::string();
        const char *names[] = {"InstanceID", "KeyValue"};
        const char *values[] = {id.c_str(), value.c_str()};
        return Send(deviceId, "SendKeyEvent", names, values, 2, kResSendKey, nullptr);
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
}

extern "C" int32_t RuiRcuCPApiGetRemoteText(uint32_t deviceId, uint32_t instanceId, DlnaString *text) {
    if (!text) return DLNA_RET_INVALID_PARAM;
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUICP)) return DLNA_RET_NOT_STARTED;
    const std::string id = std::to_string(instanceId);
    const char *names[] = {"InstanceID"};
    const char *values[] = {id.c_str()};
    DlnaXmlDoc answer;
    if (Send(deviceId, "GetTextValue", names, values, 1, kResGetText, &answer) != 0 || !answer)
        return DLNA_RET_FAILURE;
    *text = DlnaString{nullptr, 0};
    const char *value = DlnaDocumentGetChildElementValue(answer.get(), "TextValue");
    if (!value) return DLNA_RET_SUCCESS;
    char *copy = strdup(value);
    if (!copy) return DLNA_RET_FAILURE;
    *text = DlnaString{reinterpret_cast<unsigned char *>(copy), static_cast<uint32_t>(std::strlen(copy))};
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t RuiRcuCPApiGetRemoteCursorStatus(uint32_t deviceId, uint32_t instanceId, uint32_t *status) {
    if (!status) return DLNA_RET_INVALID_PARAM;
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUICP)) return DLNA_RET_NOT_STARTED;
    const std::string id = std::to_string(instanceId);
    const char *names[] = {"InstanceID"};
    const char *values[] = {id.c_str()};
    DlnaXmlDoc answer;
    if (Send(deviceId, "GetCursorStatus", names, values, 1, kResGetCursor, &answer) != 0 || !answer)
        return DLNA_RET_FAILURE;
    const char *value = DlnaDocumentGetChildElementValue(answer.get(), "CursorStatus");
    if (!value) return DLNA_RET_FAILURE;
    uint32_t number = DlnaConvAscToUInt(value);
    if (number == kDlnaInvalidUInt) return DLNA_RET_FAILURE;
    *status = number != 0 ? 1 : 0;
    return DLNA_RET_SUCCESS;
}
