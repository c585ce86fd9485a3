// The ContentDirectory event's variables as one run of the job takes them
// from the handle: their texts, and what the run leaves behind.
#include "server_fixture.h"

namespace servertest {
namespace {

// Calls the step that collects an event directly, with no timer and no sender in between, so each
// test sees the exact name and text pairs of one run in their order. The base fixture zeroes the
// handle, so a counter or list that a test leaves alone reads as 0 or empty.
class EventTexts : public ServerHandleTest {
protected:
    // Appends at the tail, so ids come out in the order of the calls. The handle's list owns the
    // node from here on, and the fixture's TearDown releases it through
    // DlnaDmsFreeAllTransferIdList.
    void AddTransfer(uint32_t id, uint32_t status) {
        auto *node = static_cast<DlnaDmsTransferNode *>(calloc(1, sizeof(DlnaDmsTransferNode)));
        node->ulTransferID = id;
        node->ulStatus = status;
        // Points at the link to fill rather than at a node. With an empty list the loop doesn't
        // run, prev stays null and the final store sets the list head itself.
        DlnaDmsTransferNode **tail = &H().pstTransferList;
        DlnaDmsTransferNode *prev = nullptr;
        while (*tail) {
            prev = *tail;
            tail = &(*tail)->pstNext;
        }
        node->pstPrev = prev;
        *tail = node;
    }
    // Holds the metadata mutex for the whole run and copies the pairs out. A call uses up the
    // pending deletions and classes, so a second call shows the next event, not the same one.
    Vars Take() {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        Vars out;
        for (auto &[name, value] : DlnaDmsTakeContentDirectoryEvent(pgstDlnaDmsHdl))
            out.emplace_back(name, value);
        return out;
    }
};

TEST_F(EventTexts, NothingDeletedNothingTransferred) {
    H().SystemUpdateID = 3;
    EXPECT_EQ(Take(), (Vars{{"SystemUpdateID", "3"}, {"TransferIDs", ""}, {"LastDel", ""}, {"ChangedClass", ""}}));
}

TEST_F(EventTexts, DeletionsClassesAndTransfersGoOutOnceEach) {
    H().SystemUpdateID = 41;
    ASSERT_EQ(DlnaDmsAppendLastDel(12, 40), 0u);
    ASSERT_EQ(DlnaDmsAppendLastDel(15, 41), 0u);
    ASSERT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.audioItem.musicTrack"), 0u);
    ASSERT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.videoItem"), 0u);
    // A repeat of the first class, with another in between: it is listed once, at its first place.
    ASSERT_EQ(DlnaDmsUpdateSystemUpdateType("object.item.audioItem.musicTrack"), 0u);
    // Running and finished transfers alternate, so the expected "4,7" shows that 5 and 8 are
    // filtered out by status.
    AddTransfer(4, DLNA_DMS_TRANSFER_IN_PROGRESS);
    AddTransfer(5, DLNA_DMS_TRANSFER_COMPLETED);
    AddTransfer(7, DLNA_DMS_TRANSFER_IN_PROGRESS);
    AddTransfer(8, DLNA_DMS_TRANSFER_ERROR);

    EXPECT_EQ(Take(), (Vars{{"SystemUpdateID", "41"},
                            {"TransferIDs", "4,7"},
                            {"LastDel", "<objDel objID=\"12\" updateID=\"40\"/><objDel objID=\"15\" updateID=\"41\"/>"},
                            {"ChangedClass", "<objClass class=\"object.item.audioItem.musicTrack\"/>"
                                             "<objClass class=\"object.item.videoItem\"/>"}}));
    // The next event carries no deletion or class again; transfers that
    // still run are listed again.
    EXPECT_EQ(Take(), (Vars{{"SystemUpdateID", "41"}, {"TransferIDs", "4,7"}, {"LastDel", ""}, {"ChangedClass", ""}}));
}

TEST_F(EventTexts, AClassIsReadBackExactlyAsReported) {
    // A class text from a peer or the application is markup-free once read.
    const std::string odd = "object.item.\"x\"<y>&z'";
    ASSERT_EQ(DlnaDmsUpdateSystemUpdateType(odd.c_str()), 0u);
    Vars vars = Take();
    // ChangedClass is a row of sibling elements without a common root, so it needs a wrapper
    // before it parses.
    testsupport::IxmlDoc fragment = testsupport::ParseXml(("<r>" + vars[3].second + "</r>").c_str());
    ASSERT_NE(fragment, nullptr) << vars[3].second;
    std::vector<IXML_Node *> classes = testsupport::ChildElements(testsupport::RootElement(fragment.get()));
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(testsupport::LocalNameOf(classes[0]), "objClass");
    EXPECT_STREQ(ixmlElement_getAttribute(reinterpret_cast<IXML_Element *>(classes[0]), "class"), odd.c_str());
}

TEST_F(EventTexts, TheWholeGrownLastDelGoesInTheNextEvent) {
    // One more than the 256 entries the list starts with, so the last append has to grow it to
    // 512.
    for (uint32_t i = 0; i < 257; ++i)
        ASSERT_EQ(DlnaDmsAppendLastDel(1000 + i, i + 1), 0u) << i;
    EXPECT_EQ(gLastChangeDelSize, 512u);
    std::string lastDel = Take()[2].second;
    testsupport::IxmlDoc fragment = testsupport::ParseXml(("<r>" + lastDel + "</r>").c_str());
    ASSERT_NE(fragment, nullptr);
    std::vector<IXML_Node *> pairs = testsupport::ChildElements(testsupport::RootElement(fragment.get()));
    ASSERT_EQ(pairs.size(), 257u);
    // The first pair, the last before the growth and the first after it: index 256 must read back
    // as objID 1256 and updateID 257.
    for (uint32_t i : {0u, 255u, 256u}) {
        auto *pair = reinterpret_cast<IXML_Element *>(pairs[i]);
        EXPECT_EQ(std::string(ixmlElement_getAttribute(pair, "objID")), std::to_string(1000 + i));
        EXPECT_EQ(std::string(ixmlElement_getAttribute(pair, "updateID")), std::to_string(i + 1));
    }
    EXPECT_EQ(H().ulLastDelCount, 0u);
}

}  // namespace
}  // namespace servertest
