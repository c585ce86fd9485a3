// Reading a Browse answer for the automatic browse.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/dmc_deferred.h"
#include "controller/dmc_handle.h"
#include "core/browse_result.h"
#include "support/ixml_tree.h"

namespace {

std::string Didl(const std::string &body) {
    return "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + body + "</DIDL-Lite>";
}

// A null childCount leaves the attribute out, which is a different case from "0": without it the
// container may have children and is queued.
std::string Container(const char *id, const char *childCount = nullptr, bool title = true) {
    std::string out = std::string("<container id=\"") + id + "\" parentID=\"0\"";
    if (childCount) out += std::string(" childCount=\"") + childCount + "\"";
    return out + ">" + (title ? "<dc:title>t</dc:title>" : "") + "</container>";
}

// The counts are taken as text so that a test can send values that are not numbers.
std::string Response(const std::string &didl, const char *returned, const char *total) {
    std::string escaped;
    for (char c : didl) escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<u:BrowseResponse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><Result>" + escaped +
           "</Result><NumberReturned>" + returned + "</NumberReturned><TotalMatches>" + total +
           "</TotalMatches><UpdateID>1</UpdateID></u:BrowseResponse></s:Body></s:Envelope>";
}

std::vector<std::string> QueuedIds(const DlnaPeerDev &dev) {
    std::vector<std::string> ids;
    for (const DlnaContainerNode &n : dev.containers) ids.push_back(n.containerId);
    return ids;
}

// ret starts at -1, a value none of the tests expects, so a result that was never set can't pass
// for 0 or 1.
struct Page {
    uint32_t returned = 0, total = 0, rebrowse = 0;
    int32_t ret = -1;
};

// Takes a response through both parses, the envelope and then the DIDL held as text in Result, and
// applies it to dev. The checks are EXPECT because gtest's ASSERT macros need a function returning
// void.
Page Read(DlnaPeerDev *dev, const std::string &response) {
    Page p;
    auto doc = testsupport::ParseXml(response.c_str());
    EXPECT_TRUE(doc);
    std::string text;
    DlnaXmlDoc didl = DlnaCtrlPointGetResultDoc(doc.get(), &text);
    EXPECT_TRUE(didl) << response;
    p.ret = DlnaCtrlPointProcessBrowseResult(dev, didl.get(), doc.get(), &p.returned, &p.total, &p.rebrowse);
    return p;
}

TEST(BrowseResult, QueuesContainersThatMayHaveChildrenOnce) {
    DlnaPeerDev dev;
    dev.containers.push_back({"0", 0, 0});
    // Eight elements, of which two are queued. A has no childCount and B has 3; the second A is a
    // duplicate, "0" and "-1" promise no children, one container lacks a title and one an id, and
    // the item is no container.
    std::string page = Didl(Container("A") + Container("B", "3") + Container("A", "2") + Container("Empty", "0") +
                            Container("Neg", "-1") + Container("NoTitle", nullptr, false) +
                            "<container childCount=\"4\"><dc:title>no id</dc:title></container>" +
                            "<item id=\"i\"><dc:title>x</dc:title></item>");
    Page p = Read(&dev, Response(page, "8", "20"));
    EXPECT_EQ(p.ret, 0);
    EXPECT_EQ(QueuedIds(dev), (std::vector<std::string>{"0", "A", "B"}));
    EXPECT_EQ(p.returned, 8u);
    EXPECT_EQ(p.total, 20u);
    EXPECT_EQ(dev.containers.front().ulReceived, 8u) << "counted on the container browsed";
    // The page is empty yet states 2 returned, and the count goes from 8 to 10: the stated
    // NumberReturned is added, not the number of elements found.
    Read(&dev, Response(Didl(""), "2", "20"));
    EXPECT_EQ(dev.containers.front().ulReceived, 10u);
}

TEST(BrowseResult, ReBrowseFlagStopsTheReading) {
    DlnaPeerDev dev;
    // The flag is used up by one reading: it is cleared on the device and handed to the caller
    // through rebrowse, with 1 as the result. Container A is not queued and the returned count
    // stays 0.
    dev.bReBrowse = 1;
    Page p = Read(&dev, Response(Didl(Container("A")), "1", "1"));
    EXPECT_EQ(p.ret, 1);
    EXPECT_EQ(p.rebrowse, 1u);
    EXPECT_EQ(dev.bReBrowse, 0u);
    EXPECT_TRUE(dev.containers.empty());
    EXPECT_EQ(p.returned, 0u);
}

TEST(BrowseResult, CountsThatAreNotNumbersReadAsZero) {
    DlnaPeerDev dev;
    // Starting from 5 shows that nothing is added. A "-3" taken as unsigned would be 4294967293
    // and would wreck the paging, so it must read as 0, like "many"; the reading itself still
    // succeeds.
    dev.containers.push_back({"0", 0, 5});
    Page p = Read(&dev, Response(Didl(""), "many", "-3"));
    EXPECT_EQ(p.ret, 0);
    EXPECT_EQ(p.returned, 0u);
    EXPECT_EQ(p.total, 0u);
    EXPECT_EQ(dev.containers.front().ulReceived, 5u);
}

TEST(BrowseResult, ResultDocumentOnlyFromAParsableResult) {
    // In order: no Result element, a Result without text, and a Result whose text unescapes to XML
    // with unclosed elements.
    const char *kBad[] = {
        "<r><NoResult/></r>",
        "<r><Result/></r>",
        "<r><Result>&lt;DIDL-Lite&gt;&lt;unclosed&gt;</Result></r>",
    };
    for (const char *text : kBad) {
        auto doc = testsupport::ParseXml(text);
        // The outer text must parse, so that the failure checked below comes from Result alone.
        ASSERT_TRUE(doc) << text;
        // A preset value shows that the output string is left alone on failure and not cleared.
        std::string out = "unchanged";
        EXPECT_FALSE(DlnaCtrlPointGetResultDoc(doc.get(), &out)) << text;
        EXPECT_EQ(out, "unchanged") << text;
    }
    EXPECT_FALSE(DlnaCtrlPointGetResultDoc(nullptr, nullptr));
}

struct Reported {
    uint32_t id, first, last;
    std::string text;
};
// The callback is a plain function without a user pointer, so the pages are collected in a global,
// which each test using it clears first.
std::vector<Reported> g_pages;
// Copies exactly len bytes, so the record doesn't depend on a terminator or on the text outliving
// the call.
int32_t RecordPage(uint32_t id, const char *text, uint32_t len, DlnaBrowseResultInfo *info) {
    g_pages.push_back({id, info->ulFirstPage, info->ulLastPage, std::string(text, len)});
    return 0;
}

// The first flag follows bFirstPage and is given once. The last flag is set when the queue of
// containers is empty at the time of the report, which is why the container is removed between the
// two pages.
TEST(BrowseResult, PagesReachTheApplicationWithFirstAndLastFlags) {
    g_pages.clear();
    // Registration takes a void pointer, so the compiler can't check the signature: RecordPage
    // must match what the library calls for this slot.
    ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_BROWSE_RESULT, reinterpret_cast<void *>(&RecordPage)), 0);
    DlnaPeerDev dev;
    dev.ulDeviceId = 42;
    dev.bFirstPage = 1;
    dev.bBrowseInFlight = 1;
    dev.containers.push_back({"0", 0, 0});
    DlnaCtrlPointBrowseResultIndToUser(&dev, "page one");
    EXPECT_EQ(dev.bBrowseInFlight, 0u);
    DlnaCtrlPointDelTopContainer(&dev.containers);
    DlnaCtrlPointBrowseResultIndToUser(&dev, "page two");
    // A null text produces no report, so the count below stays at 2.
    DlnaCtrlPointBrowseResultIndToUser(&dev, nullptr);
    // Clears the slots so that later tests in this binary don't call RecordPage.
    g_stDlnaDmcHdl.stIndHdl = DlnaDmcIndHdl{};
    ASSERT_EQ(g_pages.size(), 2u);
    EXPECT_EQ(g_pages[0].id, 42u);
    EXPECT_EQ(g_pages[0].first, 1u);
    EXPECT_EQ(g_pages[0].last, 0u);
    EXPECT_EQ(g_pages[0].text, "page one");
    EXPECT_EQ(g_pages[1].first, 0u);
    EXPECT_EQ(g_pages[1].last, 1u);
}

}  // namespace

