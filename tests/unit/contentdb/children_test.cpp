// Children of a container: the count and the pages list one set, in title
// order, whatever the paging; unshared and dangling children are in none.
#include <atomic>
#include <set>
#include <thread>

#include "tests/unit/contentdb/media_fixture.h"

namespace contentdb_test {
namespace {

// Every test starts with a new database that holds just the default tree, and adds its own folders
// of photos through FolderWith().
class Children : public ContentDbTest {
protected:
    void SetUp() override {
        ContentDbTest::SetUp();
        OpenNew();
    }
    // A folder of photos titled as given (in that order of adding).
    uint32_t FolderWith(const std::vector<std::string> &titles, const char *name = "pics") {
        uint32_t folder = 0;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. If the add fails, folder is still 0.
        EXPECT_EQ(AddFolder(DLNA_DB_FILE_SYSTEM_ID, name, &folder), 0u);
        for (const std::string &title : titles) {
            Photo photo;
            // The counter runs on across folders, so two folders of one test do not share a photo
            // id.
            photo.id = nextAppId_++;
            photo.title = title;
            EXPECT_EQ(AddPhoto(folder, "x.jpg", &photo), 0u);
        }
        return folder;
    }
    static std::vector<std::string> Numbered(size_t n) {
        std::vector<std::string> titles;
        for (size_t i = n; i-- > 0;) {  // added in reverse: the pages sort them
            char title[16];
            // Padding with zeros makes text order equal number order: "t002" sorts before "t010",
            // while "t2" would sort after "t10".
            snprintf(title, sizeof title, "t%03zu", i);
            titles.push_back(title);
        }
        return titles;
    }
    uint32_t nextAppId_ = 1;
};

TEST_F(Children, PagesFollowTitleOrder) {
    // Equal titles are told apart by ObjectId, so pages never overlap.
    const std::vector<std::string> titles = {"b", "a", "C", "b", "a", "\xC3\xA9t\xC3\xA9", "B", "a"};
    uint32_t folder = FolderWith(titles);
    DlnaDBChildrenPage all;
    ASSERT_EQ(DlnaDBGetChildrenPage(folder, 0, 0, &all), 0u);
    EXPECT_EQ(all.ulTotal, 8u);
    // Titles sort by their bytes: "B" (0x42) and "C" (0x43) come before "a" (0x61), and the
    // accented title, which starts with 0xC3, comes last.
    EXPECT_EQ(PageTitles(all), (std::vector<std::string>{"B", "C", "a", "a", "a", "b", "b", "\xC3\xA9t\xC3\xA9"}));
    // The ids from this one read of the whole folder are the reference that all page sizes below
    // are held against.
    std::vector<int32_t> order;
    for (uint32_t i = 0; i < all.ulReturned; ++i) {
        DlnaDBCommonFields c{};
        ASSERT_TRUE(DlnaDBGetCommonFields(&all.entries[i], &c));
        order.push_back(c.iObjectId);
    }
    // Every page size walks the same order, each object once.
    for (uint32_t size = 1; size <= 9; ++size) {
        SCOPED_TRACE(size);
        std::vector<int32_t> walked;
        for (uint32_t start = 0; start < 8; start += size) {
            DlnaDBChildrenPage page;
            ASSERT_EQ(DlnaDBGetChildrenPage(folder, start, size, &page), 0u);
            EXPECT_EQ(page.ulTotal, 8u);
            // With size 3 the starts are 0, 3 and 6, and the last page holds min(3, 8 - 6) = 2.
            EXPECT_EQ(page.ulReturned, std::min(size, 8 - start));
            for (uint32_t i = 0; i < page.ulReturned; ++i) {
                DlnaDBCommonFields c{};
                ASSERT_TRUE(DlnaDBGetCommonFields(&page.entries[i], &c));
                walked.push_back(c.iObjectId);
            }
        }
        // Comparing ids rather than titles shows a lost or repeated object even among the three
        // equal "a" titles.
        EXPECT_EQ(walked, order);
    }
}

TEST_F(Children, PagingEdges) {
    uint32_t small = FolderWith(Numbered(30), "small");
    uint32_t large = FolderWith(Numbered(150), "large");
    struct Case {
        const char *name;
        uint32_t folder, start, requested;
        uint32_t total, returned;
        // Null where the page is expected to be empty.
        const char *first;  // title of the first entry
    };
    // Two cases guard the unsigned arithmetic. 10 + 0xFFFFFFFE wraps to 8 in 32 bits, yet the page
    // has to hold 30 - 10 = 20 entries. For the start of 0xFFFFFFF0, 30 - start would wrap to 46,
    // yet the page has to be empty.
    const Case cases[] = {
        {"count 0: all", small, 0, 0, 30, 30, "t000"},
        {"count 0 on a large folder: at most 100", large, 0, 0, 150, 100, "t000"},
        {"count 0 from 120: the rest", large, 120, 0, 150, 30, "t120"},
        {"a page inside", small, 10, 5, 30, 5, "t010"},
        {"a page across the end", small, 25, 10, 30, 5, "t025"},
        {"start at the end", small, 30, 5, 30, 0, nullptr},
        {"start beyond the end", small, 31, 5, 30, 0, nullptr},
        {"start far beyond the end", small, 0xFFFFFFF0u, 5, 30, 0, nullptr},
        {"start + count past the largest u32", small, 10, 0xFFFFFFFEu, 30, 20, "t010"},
        {"more than 100 asked", large, 20, 500, 150, 100, "t020"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DlnaDBChildrenPage page;
        ASSERT_EQ(DlnaDBGetChildrenPage(c.folder, c.start, c.requested, &page), 0u);
        // The total is that of the folder even when start lies past the end and no entry is
        // returned.
        EXPECT_EQ(page.ulTotal, c.total);
        EXPECT_EQ(page.ulReturned, c.returned);
        if (c.first) {
            // front() on an empty vector is undefined, so an empty page has to stop the test
            // first.
            ASSERT_FALSE(PageTitles(page).empty());
            EXPECT_EQ(PageTitles(page).front(), c.first);
        }
    }
}

// Unshared children and references whose target is gone are neither
// counted nor listed, so paging does not drift.
TEST_F(Children, UnsharedAndDanglingChildren) {
    uint32_t folder = FolderWith({"a", "b", "c", "d", "e"});  // photos 102, 104, 106, 108, 110
    // Set directly in the base rows, this leaves "a", "c" and "e" as the shared children.
    Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE Title IN ('b', 'd')");
    // A reference into the folder whose target was deleted.
    Exec("INSERT INTO DLNAObjectTable VALUES(900, " + std::to_string(folder) + ", 8888, 'DLNAItemsALLTable')");
    // The reference gets its item row too, so the only thing it lacks is its target: no object
    // 8888 exists.
    Exec("INSERT INTO DLNAItemsALLTable VALUES(900, 1, 1, 'DLNAImageItemTable')");
    struct Case {
        int32_t container;
        uint32_t start, requested;
        uint32_t total;
        std::vector<std::string> titles;
    };
    // Start counts shared children only. Start 1 gives "c", although the unshared "b" was added
    // between "a" and "c".
    const Case cases[] = {
        {static_cast<int32_t>(folder), 0, 0, 3, {"a", "c", "e"}},
        {static_cast<int32_t>(folder), 1, 1, 3, {"c"}},
        {static_cast<int32_t>(folder), 2, 5, 3, {"e"}},
        {static_cast<int32_t>(folder), 3, 5, 3, {}},
        // References follow their targets.
        {DLNA_DB_PHOTO_ALL_ID, 0, 0, 3, {"a", "c", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.container) + "/" + std::to_string(c.start));
        DlnaDBChildrenPage page;
        ASSERT_EQ(DlnaDBGetChildrenPage(c.container, c.start, c.requested, &page), 0u);
        EXPECT_EQ(page.ulTotal, c.total);
        EXPECT_EQ(PageTitles(page), c.titles);
        uint32_t count = 0;
        // The count and the pages come from separate calls, so each container is checked to give
        // the same number both ways.
        ASSERT_EQ(DlnaDBGetDirectChildCount(c.container, &count), 0u);
        EXPECT_EQ(count, c.total);
    }
    // The one-object read's childCount is the same count.
    EntryPtr entry;
    // Here the folder itself is read as an object, not its children.
    ASSERT_EQ(ReadOne(folder, &entry), 0u);
    EXPECT_EQ(entry.As<DlnaSimpleContainerMetaData>()->ulChildCount, 3u);
    // The id list skips and lists the same set.
    uint32_t total = 0;
    DlnaDBResult *ids = nullptr;
    // Start 1 with count 0 asks for all ids after the first: of 102, 106 and 110 the last two
    // remain.
    ASSERT_EQ(DlnaDBGetDirectChildIds(static_cast<int32_t>(folder), 1, 0, &total, &ids), 0u);
    EXPECT_EQ(total, 3u);
    ASSERT_EQ(ids->ulRecordCount, 2u);
    // In an id list the record slots hold the ids themselves instead of pointers, so they are cast
    // and must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ids->ppvRecords[0]), 106);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ids->ppvRecords[1]), 110);
    // The first call releases what the result holds and free() the result itself, so the order
    // matters.
    DlnaDBFreeResult(ids);
    free(ids);
}

TEST_F(Children, CountsOfContainers) {
    uint32_t empty = FolderWith({}, "empty");
    struct Case {
        const char *name;
        int32_t id;
        uint32_t result, count;
    };
    // Id 4 is a gap in the default tree, which goes from 3 to 5, so it serves as an object that
    // does not exist.
    const Case cases[] = {
        {"root: its eight default containers", DLNA_DB_ROOT_ID, 0, 8},  {"Audio: four", DLNA_DB_AUDIO_ID, 0, 4},
        {"an empty folder", static_cast<int32_t>(empty), 0, 0},         {"no such object", 4, 1, 0},
        {"an item is no container", DLNA_DB_PHOTO_ALL_ID + 1000, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t count = 0;
        EXPECT_EQ(DlnaDBGetDirectChildCount(c.id, &count), c.result);
        // The count is compared only after success, as a failed call's output is not part of the
        // check.
        if (c.result == 0) {
            EXPECT_EQ(count, c.count);
        }
        DlnaDBChildrenPage page;
        EXPECT_EQ(DlnaDBGetChildrenPage(c.id, 0, 0, &page), c.result);
        // Checked for the failing cases as well: their count of 0 means that a failed read reports
        // no entries.
        EXPECT_EQ(page.ulReturned, c.count);
    }
    DlnaDBChildrenPage root;
    ASSERT_EQ(DlnaDBGetChildrenPage(DLNA_DB_ROOT_ID, 0, 0, &root), 0u);
    // Byte order again: "PVRContainer" comes before "Photo" because "V" (0x56) is less than "h"
    // (0x68).
    EXPECT_EQ(PageTitles(root),
              (std::vector<std::string>{"Audio", "ChannelGroup", "DownloadContainer", "EpgRootContainer", "File_System",
                                        "PVRContainer", "Photo", "Video"}));
}

TEST_F(Children, IdLists) {
    uint32_t folder = FolderWith(Numbered(150));
    struct Case {
        const char *name;
        uint32_t start, requested;
        uint32_t result, ids;
    };
    // Unlike the page read, which gives an empty page for any start past the end, the id list
    // fails with 1 when start exceeds the count. A start of exactly 150 still succeeds, with no
    // ids.
    const Case cases[] = {
        {"count 0: up to 100", 0, 0, 0, 100},     {"a few", 10, 5, 0, 5},
        {"across the end", 140, 50, 0, 10},       {"start at the count", 150, 5, 0, 0},
        {"start beyond the count", 151, 5, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t count = 0;
        DlnaDBResult *ids = nullptr;
        ASSERT_EQ(DlnaDBGetDirectChildIds(static_cast<int32_t>(folder), c.start, c.requested, &count, &ids), c.result);
        if (c.result != 0) {
            // A failed call leaves the pointer null, so there is nothing to free.
            EXPECT_EQ(ids, nullptr);
            continue;
        }
        EXPECT_EQ(count, 150u);
        ASSERT_NE(ids, nullptr);
        EXPECT_EQ(ids->ulKind, DLNA_DB_OBJ_ID_LIST);
        EXPECT_EQ(ids->ulRecordCount, c.ids);
        DlnaDBFreeResult(ids);
        free(ids);
    }
    // Starts at a value other than 0 so that the check below shows the call really wrote the
    // count.
    uint32_t count = 7;
    DlnaDBResult *untouched = nullptr;
    uint32_t empty = FolderWith({}, "empty");
    EXPECT_EQ(DlnaDBGetDirectChildIds(static_cast<int32_t>(empty), 0, 0, &count, &untouched), 0u);
    EXPECT_EQ(count, 0u);
    // An empty container succeeds without handing out a result, so success alone does not mean
    // that the pointer can be used. A start at the end of a filled folder does give a result, with
    // zero records.
    EXPECT_EQ(untouched, nullptr);
}

// A page read never fills more entries than it was given, and gives one
// entry per object even where the join meets an object twice.
TEST_F(Children, PageBoundByItsArray) {
    uint32_t folder = FolderWith(Numbered(10));
    // Room for three entries while the folder has ten children.
    DlnaDBResultArray entries(3);
    uint32_t returned = 0;
    ASSERT_EQ(DlnaDBGetChildrenMetadata(static_cast<int32_t>(folder), 0, 3, entries.data(), &returned), 0u);
    EXPECT_EQ(returned, 3u);
    // A container reference: its own container row and its target's.
    DlnaDBRecordItem item{};
    // Word 0 carries the id of the container that the new reference points to.
    item.astWord[0].ulValue = DLNA_DB_PHOTO_ALBUM_ID;
    ASSERT_EQ(AddWithItem(DLNA_DB_RULE_CONTAINER_REFERENCE, folder, &item), 0u);
    DlnaDBChildrenPage page;
    ASSERT_EQ(DlnaDBGetChildrenPage(folder, 0, 0, &page), 0u);
    EXPECT_EQ(page.ulTotal, 11u);
    EXPECT_EQ(page.ulReturned, 11u);
    // A set drops duplicates, so 11 different ids among 11 entries prove that no object was listed
    // twice.
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < page.ulReturned; ++i) {
        DlnaDBCommonFields c{};
        ASSERT_TRUE(DlnaDBGetCommonFields(&page.entries[i], &c));
        ids.insert(c.iObjectId);
    }
    EXPECT_EQ(ids.size(), 11u);
}

// Children added while pages are read: every page is whole and within its
// array, and what it lists is consistent with its own count.
TEST_F(Children, PagesWhileChildrenAreAdded) {
    uint32_t folder = FolderWith(Numbered(20));
    std::atomic<bool> done{false};
    // A failed ASSERT in here only leaves this lambda, before done is set; the reader then stops
    // at its own limit of 100000 reads.
    std::thread writer([&] {
        for (int i = 0; i < 150; ++i) {
            Photo photo;
            photo.id = 10000 + i;
            photo.title = "n" + std::to_string(i);
            ASSERT_EQ(AddPhoto(folder, "n.jpg", &photo), 0u);
        }
        done = true;
    });
    int reads = 0;
    // At least ten pages are read even if the writer finishes first.
    while (!done || reads < 10) {
        DlnaDBChildrenPage page;
        // The starts cycle through 0, 15, 30 and so on to 90, so some pages begin past the end
        // while the folder is still small.
        uint32_t start = static_cast<uint32_t>(reads % 7) * 15;
        ASSERT_EQ(DlnaDBGetChildrenPage(folder, start, 40, &page), 0u);
        // The size must follow from the page's own total: with 50 children and start 30 it is 20.
        // This holds only if the count and the entries come from one state of the database,
        // whatever the writer adds meanwhile.
        EXPECT_EQ(page.ulReturned, DlnaDBPageSize(page.ulTotal, start, 40));
        EXPECT_LE(page.ulReturned, page.entries.size());
        for (uint32_t i = 0; i < page.ulReturned; ++i)
            EXPECT_EQ(page.entries[i].ulKind, DLNA_DB_OBJ_PHOTO_ITEM);
        ++reads;
        if (reads > 100000)
            break;
    }
    writer.join();
    DlnaDBChildrenPage last;
    ASSERT_EQ(DlnaDBGetChildrenPage(folder, 0, 0, &last), 0u);
    // 20 children from the start and 150 added; the total is not held to the limit of 100 entries
    // a page.
    EXPECT_EQ(last.ulTotal, 170u);
}

// The statements find children through the ParentId index and each base
// row by its key: a page costs what its container holds, not the database.
TEST_F(Children, QueryPlansUseTheParentIndex) {
    const std::pair<const char *, std::string> statements[] = {
        {"count", DlnaDBChildrenCountSql(101).str()},
        {"ids", DlnaDBChildIdsSql(101, 100, 0).str()},
        {"page", DlnaDBChildrenPageSql(101, 100, 0).str()},
        {"one object", DlnaDBObjectHeadSql(101).str()},
        {"one object's kind rows", DlnaDBObjectKindSql(DLNA_DB_OBJ_MUSIC_ITEM, 101).str()},
    };
    for (const auto &s : statements) {
        SCOPED_TRACE(s.first);
        std::string plan;
        // The last column of each plan row is SQLite's description of the step, such as a SCAN or
        // a SEARCH.
        for (const Row &row : Query("EXPLAIN QUERY PLAN " + s.second))
            plan += row.back() + "\n";
        // No table is read whole: only the page's own subquery is scanned.
        std::string rest = plan;
        // Looks at each "SCAN " in turn, cutting the text just behind the last one found. Only a
        // name that begins with "A" passes, so a scan of one of the DLNA tables fails the test.
        for (size_t at; (at = rest.find("SCAN ")) != std::string::npos; rest = rest.substr(at + 5))
            EXPECT_EQ(rest.compare(at, 6, "SCAN A"), 0) << plan;
        // The statements for one object look it up by its own id, so the parent index is not
        // expected in their plans.
        if (std::string(s.first).find("one object") == std::string::npos) {
            EXPECT_NE(plan.find("DLNAObjectTableParentIdIndex (ParentId=?)"), std::string::npos) << plan;
            EXPECT_NE(plan.find("SEARCH C USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << plan;
        }
    }
}

}  // namespace
}  // namespace contentdb_test
