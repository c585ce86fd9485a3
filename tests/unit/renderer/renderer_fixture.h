// A started renderer without an SDK device (the handle in its start state)
// that tests drive through the renderer's dispatch with constructed action
// requests, and a recording player behind its callback slots.
#pragma once

#include <gtest/gtest.h>
#include <ixml.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/lifecycle.h"
#include "core/role_hooks.h"
#include "renderer/dmr_handle.h"
#include "support/action_request.h"

namespace renderertest {

using Args = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char kAvt[] = "urn:upnp-org:serviceId:AVTransport";
inline constexpr const char kRcs[] = "urn:upnp-org:serviceId:RenderingControl";
inline constexpr const char kCms[] = "urn:upnp-org:serviceId:ConnectionManager";
inline constexpr const char kXdrcs[] = "urn:upnp-org:serviceId:X-DVQ_RemoteControl";

using testsupport::XmlEscape;

// The name is whatever follows the last colon and the version is fixed at 1:
// "urn:upnp-org:serviceId:AVTransport" gives "urn:schemas-upnp-org:service:AVTransport:1". An id
// without a colon is used whole, because npos + 1 wraps to 0.
inline std::string ServiceTypeOf(const std::string &serviceId) {
    std::string name = serviceId.substr(serviceId.rfind(':') + 1);
    return "urn:schemas-upnp-org:service:" + name + ":1";
}

// The action element as the SDK hands it over: "<u:Play xmlns:u=...>" with
// one element per argument (values escaped as a peer sends them).
inline std::string ActionXml(const std::string &serviceId, const std::string &action, const Args &args) {
    return testsupport::ActionXml(ServiceTypeOf(serviceId), action, args);
}

// What the recording player saw and what it answers.
struct Player {
    int calls = 0;
    // Set it before the action is run; SetUp puts it back to 0.
    int32_t result = 0;  // what every slot returns
    std::string lastText;
    std::string lastMetaData;
    // Shared by volume, mute, image scale and an unsigned seek target, so read it before the next
    // action overwrites it.
    uint32_t lastNumber = 0;
    // Holds the channel for volume and mute, the angle for rotation and the target for a signed
    // seek.
    int32_t lastSigned = 0;
    // lastPanH also takes the float target of a seek. The -1 start value tells "not called" from a
    // pan to 0.
    float lastPanH = -1, lastPanV = -1;
    DlnaSeekMode seekMode{};
    DlnaSeekDataType seekType{};
    std::vector<std::string> order;  // slot names in call order
};
// The slots are plain function pointers and cannot carry state, so they reach the record through
// this one object. Being inline, it is the same object in each translation unit that includes the
// header.
inline Player gPlayer;

// A null string and a null buffer both read as "". The bytes are taken by ulLen, so no terminator
// is needed.
inline std::string Str(const DlnaString *s) {
    return s && s->pucBuf ? std::string(reinterpret_cast<const char *>(s->pucBuf), s->ulLen) : "";
}

// Every slot of the table, recording into gPlayer.
inline void RegisterRecordingPlayer() {
    // A failed ASSERT returns from this lambda only, so the remaining slots are still registered
    // after one is refused.
    auto reg = [](DlnaDmrIndType type, void *fn) { ASSERT_EQ(DlnaApiRegisterDmrCallback(type, fn), 0) << type; };
    // The unary plus turns the captureless lambda into a function pointer, which the cast then
    // strips of its type. The compiler can therefore not check a signature against its slot: keep
    // the parameter lists in step with the renderer's callback types by hand.
    reg(DLNA_DMR_SET_MEDIA_URI_IND, reinterpret_cast<void *>(+[](uint32_t, const char *uri, uint32_t uriLen, uint32_t,
                                                                 const char *meta, uint32_t metaLen, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("uri");
        gPlayer.lastText.assign(uri, uriLen);
        gPlayer.lastMetaData.assign(meta, metaLen);
        return gPlayer.result;
    }));
    reg(DLNA_DMR_PLAY_IND, reinterpret_cast<void *>(+[](uint32_t, const char *speed, uint32_t len, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("play");
        gPlayer.lastText.assign(speed, len);
        return gPlayer.result;
    }));
    // Pause, stop, next and previous share this function, so the order list shows "simple" for all
    // four and cannot tell them apart.
    auto simple = +[](uint32_t, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("simple");
        return gPlayer.result;
    };
    for (DlnaDmrIndType t : {DLNA_DMR_PAUSE_IND, DLNA_DMR_STOP_IND, DLNA_DMR_NEXT_IND, DLNA_DMR_PREVIOUS_IND})
        reg(t, reinterpret_cast<void *>(simple));
    reg(DLNA_DMR_SEEK_IND, reinterpret_cast<void *>(+[](uint32_t, DlnaSeekMode mode, DlnaSeekDataType type,
                                                        const DlnaSeekTarget *target, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("seek");
        gPlayer.seekMode = mode;
        gPlayer.seekType = type;
        // The data type picks the one member of the target that is read. The record's other fields
        // keep what an earlier call left there.
        if (type == DLNA_SEEK_DATA_TYPE_STRING)
            gPlayer.lastText = Str(&target->stText);
        else if (type == DLNA_SEEK_DATA_TYPE_INT)
            gPlayer.lastSigned = target->iValue;
        else if (type == DLNA_SEEK_DATA_TYPE_UINT)
            gPlayer.lastNumber = target->ulValue;
        else
            gPlayer.lastPanH = target->fValue;
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_VOLUME_IND, reinterpret_cast<void *>(+[](uint32_t, DlnaRcsChannel ch, uint32_t volume, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("volume");
        gPlayer.lastSigned = ch;
        gPlayer.lastNumber = volume;
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_MUTE_IND, reinterpret_cast<void *>(+[](uint32_t, DlnaRcsChannel ch, int32_t mute, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("mute");
        gPlayer.lastSigned = ch;
        // The cast keeps the bits, so a mute of -1 would show up as 4294967295.
        gPlayer.lastNumber = static_cast<uint32_t>(mute);
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_NEXT_MEDIA_URI_IND,
        reinterpret_cast<void *>(+[](uint32_t, const DlnaString *next, uint32_t, const DlnaString *meta, uint32_t) {
            gPlayer.calls++;
            gPlayer.order.push_back("next-uri");
            gPlayer.lastText = Str(next);
            gPlayer.lastMetaData = Str(meta);
            return gPlayer.result;
        }));
    reg(DLNA_DMR_SET_PLAY_MODE_IND, reinterpret_cast<void *>(+[](uint32_t, const DlnaString *mode, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("play-mode");
        gPlayer.lastText = Str(mode);
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_IMAGE_XY_PAN_IND, reinterpret_cast<void *>(+[](uint32_t, float h, float v, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("pan");
        gPlayer.lastPanH = h;
        gPlayer.lastPanV = v;
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_ROTATION_IND, reinterpret_cast<void *>(+[](uint32_t, int32_t rotation, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("rotation");
        gPlayer.lastSigned = rotation;
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_IMAGE_SCALE_IND, reinterpret_cast<void *>(+[](uint32_t, int32_t scale, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("scale");
        gPlayer.lastNumber = static_cast<uint32_t>(scale);
        return gPlayer.result;
    }));
    reg(DLNA_DMR_SET_REMOTE_KEY_IND, reinterpret_cast<void *>(+[](uint32_t, const char *key, uint32_t) {
        gPlayer.calls++;
        gPlayer.order.push_back("key");
        // The key comes without a length and is read up to its terminator.
        gPlayer.lastText = key;
        return gPlayer.result;
    }));
}

class RendererTest : public ::testing::Test {
protected:
    // The handle is cleared and put in its start state before the fields below are written, so
    // neither call can undo them. Registering the recording player is left to the test.
    void SetUp() override {
        DlnaDmrClearHandle();
        DlnaDmrSetStartState();
        gstDlnaDmrHdl.pcUdn = "uuid:bb5e21ce-1111-11b2-f918-000000000000";
        g_strDlnaDmrMuteChannel = "Master";
        g_strDlnaDmrVolumeChannel = "Master";
        gPlayer = Player{};
    }
    void TearDown() override {
        DlnaDmrClearHandle();
        // Only the renderer's bit is dropped; bits of other modules stay as they are.
        g_ulCurrentRunningModules &= ~static_cast<uint32_t>(DLNA_INIT_MODE_DMR);
    }

    static DlnaDmrHdl &H() { return gstDlnaDmrHdl; }

    // Runs one action through the dispatch and hands the finished request to the caller, who reads
    // the error code and the response arguments from it. An unparsed request is reported but still
    // dispatched.
    std::unique_ptr<testsupport::ActionRequest> Run(const char *serviceId, const char *action, const Args &args) {
        auto request = std::make_unique<testsupport::ActionRequest>(serviceId, action,
                                                                     ActionXml(serviceId, action, args).c_str());
        EXPECT_TRUE(request->parsed()) << action;
        DlnaDmrHandleActionRequest(request->get());
        return request;
    }
    // The out-arguments of a successful action, by name.
    std::map<std::string, std::string> Answer(const char *serviceId, const char *action, const Args &args) {
        auto request = Run(serviceId, action, args);
        // EXPECT and not ASSERT, because a function that returns a value cannot use the ASSERT
        // macros.
        EXPECT_EQ(request->ErrCode(), 0) << action << ": " << request->ErrStr();
        std::map<std::string, std::string> out;
        // The map orders by name and keeps the last of two equal names. A test of argument order
        // or duplicates has to call Run and look at ResponseArgs.
        for (const auto &[name, value] : request->ResponseArgs())
            out[name] = value;
        return out;
    }
};

}  // namespace renderertest
