// Reads of the cache API for a server cached live: the Browse or Search
// each sends, and what the application gets back. The page call is
// replaced by a recorder that answers a fixed page.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "controller/cache_engine.h"
#include "controller/dmc_handle.h"
#include "controller/dmc_page.h"
#include "core/lifecycle.h"
#include "core/xml_peer_text.h"
#include "dlna_dmc.h"

namespace {

// Two objects, one of a class the cache keeps no records of.
constexpr char kPage[] =
    "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
    "<container id=\"7$1\" parentID=\"7\" restricted=\"1\"><dc:title>albums</dc:title>"
    "<upnp:class>object.container.storageFolder</upnp:class></container>"
    "<item id=\"7$2\" parentID=\"7\" restricted=\"1\"><dc:title>song</dc:title>"
    "<upnp:class>object.item.audioItem.musicTrack</upnp:class></item>"
    "<item id=\"7$3\" parentID=\"7\" restricted=\"1\"><dc:title>odd</dc:title>"
    "<upnp:class>object.other</upnp:class></item></DIDL-Lite>";
// Differs from both the three objects in kPage and the two records a read keeps, so a total
// counted from the page instead of taken from the server's answer would fail the checks.
constexpr uint32_t kTotal = 41;

std::mutex g_mutex;
std::vector<std::string> g_calls;  // "<action> <id> <what> <start> <count> <filter> <sort>"
// Non-zero makes RecordPage return it without filling the page; SetUp puts it back to 0, so a code
// set by one test does not reach the next.
int32_t g_code = 0;                // what the recorder's call returns

// Logs the request as one line of text, then answers from kPage. The text carries every argument
// but the first, so one string comparison checks the whole request.
int32_t RecordPage(uint32_t, bool search, const std::string &id, const std::string &what, uint32_t start,
                   uint32_t count, const std::string &filter, const std::string &sort, DlnaDmcPage *page) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(std::string(search ? "Search " : "Browse ") + id + " " + what + " " + std::to_string(start) +
                      " " + std::to_string(count) + " " + filter + " " + sort);
    // Comes after the logging, so failed calls are counted too; the count at the end of the
    // failure test depends on that order.
    if (g_code != 0) return g_code;
    IXML_Document *didl = nullptr;
    if (DlnaXmlParsePeerText(kPage, &didl) != IXML_SUCCESS) return DLNA_RET_FAILURE;
    // The page owns the parsed document from here on, and nothing in this function frees it.
    page->didl.reset(didl);
    // Must follow kPage: one container and two items, including the one whose class is later left
    // out.
    page->numberReturned = 3;
    page->totalMatches = kTotal;
    return 0;
}

// The result points into the caller's string without copying, so the string must outlive it and
// must not be resized meanwhile. The length leaves out the terminating zero.
DlnaString Counted(std::string *text) {
    return DlnaString{reinterpret_cast<unsigned char *>(text->data()), static_cast<uint32_t>(text->size())};
}

class LiveReads : public ::testing::Test {
protected:
    // Sets the module bit and the running flag by hand instead of starting the controller,
    // installs the recorder, then adds one server for the reads to address.
    void SetUp() override {
        g_ulCurrentRunningModules |= DLNA_INIT_MODE_DMC;
        g_stDlnaDmcHdl.bIsRunning = 1;
        g_calls.clear();
        g_code = 0;
        DlnaDmcCacheSetRequestPage(RecordPage);
        auto node = DlnaClientAllocServerNode("uuid:live", "n", DLNA_DEVICE_TYPE_DMS, "m");
        node->enCacheStatus = DLNA_CACHE_STATUS_LIVE;
        // Held until SetUp returns, so the entry read with back() is the one just added.
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        ASSERT_EQ(DlnaClientAddPeerDevToList(&g_stDlnaDmcHdl.stPeers, &node), 0);
        id_ = g_stDlnaDmcHdl.stPeers.devices.back()->ulDeviceId;
    }
    // Takes back what SetUp did to process-wide state. The recorder is removed, the peer list is
    // emptied under its lock, and only the controller's bit is cleared, so bits of other modules
    // stay set.
    void TearDown() override {
        DlnaDmcCacheSetRequestPage(nullptr);
        std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
        g_stDlnaDmcHdl.stPeers.devices.clear();
        g_stDlnaDmcHdl.bIsRunning = 0;
        g_ulCurrentRunningModules &= ~static_cast<uint32_t>(DLNA_INIT_MODE_DMC);
    }
    // The strings are taken by value because Counted needs writable buffers that last until the
    // call returns.
    int32_t Children(std::string parent, std::string keys, int32_t start, uint32_t count,
                     DlnaDmcCacheMediaInfoResult **result) {
        DlnaString p = Counted(&parent), k = Counted(&keys);
        return DlnaApiDmcCacheGetChildren(id_, &p, 0, &k, start, count, result);
    }
    // Passes no class list (null with a count of 0), which is why the expected criteria end after
    // MatchType.
    int32_t Keyword(std::string keyword, uint32_t matchType, int32_t start, int32_t count,
                    DlnaDmcCacheMediaInfoResult **result) {
        DlnaDmcCacheKeywordSearch data{keyword.data(), static_cast<uint32_t>(keyword.size()), matchType, nullptr, 0};
        return DlnaApiDmcCacheSearch(id_, DLNA_DMC_CACHE_SEARCH_KEYWORD, &data, start, count, result);
    }
    // Returns a copy made under the lock, so the caller can compare it after the lock is released.
    static std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_calls;
    }
    uint32_t id_ = 0;
};

