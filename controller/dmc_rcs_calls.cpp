// The controller's RenderingControl calls to a tracked renderer: volume,
// mute and the image transforms (rotation, pan, scale), and the vendor
// remote-key sender. Each follows the typed-call frame.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controller/dmc_response.h"
#include "controller/dmc_typed_call.h"
#include "core/convert.h"
#include "core/log.h"
#include "dlna_api.h"

namespace {

constexpr const char kRcs[] = "urn:schemas-upnp-org:service:RenderingControl:1";
constexpr const char kRemoteControl[] = "urn:schemas-upnp-org:service:X-DVQ_RemoteControl:1";
constexpr size_t kTransformDocMax = 1024;
constexpr size_t kKeyCodeMax = 255;

enum TransformType : uint32_t { kRotation = 0, kPan = 1, kImageScale = 2 };

std::string Id(uint32_t instanceId) { return std::to_string(static_cast<int32_t>(instanceId)); }

// The channel's name, or "" for a number that has none.
std::string Channel(DlnaRcsChannel channel) {
    DlnaMallocText name(DlnaGetChannelString(static_cast<int32_t>(channel)));
    if (!name) DLNA_LOGE("Invalid channel value = %d", static_cast<int>(channel));
    return name ? name.get() : "";
}

std::string Transform(const char *name, const std::string &value) {
    return std::string("<transform name=\"") + name + "\"><value>" + value + "</value></transform>";
}

std::string Float(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value));
    return buf;
}

// The DesiredTransformValues document, or "" for an unknown type or a
// document that does not fit.
std::string TransformDocument(uint32_t type, const void *values) {
    std::string body;
    switch (type) {
    case kRotation: body = Transform("Rotation", std::to_string(*static_cast<const uint32_t *>(values))); break;
    case kPan: {
        const float *pan = static_cast<const float *>(values);
        body = Transform("HorizontalPan", Float(pan[0])) + Transform("VerticalPan", Float(pan[1]));
        break;
    }
    case kImageScale: body = Transform("ImageScale", std::to_string(*static_cast<const uint32_t *>(values))); break;
    default: DLNA_LOGE("Invalid transform type  "); return "";
    }
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransformSettings "
        "xmlns=\"urn:schemas-upnp-org:av:TransformSettings\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"urn:schemas-upnp-org:av:TransformSettings "
        "http://www.upnp.org/schemas/av/TransformSettings.xsd\">" +
        body + "</TransformSettings>";
    if (doc.size() >= kTransformDocMax) {
        DLNA_LOGE("input buffer is not enough or output error is encountered, ret val = %zu ", doc.size());
        return "";
    }
    return doc;
}

int32_t SetTransformsCall(uint32_t deviceId, uint32_t instanceId, uint32_t type, const void *values) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    std::string doc = TransformDocument(type, values);
    if (doc.empty()) return DLNA_RET_FAILURE;
    bool ok = DlnaDmcTypedCall(deviceId, {"SetTransforms", kRcs, DLNA_DMC_RES_SET_TRANSFORMS},
                               {{"InstanceID", Id(instanceId)}, {"DesiredTransformValues", doc}})
                  .Accepted(DLNA_DMC_RES_SET_TRANSFORMS);
    if (!ok) DLNA_LOGE("DlnaDmcSetTransforms failed. iRetVal = %d.", DLNA_RET_FAILURE);
    return ok ? DLNA_RET_SUCCESS : DLNA_RET_FAILURE;
}

// GetVolume / GetMute: the out-argument as an unsigned number.
int32_t GetNumber(uint32_t deviceId, uint32_t instanceId, DlnaRcsChannel channel, const char *action, uint32_t code,
                  const char *outName, uint32_t *value) {
    if (!value) return DLNA_RET_INVALID_PARAM;
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    std::string name = Channel(channel);
    if (name.empty()) return DLNA_RET_FAILURE;
    DlnaDmcAnswer answer =
        DlnaDmcTypedCall(deviceId, {action, kRcs, code}, {{"InstanceID", Id(instanceId)}, {"Channel", name}});
    const char *text = answer.Accepted(code) ? answer.Out(outName) : nullptr;
    if (!text) return DLNA_RET_FAILURE;
    uint32_t number = DlnaConvAscToUInt(text);
    if (number == kDlnaInvalidUInt) return DLNA_RET_FAILURE;
    *value = number;
    return DLNA_RET_SUCCESS;
}

}  // namespace

