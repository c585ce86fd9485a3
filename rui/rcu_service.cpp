// The RUIRCUClient service of the client device: keys and text from a
// remote control point, the text store with its append and replace modes,
// the white-space marker, and the application's reports of its text field
// and cursor.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/convert.h"
#include "core/lifecycle.h"
#include "core/ixml_owners.h"
#include "core/log.h"
#include "core/xml_readers.h"
#include "rui/ruic_handle.h"

namespace {

constexpr const char kMarker[] = "&nbsp";
constexpr size_t kMarkerLen = sizeof kMarker - 1;

constexpr const char *kSendTypeTexts[] = {"RCU_TEXT_SEND_TYPE_APPEND", "RCU_TEXT_SEND_TYPE_REPLACE"};

bool IsBlank(const std::string &text) { return text.find_first_not_of("\n\t\r ") == std::string::npos; }

// A received text that ends with the marker, and holds it nowhere before,
// loses it: that is how a peer sends a text of blanks (or nothing).
std::string WithoutTrailingMarker(const char *received) {
    std::string text(received);
    size_t first = text.find(kMarker);
    if (first != std::string::npos && first + kMarkerLen == text.size()) text.resize(first);
    return text;
}

bool CheckInstanceId(DlnaActionInfo *info) {
    int32_t id = DlnaGetInt(info->pstActionRequest, "InstanceID");
    if (id == kDlnaInvalidSInt) {
        RuiFail(info, 402, "Invalid Args");
        return false;
    }
    if (id != 0) {
        RuiFail(info, 702, "Invalid InstanceID");
        return false;
    }
    return true;
}

DlnaMallocText Arg(const DlnaActionInfo *info, const char *name) {
    return DlnaMallocText(DlnaGetStr(info->pstActionRequest, name));
}

// Whether storing text with type keeps the store within its limit. Caller
// holds gRuicDataMutex.
bool FitsTheStore(RcuTextSendType type, size_t length) {
    const RuiRuicHdl &h = g_stRuiRuicHdl;
    size_t total = type == RCU_TEXT_SEND_TYPE_APPEND ? h.pcTextValue.size() + length : length;
    return total <= RUI_RCU_MAX_TEXT_LEN;
}

// Stores text; caller holds gRuicDataMutex. false when the device is not
// registered or the text would pass the limit.
bool StoreText(RcuTextSendType type, const std::string &text) {
    RuiRuicHdl &h = g_stRuiRuicHdl;
    if (h.ulInitFlag != 1) return false;
    if (type != RCU_TEXT_SEND_TYPE_APPEND && type != RCU_TEXT_SEND_TYPE_REPLACE) return true;  // no change
    if (!FitsTheStore(type, text.size())) {
        DLNA_LOGE("RCU text of %zu bytes refused: the store keeps at most %d", text.size(), RUI_RCU_MAX_TEXT_LEN);
        return false;
    }
    if (type == RCU_TEXT_SEND_TYPE_REPLACE)
        h.pcTextValue = text;
    else
        h.pcTextValue += text;
    h.bHasText = true;
    return true;
}

int32_t RuiRcucSendKey(DlnaActionInfo *info) {
    if (!CheckInstanceId(info)) return 1;
    DlnaMallocText key = Arg(info, "KeyValue");
    if (!key) return RuiFail(info, 402, "Invalid Args");
    if (RuiRcuCKeyEventInd onKey = g_stRuiRuicIndHdl.pFnRuiRcuCkeyEventInd.load())
        if (onKey(0, key.get(), 0) != 0) return RuiFail(info, 500, "Internal Server Error");
    return RuiStartEmptyResponse(info) ? 0 : 1;
}

int32_t RuiRcucSendText(DlnaActionInfo *info) {
    if (!CheckInstanceId(info)) return 1;
    DlnaMallocText sendType = Arg(info, "SendType");
    if (!sendType) return RuiFail(info, 402, "Invalid Args");
    int32_t type = RuiRcucGetSendType(sendType.get());
    if (type < 0) return RuiFail(info, 703, "Invalid Channel");
    DlnaMallocText received = Arg(info, "TextValue");
    if (!received) return RuiFail(info, 601, "Argument Value Out of Range");
    RuiRcuCTextEventInd onText = g_stRuiRuicIndHdl.pFnRuiRcuCTextEventInd.load();
    if (!onText) return RuiStartEmptyResponse(info) ? 0 : 1;

    std::string text = WithoutTrailingMarker(received.get());
    const auto sendAs = static_cast<RcuTextSendType>(type);
    {
        // Checked before the application sees it: a text the store refuses
        // is refused as a whole.
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        if (!FitsTheStore(sendAs, text.size())) return RuiFail(info, 601, "Argument Value Out of Range");
    }
    if (onText(0, sendAs, text.c_str(), 0) != 0) return RuiFail(info, 500, "Internal Server Error");
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    if (!StoreText(sendAs, text)) return RuiFail(info, 601, "Argument Value Out of Range");
    g_stRuiRuicHdl.ulRcuChangeMask |= kRcuTextChanged;
    return RuiStartEmptyResponse(info) ? 0 : 1;
}

int32_t RuiRcucGetText(DlnaActionInfo *info) {
    if (!CheckInstanceId(info)) return 1;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        text = RuiRcuTextForWire();
    }
    return DlnaAddParamToActionResponse(info, "TextValue", text.c_str());
}

