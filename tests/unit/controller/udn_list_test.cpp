// The seen-UDN list and the router filter.
#include <gtest/gtest.h>

#include <string>

#include "core/udn_list.h"

namespace {

class UdnList : public ::testing::Test {
protected:
    // If this assertion fails, the test body is skipped, but TearDown still runs on the list.
    void SetUp() override { ASSERT_EQ(DlnaDevListInit(&list_, DlnaDevCmpFun, DlnaDevFreeFun), 0); }
    void TearDown() override { DlnaDevListDestyoy(&list_); }
    DlnaDevList list_;
};

// An add does not look for an existing entry. The entries are (valid 1, status 0) and (valid 0,
// status 2): the lookup gives status 0 until the removal takes that entry, then 2.
TEST_F(UdnList, SecondAddKeepsTwoEntriesAndLookupsFindTheFirst) {
    ASSERT_EQ(DlnaDevAdd(&list_, "abc", 1, 0), 0);
    ASSERT_EQ(DlnaDevAdd(&list_, "abc", 0, 2), 0);
    EXPECT_EQ(sdk::ListSize(&list_), 2);
    DlnaDevEntry *first = DlnaDevFind(&list_, "abc");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ulValid, 1u);
    EXPECT_EQ(first->ulStatus, 0u);
    DlnaDevDel(&list_, "abc");
    ASSERT_NE(DlnaDevFind(&list_, "abc"), nullptr);
    EXPECT_EQ(DlnaDevFind(&list_, "abc")->ulStatus, 2u) << "removal takes the first entry";
}

// The 300 characters are cut to 255 when stored, and the 258 characters of the other name are
// compared over the same length, so they match. A name of 254 does not, so a shorter prefix is no
// match.
TEST_F(UdnList, LongUdnIsKeptAndFoundByItsFirst255Characters) {
    std::string udn(300, 'x');
    ASSERT_EQ(DlnaDevAdd(&list_, udn.c_str(), 1, 0), 0);
    std::string other = std::string(255, 'x') + "yyy";  // differs only after 255
    DlnaDevEntry *entry = DlnaDevFind(&list_, other.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->szUDN), std::string(255, 'x'));
    EXPECT_EQ(DlnaDevFind(&list_, std::string(254, 'x').c_str()), nullptr);
}

TEST_F(UdnList, UpdatesOfAnAbsentUdnChangeNothing) {
    ASSERT_EQ(DlnaDevAdd(&list_, "known", 1, 1), 0);
    EXPECT_EQ(DlnaDevUpdateValid(&list_, "unknown", 0), 1);
    EXPECT_EQ(DlnaDevUpdateStatus(&list_, "unknown", 2), 1);
    EXPECT_EQ(DlnaDevUpdateStatus(&list_, "known", 2), 0);
    EXPECT_EQ(DlnaDevFind(&list_, "known")->ulStatus, 2u);
    EXPECT_EQ(DlnaDevFind(&list_, "known")->ulValid, 1u);
    // Removal is called without a result to look at, so the size below shows that the known entry
    // stayed.
    DlnaDevDel(&list_, "unknown");
    EXPECT_EQ(sdk::ListSize(&list_), 1);
}

TEST(UdnRouterFilter, InfrastructureDeviceTypes) {
    const struct {
        const char *type;
        int32_t router;
    } kCases[] = {
        {"urn:schemas-upnp-org:device:InternetGatewayDevice:1", 1},
        {"urn:schemas-upnp-org:device:WANConnectionDevice:2", 1},
        {"urn:schemas-upnp-org:device:WANDevice:1", 1},
        {"urn:schemas-upnp-org:device:LANDevice:1", 1},
        {"urn:schemas-wifialliance-org:device:WFADevice:1", 1},
        {"urn:schemas-upnp-org:device:MediaServer:1", 0},
        {"urn:schemas-upnp-org:device:MediaRenderer:1", 0},
        {"", 0},
        {nullptr, 0},
    };
    // A null type counts as no router, but it cannot be streamed as a C string, hence the
    // substitute text in the message.
    for (const auto &c : kCases) EXPECT_EQ(DlnaDevIsRouter(c.type), c.router) << (c.type ? c.type : "NULL");
}

}  // namespace