// Consecutive pages of a walk are decided on different SDK threads: the
// later page must not overtake the earlier one whose thread has not yet
// reached the end of its scope.
TEST(BrowseResult, PagesDecidedOnTwoThreadsArriveInTheirOrder) {
    g_pages.clear();
    ASSERT_EQ(DlnaApiRegisterDmcCallback(DLNA_BROWSE_RESULT, reinterpret_cast<void *>(&RecordPage)), 0);
    DlnaPeerDev dev;
    dev.ulDeviceId = 7;
    dev.bFirstPage = 1;
    dev.containers.push_back({"0", 0, 0});
    {
        // Stays open until the thread below has been joined, so page one is decided but its scope
        // has not ended when page two is decided.
        DlnaDmcCallbackScope first;
        {
            // This lock must be released before the thread starts. The thread needs it too, and a
            // recursive mutex lets only its owner in again, so join would wait for ever.
            std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
            DlnaCtrlPointBrowseResultIndToUser(&dev, "page one");
            // Emptying the queue makes page two the last page of the walk.
            DlnaCtrlPointDelTopContainer(&dev.containers);
        }
        std::thread([&dev] {
            // Declared before the lock and so destroyed after it: the lock is free when the scope
            // ends. This scope ends before the first one, yet page one must still arrive first.
            DlnaDmcCallbackScope second;
            std::lock_guard<std::recursive_mutex> lock(gGetContentMutex);
            DlnaCtrlPointBrowseResultIndToUser(&dev, "page two");
        }).join();
    }
    g_stDlnaDmcHdl.stIndHdl = DlnaDmcIndHdl{};
    ASSERT_EQ(g_pages.size(), 2u);
    EXPECT_EQ(g_pages[0].text, "page one");
    EXPECT_EQ(g_pages[1].text, "page two");
    EXPECT_EQ(g_pages[1].last, 1u);
}
