// The automatic browse's paging and its bounds against servers whose
// containers or pages never end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/dmc_browse.h"
#include "controller/dmc_handle.h"
#include "core/browse_result.h"
#include "support/ixml_tree.h"

namespace {

// Each row is one DlnaBrowseAdvance call. label names the row in failures, and nextStart is not
// looked at when removed is true.
struct Step {
    const char *label;
    uint32_t received;  // children received before the page
    uint32_t n, t;
    bool removed;       // the container ends with this page
    uint32_t nextStart; // when it does not
};

TEST(BrowseCycle, PagingOfTheContainerBrowsed) {
    const Step steps[] = {
        {"full page asks for the next", 0, 100, 250, false, 100},
        {"exactly 100 children: full page, then the empty one ends it", 0, 100, 100, false, 100},
        {"short last page completes it", 200, 50, 250, true, 0},
        {"empty root", 0, 0, 0, true, 0},
        {"short page, more to come", 0, 30, 80, false, 30},
        {"more than asked with more to come", 0, 150, 400, false, 150},
        // The servers that lie: each used to repeat the same request for ever.
        {"empty page while TotalMatches says more", 40, 0, 500, true, 0},
        {"more than asked, TotalMatches below what came", 0, 150, 120, true, 0},
        {"short page, TotalMatches below what came", 90, 20, 100, true, 0},
        {"full page past TotalMatches", 100, 100, 150, true, 0},
    };
    for (const Step &s : steps) {
        DlnaPeerDev dev;
        // The received count already includes the page just read, because DlnaBrowseAdvance is
        // called after the page has been counted. For the short last page it is 200 + 50 = 250,
        // equal to TotalMatches, so the container is finished. With 30 of 80 it stays and asks
        // from 30 next.
        DlnaContainerNode node{"c", s.received, s.received + s.n};
        dev.containers.push_back(node);
        // A second container keeps the queue from being empty after a removal, so front() stays
        // valid and shows which container comes next.
        dev.containers.push_back({"next", 0, 0});
        // The last argument tells one page's content from another's. Each row has a fresh device,
        // so 1 can't count as a repeat here.
        const bool removed = DlnaBrowseAdvance(&dev, s.n, s.t, 1);
        EXPECT_EQ(removed, s.removed) << s.label;
        if (!s.removed) {
            // Checked with ASSERT because the start index below means something only while "c" is
            // still in front.
            ASSERT_EQ(dev.containers.front().containerId, "c") << s.label;
            EXPECT_EQ(dev.containers.front().ulStartIndex, s.nextStart) << s.label;
        } else {
            EXPECT_EQ(dev.containers.front().containerId, "next") << s.label;
        }
    }
}

TEST(BrowseCycle, AContainerThatNeverCompletesEnds) {
    // The same page again and again (StartingIndex ignored).
    DlnaPeerDev same;
    same.containers.push_back({"c", 0, 0});
    int pages = 0;
    // The cap of 100 turns a missing bound into a failed expectation instead of a test that hangs.
    while (!same.containers.empty() && pages < 100) {
        same.containers.front().ulReceived += 100;
        // With the largest possible TotalMatches the received count can't end the walk, and the
        // constant 42 marks each page as the same. Only the limit on repeats is left to stop it.
        DlnaBrowseAdvance(&same, 100, 0xFFFFFFFFu, 42);
        ++pages;
    }
    EXPECT_TRUE(same.containers.empty());
    // The first page is not a repeat, hence the 1 +. Were the limit 3, the container would go on
    // the 4th page.
    EXPECT_EQ(pages, 1 + static_cast<int>(kDlnaBrowseMaxSamePages));

    // New pages for ever, TotalMatches always ahead.
    DlnaPeerDev growing;
    growing.containers.push_back({"c", 0, 0});
    uint32_t total = 1000;
    pages = 0;
    while (!growing.containers.empty() && pages < 10000) {
        growing.containers.front().ulReceived += 100;
        // Total and received both grow by 100 a page, so the total stays 1000 ahead (100 of 1100,
        // 200 of 1200).
        total += 100;
        // The page number serves as the content mark, so no two pages look alike and only the page
        // limit can end the loop.
        DlnaBrowseAdvance(&growing, 100, total, static_cast<size_t>(pages));
        ++pages;
    }
    EXPECT_TRUE(growing.containers.empty());
    EXPECT_EQ(pages, static_cast<int>(kDlnaBrowseMaxPages));
}

// The DIDL travels as text inside Result, so its markup must survive the parse of the outer
// response. Going character by character keeps an inserted "&lt;" from being escaped again.
std::string Escaped(const std::string &didl) {
    std::string out;
    for (char c : didl) out += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

std::string Response(const std::string &containers, const char *n, const char *t) {
    std::string didl = "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + containers + "</DIDL-Lite>";
    return "<u:BrowseResponse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><Result>" + Escaped(didl) +
           "</Result><NumberReturned>" + n + "</NumberReturned><TotalMatches>" + t +
           "</TotalMatches><UpdateID>1</UpdateID></u:BrowseResponse>";
}

std::string Container(const std::string &id) {
    return "<container id=\"" + id + "\" parentID=\"x\"><dc:title>" + id + "</dc:title></container>";
}

// Counts are fixed at "1" whatever the page holds, since the callers look only at the queue. The
// front container is not removed here: the test does that itself before reading the next
// container's page.
void ReadPage(DlnaPeerDev *dev, const std::string &containers) {
    std::string body = Response(containers, "1", "1");
    auto doc = testsupport::ParseXml(body.c_str());
    ASSERT_TRUE(doc);
    std::string text;
    DlnaXmlDoc didl = DlnaCtrlPointGetResultDoc(doc.get(), &text);
    uint32_t n, t, rebrowse = 0;
    ASSERT_EQ(DlnaCtrlPointProcessBrowseResult(dev, didl.get(), doc.get(), &n, &t, &rebrowse), 0);
}

TEST(BrowseCycle, AContainerMetAgainInOneWalkIsNotBrowsedTwice) {
    DlnaPeerDev dev;
    // The root is put in the queue by hand, so it must also be marked as visited by hand;
    // otherwise A's page below would queue it again.
    dev.browseVisited.insert("0");
    dev.containers.push_back({"0", 0, 0});
    ReadPage(&dev, Container("A") + Container("B"));
    DlnaCtrlPointDelTopContainer(&dev.containers);  // "0" done
    // A lists the root and itself as children; B lists A (one id, two parents).
    ReadPage(&dev, Container("0") + Container("A") + Container("C"));
    DlnaCtrlPointDelTopContainer(&dev.containers);
    // The queue is now B, C. A has already left it, so only the visited set can still reject A,
    // while C was met on the page before. After B is removed, C alone remains.
    ReadPage(&dev, Container("A") + Container("C"));
    DlnaCtrlPointDelTopContainer(&dev.containers);
    std::vector<std::string> queued;
    for (const DlnaContainerNode &node : dev.containers) queued.push_back(node.containerId);
    EXPECT_EQ(queued, std::vector<std::string>{"C"});
}

TEST(BrowseCycle, ContainersBeyondTheDepthCapAreNotQueued) {
    DlnaPeerDev dev;
    DlnaContainerNode deep{"deep", 0, 0};
    // A child gets its parent's depth plus one, so "last" lands exactly on the cap and is still
    // queued.
    deep.ulDepth = kDlnaBrowseMaxDepth - 1;
    dev.containers.push_back(deep);
    ReadPage(&dev, Container("last"));
    ASSERT_EQ(dev.containers.size(), 2u);
    EXPECT_EQ(dev.containers.back().ulDepth, kDlnaBrowseMaxDepth);
    // With "deep" gone, "last" is the front container and the parent of the next page. Its child
    // would be one past the cap, so the size of 1 below is "last" itself.
    DlnaCtrlPointDelTopContainer(&dev.containers);
    ReadPage(&dev, Container("too-deep"));
    EXPECT_EQ(dev.containers.size(), 1u);
}

}  // namespace