TEST_F(LiveReads, SendTheApplicationsRequestAndAnswerTheServersPage) {
    struct Row {
        const char *what;
        bool search;
        const char *text;  // parent or keyword
        const char *keys;  // sort keys of a children request
        // Signed, so a row can ask for a start below zero; the count is cast to unsigned for a
        // children request only.
        int32_t start, count;
        const char *sent;
    };
    // Traced bounds: start -3 with count 500 is sent as 0 and 100, and a keyword count of 0
    // becomes 100. Empty sort keys fall back to +dc:title. A search sends no sort, so its expected
    // text ends with the space that precedes the empty field.
    const Row kRows[] = {
        {"children sorted by date, from 5", false, "64$1", "-date", 5, 30,
         "Browse 64$1 BrowseDirectChildren 5 30 * -dc:date"},
        {"children of the root, bounds clamped", false, "0", "", -3, 500,
         "Browse 0 BrowseDirectChildren 0 100 * +dc:title"},
        {"keyword with a quote, count left to the cache", true, "a\"b", nullptr, 2, 0,
         "Search 0 upnp:Keywords=\"a\\\"b\" and MatchType=\"1\" 2 100 * "},
        {"keyword from the start", true, "x", nullptr, -1, 40,
         "Search 0 upnp:Keywords=\"x\" and MatchType=\"1\" 0 40 * "},
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.what);
        // Without this the recorder would still hold the earlier rows' calls, and the comparison
        // with a single expected line would fail from the second row on.
        g_calls.clear();
        DlnaDmcCacheMediaInfoResult *result = nullptr;
        ASSERT_EQ(row.search ? Keyword(row.text, 1, row.start, row.count, &result)
                             : Children(row.text, row.keys, row.start, static_cast<uint32_t>(row.count), &result),
                  0);
        EXPECT_EQ(Calls(), std::vector<std::string>{row.sent}) << "one request, as the application asked";
        ASSERT_NE(result, nullptr);
        // The container and the track; the object of another class is left out.
        ASSERT_EQ(result->ulCount, 2u);
        EXPECT_EQ(result->ulTotalMatches, kTotal) << "the server's TotalMatches";
        EXPECT_EQ(result->pstMediaInfo[0].ulMediaType, DLNA_DMC_MEDIA_TYPE_CONTAINER);
        EXPECT_STREQ(DlnaDmcCacheObjectIdOf(result->pstMediaInfo[0]), "7$1");
        EXPECT_EQ(result->pstMediaInfo[1].ulMediaType, DLNA_DMC_MEDIA_TYPE_AUDIO);
        EXPECT_STREQ(DlnaDmcCacheObjectIdOf(result->pstMediaInfo[1]), "7$2");
        DlnaDmcCacheFreeMediaInfoResult(&result);
    }
}

// A failed call: a children request answers a bad parameter as such and any
// other failure as a failure; a search answers the call's own code.
TEST_F(LiveReads, AFailedCallGivesNoRecordsAndItsCode) {
    // The middle row tells the two paths apart: the same code comes back as a plain failure from
    // the children request but unchanged from the search.
    const struct {
        int32_t call, children, search;
    } kRows[] = {
        {DLNA_RET_INVALID_PARAM, DLNA_RET_INVALID_PARAM, DLNA_RET_INVALID_PARAM},
        {DLNA_RET_NOT_STARTED, DLNA_RET_FAILURE, DLNA_RET_NOT_STARTED},
        {DLNA_RET_FAILURE, DLNA_RET_FAILURE, DLNA_RET_FAILURE},
    };
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.call);
        g_code = row.call;
        DlnaDmcCacheMediaInfoResult *result = nullptr;
        EXPECT_EQ(Children("0", "", 0, 10, &result), row.children);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(Keyword("x", 0, 0, 10, &result), row.search);
        EXPECT_EQ(result, nullptr);
    }
    // Three rows with one children request and one search each make six; a retry after a failure
    // would raise the number.
    EXPECT_EQ(Calls().size(), 6u) << "no call repeated";
}

}  // namespace
