// DlnaApiSendEventNotify's checks and the role devices it sends for.
#include <gtest/gtest.h>

#include <string>

#include "core/role_devices.h"
#include "dlna_api.h"
#include "support/log_capture.h"

namespace {

constexpr const char *kAvtId = "urn:upnp-org:serviceId:AVTransport";

class EventNotifyTest : public ::testing::Test {
protected:
    void SetUp() override { WithdrawAll(); }
    void TearDown() override { WithdrawAll(); }
    static void WithdrawAll() {
        DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
        DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMR);
    }
};

TEST_F(EventNotifyTest, RefusesBadArgumentsAndRolesThatAreDown) {
    char n[] = "KorvexId", v[] = "42";
    char *names[] = {n}, *values[] = {v}, *noValues[] = {nullptr};
    DlnaParamsList good{names, values, 1};
    DlnaParamsList nullValue{names, noValues, 1};
    DlnaParamsList empty{nullptr, nullptr, 0};
    DlnaParamsList negative{names, values, -1};
    struct Case {
        const char *name;
        bool serverUp, rendererUp;
        uint32_t role;
        const char *serviceId;
        DlnaParamsList *list;
        const char *logged;
    };
    const Case cases[] = {
        {"no service id", true, true, 1, nullptr, &good, "Invalid Param: pcServiceId="},
        {"no list", true, true, 1, kAvtId, nullptr, "Invalid Param: pcServiceId="},
        {"list with a NULL value", true, true, 1, kAvtId, &nullValue, "Invalid Param: pcServiceId="},
        {"negative count", true, true, 1, kAvtId, &negative, "Invalid Param: pcServiceId="},
        {"empty list", true, true, 1, kAvtId, &empty, "Invalid Param: iParamCount=0"},
        {"renderer down", true, false, 1, kAvtId, &good, "DMR is not init"},
        {"server down", false, true, 0, kAvtId, &good, "Dms handle is null "},
        {"unknown role", true, true, 2, kAvtId, &good, "Invalid Param: pcServiceId=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WithdrawAll();
        if (c.serverUp)
            DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMS, 1, "uuid:server");
        if (c.rendererUp)
            DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMR, 2, "uuid:renderer");
        testsupport::LogCapture log;
        EXPECT_EQ(DlnaApiSendEventNotify(c.role, c.serviceId, c.list), DLNA_RET_FAILURE);
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(EventNotifyTest, APublishedRoleReachesTheSdk) {
    // No device of that handle is registered with the SDK: the answer is the
    // SDK's own refusal (a negative code), not one of ours.
    char n[] = "KorvexId", v[] = "42";
    char *names[] = {n}, *values[] = {v};
    DlnaParamsList list{names, values, 1};
    for (uint32_t role : {DLNA_EVENT_ROLE_DMS, DLNA_EVENT_ROLE_DMR}) {
        SCOPED_TRACE(role);
        DlnaPublishRoleDevice(role, 77, "uuid:x");
        EXPECT_LT(DlnaApiSendEventNotify(role, kAvtId, &list), 0);
        DlnaWithdrawRoleDevice(role);
        EXPECT_EQ(DlnaApiSendEventNotify(role, kAvtId, &list), DLNA_RET_FAILURE);
    }
}

TEST_F(EventNotifyTest, RoleDevicesAreCopiesKeptPerRole) {
    UpnpDevice_Handle device = -1;
    std::string udn = "unchanged";
    EXPECT_FALSE(DlnaGetRoleDevice(DLNA_EVENT_ROLE_DMS, &device, &udn));
    EXPECT_EQ(udn, "unchanged");

    std::string text = "uuid:server-1";
    DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMS, 5, text.c_str());
    text = "overwritten";
    DlnaPublishRoleDevice(DLNA_EVENT_ROLE_DMR, 6, nullptr);
    DlnaPublishRoleDevice(7, 8, "uuid:none");  // no such role: ignored

    ASSERT_TRUE(DlnaGetRoleDevice(DLNA_EVENT_ROLE_DMS, &device, &udn));
    EXPECT_EQ(device, 5);
    EXPECT_EQ(udn, "uuid:server-1");
    ASSERT_TRUE(DlnaGetRoleDevice(DLNA_EVENT_ROLE_DMR, &device, &udn));
    EXPECT_EQ(device, 6);
    EXPECT_EQ(udn, "");
    EXPECT_FALSE(DlnaGetRoleDevice(7, &device, &udn));

    DlnaWithdrawRoleDevice(DLNA_EVENT_ROLE_DMS);
    EXPECT_FALSE(DlnaGetRoleDevice(DLNA_EVENT_ROLE_DMS, &device, &udn));
    EXPECT_TRUE(DlnaGetRoleDevice(DLNA_EVENT_ROLE_DMR, nullptr, nullptr));
}

}  // namespace
