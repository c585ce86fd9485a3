// Peer lists: process-wide ids, duplicates, removal with its indication,
// lookups by UDNs of any length.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "controller/dmc_handle.h"
#include "core/peer_devices.h"

namespace {

// Drives the peer list functions directly, without starting the stack. Add allocates a node, hands
// it to a list and returns its id; the tests then inspect the list or call the delete, free and
// lookup functions on it. RecordDown collects the ids of removed devices in g_downs, which SetUp
// empties so that a test sees only its own removals. The id counter is shared by the whole process
// and is not reset between tests, so ids are compared with one another, except where a test sets
// the counter itself.
std::mutex g_downMutex;
std::vector<uint32_t> g_downs;

int32_t RecordDown(uint32_t id, uint32_t) {
    std::lock_guard<std::mutex> lock(g_downMutex);
    g_downs.push_back(id);
    return 0;
}

std::unique_ptr<DlnaPeerDev> Node(const char *udn, int32_t kind = DLNA_DEVICE_TYPE_DMR) {
    return DlnaClientAllocServerNode(udn, "name", kind, "maker");
}

// Relies on new devices going to the back of the list, since it reads the id from the last entry.
// Use it only with a UDN the list does not hold yet; the refusal cases call
// DlnaClientAddPeerDevToList themselves.
uint32_t Add(DlnaPeerDevList *list, const char *udn, int32_t kind = DLNA_DEVICE_TYPE_DMR) {
    auto node = Node(udn, kind);
    EXPECT_EQ(DlnaClientAddPeerDevToList(list, &node), 0) << udn;
    return list->devices.back()->ulDeviceId;
}

class PeerList : public ::testing::Test {
protected:
    void SetUp() override {
        g_downs.clear();
        // The callback is passed as a void pointer, so the compiler cannot check that RecordDown
        // has the signature this indication is called with.
        ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_DMP_DEVICE_DOWN_IND, reinterpret_cast<void *>(&RecordDown)), 0);
    }
    void TearDown() override { g_stDlnaDmcHdl.stIndHdl = DlnaDmcIndHdl{}; }
};

TEST_F(PeerList, IdsAreConsecutiveAcrossListsAndStartValuesSet) {
    DlnaPeerDevList controller, other;
    uint32_t a = Add(&controller, "uuid:a");
    uint32_t b = Add(&controller, "uuid:b");
    uint32_t c = Add(&other, "uuid:c");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1) << "one counter for every control point";
    const DlnaPeerDev &dev = *controller.devices.front();
    EXPECT_EQ(dev.ulBrowseSystemUpdateId, 0xFFFFFFFFu);
    EXPECT_EQ(dev.iAliveTimerId, kDlnaNoTimer);
    EXPECT_EQ(dev.ulBurstCount, 5u);
    EXPECT_EQ(dev.ul801Retries, 3u);
}

TEST_F(PeerList, CounterSkipsZeroWhenItWraps) {
    DlnaPeerDevList list;
    // The next increment wraps from 0xFFFFFFFF to 0, which is passed over, so the device gets 1.
    // Tests that run later in the process count on from there.
    gstRUIAndDLNADeviceCount = 0xFFFFFFFFu;
    EXPECT_EQ(Add(&list, "uuid:wrap"), 1u);
}

TEST_F(PeerList, DuplicateUdnIsRefusedAndTheNodeStaysWithTheCaller) {
    DlnaPeerDevList list;
    uint32_t first = Add(&list, "uuid:same");
    auto again = Node("uuid:same");
    EXPECT_EQ(DlnaClientAddPeerDevToList(&list, &again), 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(list.devices.size(), 1u);
    EXPECT_EQ(list.devices.front()->ulDeviceId, first);
    std::unique_ptr<DlnaPeerDev> empty;
    EXPECT_EQ(DlnaClientAddPeerDevToList(&list, &empty), 1);
}

TEST_F(PeerList, RemovingTheMiddleKeepsOrderAndRaisesDeviceDown) {
    DlnaPeerDevList list;
    uint32_t a = Add(&list, "uuid:one");
    uint32_t b = Add(&list, "uuid:two");
    uint32_t c = Add(&list, "uuid:three");
    // The list holds "uuid:two"; the bare "two" finds it because the prefix is left out of the
    // comparison.
    EXPECT_EQ(DlnaClientDelDevByUDNFromList(&list, "two"), 0);
    ASSERT_EQ(list.devices.size(), 2u);
    EXPECT_EQ(list.devices[0]->ulDeviceId, a);
    EXPECT_EQ(list.devices[1]->ulDeviceId, c);
    EXPECT_EQ(g_downs, std::vector<uint32_t>{b});
    EXPECT_EQ(DlnaClientDelDevByUDNFromList(&list, "two"), 1);
    DlnaClientFreeAllDevInList(&list);
    EXPECT_TRUE(list.devices.empty());
    EXPECT_EQ(g_downs.size(), 1u) << "freeing raises no device-down";
}

// UDNs from peers may be shorter than "uuid:" or lack it; lookups compare
// what follows a prefix only when there is one.
TEST_F(PeerList, LookupsByUdnOfAnyLength) {
    DlnaPeerDevList list;
    // "uuid" has no colon and so counts as a whole name, not as a prefix. The query "uuid:" is
    // reduced to nothing and therefore finds the device stored with an empty UDN.
    const char *stored[] = {"uuid", "u", "", "UUID:Mixed", "uuid:plain"};
    for (const char *udn : stored) Add(&list, udn);
    const struct {
        const char *query;
        const char *found;  // udn of the device found, nullptr for none
    } kCases[] = {
        {"uuid", "uuid"},       {"u", "u"},         {"", ""},  {"Mixed", "UUID:Mixed"}, {"uuid:Mixed", "UUID:Mixed"},
        {"plain", "uuid:plain"}, {"uuid:", ""},     {"uui", nullptr}, {"plainer", nullptr},
    };
    for (const auto &c : kCases) {
        DlnaPeerDev *dev = DlnaClientGetDevByUDN(&list, c.query);
        if (!c.found) {
            EXPECT_EQ(dev, nullptr) << "query '" << c.query << "'";
        } else {
            ASSERT_NE(dev, nullptr) << "query '" << c.query << "'";
            EXPECT_EQ(dev->udn, c.found) << "query '" << c.query << "'";
        }
    }
    EXPECT_EQ(DlnaClientDelDevByUDNFromList(&list, "u"), 0);
    EXPECT_EQ(DlnaClientGetDevByUDN(&list, "u"), nullptr);
}

TEST_F(PeerList, SidLookupNeedsAFullMatch) {
    DlnaPeerDevList list;
    Add(&list, "uuid:s");
    DlnaSrvInfo service;
    std::snprintf(service.SID, sizeof service.SID, "uuid:sid-1");
    list.devices.front()->services.push_back(service);
    EXPECT_EQ(DlnaClientGetDevBySid(&list, "uuid:sid-1"), list.devices.front().get());
    EXPECT_EQ(DlnaClientGetDevBySid(&list, "uuid:sid"), nullptr);
    EXPECT_EQ(DlnaClientGetDevBySid(&list, ""), nullptr) << "an unsubscribed service has no SID to match";
}

}  // namespace