int32_t RuiRcucGetCursorStatus(DlnaActionInfo *info) {
    if (!CheckInstanceId(info)) return 1;
    uint32_t status;
    {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        status = g_stRuiRuicHdl.ulCursorStatus;
    }
    std::string value = std::to_string(static_cast<int32_t>(status));
    return DlnaAddParamToActionResponse(info, "CursorStatus", value.c_str());
}

}  // namespace

const DlnaActionFnTblRow gRuiClientRcucActionFnTbl[] = {
    {"GetDeviceProfile", RuiRuicGetDeviceProfile},
    {"SendKeyEvent", RuiRcucSendKey},
    {"SendTextEvent", RuiRcucSendText},
    {"GetTextValue", RuiRcucGetText},
    {"GetCursorStatus", RuiRcucGetCursorStatus},
    {nullptr, nullptr},
};

std::string RuiRcuTextForWire() {
    const RuiRuicHdl &h = g_stRuiRuicHdl;
    if (!h.bHasText) return kMarker;
    return IsBlank(h.pcTextValue) ? h.pcTextValue + kMarker : h.pcTextValue;
}

extern "C" int32_t RuiRcucGetSendType(const char *sendType) {
    if (!sendType) return -1;
    for (int32_t i = 0; i < 2; ++i)
        if (std::strcmp(sendType, kSendTypeTexts[i]) == 0) return i;
    return -1;
}

extern "C" int32_t RuiRcuCText(RcuTextSendType type, const char *text) {
    if (!text) return DLNA_RET_FAILURE;
    try {
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        return StoreText(type, text) ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
}

extern "C" int32_t RuiRcuCApiNotifyCursorStatusChanged(uint32_t instanceId, uint32_t status) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUIC)) return DLNA_RET_FAILURE;
    std::lock_guard<std::mutex> lock(gRuicDataMutex);
    RuiRuicHdl &h = g_stRuiRuicHdl;
    if (h.ulInitFlag != 1) return DLNA_RET_FAILURE;
    if (h.ulCursorStatus == status) return DLNA_RET_SUCCESS;
    h.ulCursorStatus = status;
    h.ulRcuChangeMask |= kRcuCursorChanged;
    return RuiRcuSendChanges() ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

extern "C" int32_t RuiRcuCApiNotifyTextChanged(uint32_t instanceId, const DlnaString *text) {
    if (!DlnaRoleRunning(DLNA_INIT_MODE_RUIC) || !text || !text->pucBuf) return DLNA_RET_FAILURE;
    try {
        std::string value = RuiCountedText(text);
        std::lock_guard<std::mutex> lock(gRuicDataMutex);
        RuiRuicHdl &h = g_stRuiRuicHdl;
        if (h.ulInitFlag != 1) return DLNA_RET_FAILURE;
        if (h.bHasText && h.pcTextValue == value) return DLNA_RET_SUCCESS;
        if (!StoreText(RCU_TEXT_SEND_TYPE_REPLACE, value)) return DLNA_RET_FAILURE;
        h.ulRcuChangeMask |= kRcuTextChanged;
        return RuiRcuSendChanges() ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
    } catch (const std::bad_alloc &) {
        return DLNA_RET_FAILURE;
    }
}