extern "C" int32_t DlnaApiDmcSetVolume(uint32_t deviceId, uint32_t instanceId, DlnaRcsChannel channel,
                                       uint32_t volume) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    std::string name = Channel(channel);
    if (name.empty()) return DLNA_RET_FAILURE;
    return DlnaDmcTypedCall(deviceId, {"SetVolume", kRcs, DLNA_DMC_RES_SET_VOLUME},
                            {{"InstanceID", Id(instanceId)}, {"Channel", name},
                             {"DesiredVolume", std::to_string(static_cast<int32_t>(volume))}})
        .sendResult;
}

// DesiredMute goes out as "1" / "0": every renderer reads those, while
// some (gmediarender) take "true" for 0.
extern "C" int32_t DlnaApiDmcSetMute(uint32_t deviceId, uint32_t instanceId, DlnaRcsChannel channel, uint32_t mute) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    std::string name = Channel(channel);
    if (name.empty()) return DLNA_RET_FAILURE;
    return DlnaDmcTypedCall(deviceId, {"SetMute", kRcs, DLNA_DMC_RES_SET_MUTE},
                            {{"InstanceID", Id(instanceId)}, {"Channel", name},
                             {"DesiredMute", mute != 0 ? "1" : "0"}})
        .sendResult;
}

extern "C" int32_t DlnaApiDmcGetVolume(uint32_t deviceId, uint32_t instanceId, DlnaRcsChannel channel,
                                       uint32_t *volume) {
    return GetNumber(deviceId, instanceId, channel, "GetVolume", DLNA_DMC_RES_GET_VOLUME, "CurrentVolume", volume);
}

extern "C" int32_t DlnaApiDmcGetMute(uint32_t deviceId, uint32_t instanceId, DlnaRcsChannel channel, uint32_t *mute) {
    int32_t ret = GetNumber(deviceId, instanceId, channel, "GetMute", DLNA_DMC_RES_GET_MUTE, "CurrentMute", mute);
    if (ret == DLNA_RET_SUCCESS) *mute = *mute != 0 ? 1 : 0;
    return ret;
}

extern "C" int32_t DlnaApiDmcSetImageXYPan(uint32_t deviceId, uint32_t instanceId, float horizontal, float vertical) {
    const float pan[2] = {horizontal, vertical};
    return SetTransformsCall(deviceId, instanceId, kPan, pan);
}

extern "C" int32_t DlnaApiDmcSetImageScaleType(uint32_t deviceId, uint32_t instanceId, uint32_t scale) {
    return SetTransformsCall(deviceId, instanceId, kImageScale, &scale);
}

extern "C" int32_t DlnaApiDmcSetRotation(uint32_t deviceId, uint32_t instanceId, uint32_t rotation) {
    return SetTransformsCall(deviceId, instanceId, kRotation, &rotation);
}

extern "C" int32_t DlnaApiDmcSetRemoteKey(uint32_t deviceId, uint32_t instanceId, DlnaString keyCode) {
    if (!DlnaDmcControllerRunning()) return DLNA_RET_NOT_STARTED;
    if (!keyCode.pucBuf) {
        DLNA_LOGE("Calling DlnaApiDmcSetRemoteKey with Error Param stKeyCode.pucBuf == %p",
                  static_cast<void *>(keyCode.pucBuf));
        return DLNA_RET_FAILURE;
    }
    // Read by its length (never past it), at most 255 characters.
    const char *text = reinterpret_cast<const char *>(keyCode.pucBuf);
    std::string key(text, strnlen(text, std::min<size_t>(keyCode.ulLen, kKeyCodeMax)));
    DlnaDmcAnswer answer = DlnaDmcTypedCall(deviceId, {"X_DVQ_RemoteKey", kRemoteControl, DLNA_DMC_RES_REMOTE_KEY},
                                            {{"InstanceID", Id(instanceId)}, {"KeyCode", key}});
    if (answer.Accepted(DLNA_DMC_RES_REMOTE_KEY)) DLNA_LOGI("DlnaApiDmcSetRemoteKey is successful ");
    return answer.sendResult;
}
