// Search counts and sorted id lists over the search view, the search
// container check, and the object queries of the delete cascade.
#include <cstdlib>

#include "contentdb/readers.h"
#include "contentdb/results.h"
#include "contentdb/search_lists.h"
#include "server/media_adders.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/intake/records.h"

namespace intake_test {
namespace {

// Stores four photos with the call that adds an application's photos, then checks the searches
// over them: the number of matches, sorted id lists, pages of metadata and lookups of single
// objects. SetUp remembers each object id by title, and the tests use that map to tie results to
// photos. Conditions are passed as SQL text, so a value containing a quote first goes through
// Quoted. A photo is present as an item and as a reference to it; a ReferenceID of -1 selects the
// item.
std::string Quoted(const char *fmt, const std::string &value) {
    // %q doubles each single quote, so Rock 'n' Roll becomes Rock ''n'' Roll. The text comes from
    // SQLite's allocator and must go back through sqlite3_free once it is copied.
    char *text = sqlite3_mprintf(fmt, value.c_str());
    std::string out(text);
    sqlite3_free(text);
    return out;
}

class Search : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        fs::create_directories(dir_ + "/pics");
        // Stored in an order that is neither that of the titles nor that of the dates, so a search
        // that does not sort cannot pass by luck.
        const std::pair<const char *, const char *> photos[] = {
            {"Beach", "2014-05-03"}, {"Alps", "2012-01-01"}, {"Rock 'n' Roll", "2013-06-06"}, {"Zoo", "2015-01-01"}};
        // The application's own ids, counting up from 500 in the order above; ObjectQueries relies
        // on Alps getting 501.
        uint32_t appId = 500;
        for (const auto &p : photos) {
            Photo photo;
            photo.id = appId++;
            photo.title = p.first;
            photo.date = photo.dateTaken = p.second;
            photo.uri = dir_ + "/pics/" + p.first + ".jpg";
            // One byte is no picture; the title and date the tests look for come from the record.
            WriteFile(photo.uri, "x");
            uint32_t id = 0;
            // A fatal failure in SetUp keeps the test body from running on an incomplete set.
            ASSERT_EQ(DlnaDmsAddPhotoToFileSystem(photo.Info(), &id), 0u);
            ids_[p.first] = id;
        }
    }
    // Asks for one id at a time, so the titles keep the order of the list, which is what the tests
    // check.
    std::vector<std::string> Titles(const uint32_t *ids, uint32_t count) {
        std::vector<std::string> titles;
        for (uint32_t i = 0; i < count; ++i)
            titles.push_back(One("SELECT Title FROM DLNASearchItemsObjectView WHERE ObjectId = " +
                                 std::to_string(ids[i])));
        return titles;
    }
    // Object ids by title. Reading with [] adds a 0 for an unknown title, so only titles from
    // SetUp make sense as keys.
    std::map<std::string, uint32_t> ids_;
};

TEST_F(Search, CountsAndPagesInSortOrder) {
    const std::string photos = "MediaType = 4 AND ReferenceID = -1";
    using TitleList = std::vector<std::string>;
    const struct {
        const char *name;
        std::string where;
        // The fields in order: by date, by title, by channel number, and the direction, 1 for
        // ascending and 0 for descending. Date goes before title when both are set.
        DlnaDmsSortCriteria sort;
        // Counts from 0. Descending titles are Zoo, Rock 'n' Roll, Beach, Alps, so start 1 with
        // count 2 gives Rock 'n' Roll and Beach.
        int32_t start;
        uint32_t count;
        // Matches of the whole condition, whatever page is asked for: a start of 9 returns no ids
        // and the total is still 4.
        uint32_t total;
        TitleList expected;
    } cases[] = {
        {"title ascending", photos, {0, 1, 0, 1}, 0, 10, 4, {"Alps", "Beach", "Rock 'n' Roll", "Zoo"}},
        {"title descending, a middle page", photos, {0, 1, 0, 0}, 1, 2, 4, {"Rock 'n' Roll", "Beach"}},
        {"date ascending", photos, {1, 0, 0, 1}, 0, 10, 4, {"Alps", "Rock 'n' Roll", "Beach", "Zoo"}},
        {"date descending wins over title", photos, {1, 1, 0, 0}, 0, 2, 4, {"Zoo", "Beach"}},
        {"equal channel numbers keep the order of the ids", photos, {0, 0, 1, 1}, 0, 2, 4, {"Beach", "Alps"}},
        {"a quote in a keyword matches literally", Quoted("Title = '%q'", "Rock 'n' Roll") + " AND ReferenceID = -1",
         {0, 1, 0, 1}, 0, 10, 1,
         {"Rock 'n' Roll"}},
        {"a quoted pattern", Quoted("Title LIKE '%q'", "%'n'%") + " AND ReferenceID = -1", {0, 1, 0, 1}, 0, 10, 1,
         {"Rock 'n' Roll"}},
        {"a quote that would end the text", Quoted("Title = '%q'", "x' OR '1'='1"), {0, 1, 0, 1}, 0, 10, 0, {}},
        {"the references in Photo_All", "MediaType = 4 AND ReferenceID <> -1", {0, 1, 0, 1}, 0, 1, 4, {"Alps"}},
        {"a start beyond the matches", photos, {0, 1, 0, 1}, 9, 10, 4, {}},
        {"requested 0 means as many as fit", photos, {0, 1, 0, 1}, 0, 0, 4, {"Alps", "Beach", "Rock 'n' Roll", "Zoo"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A value no case expects, so a call that leaves it unset fails even where the total
        // should be 0.
        uint32_t total = 99;
        ASSERT_EQ(DlnaDmsDBSearchTotalMatch(c.where.c_str(), &total), 0u);
        EXPECT_EQ(total, c.total);
        uint32_t *ids = nullptr, count = 0;
        ASSERT_EQ(DlnaDmsDBSearchNSortData(&ids, &count, &c.sort, c.where.c_str(), c.start, c.count), 0u);
        EXPECT_EQ(Titles(ids, count), c.expected);
        // The list belongs to the caller and is freed on each pass.
        free(ids);
    }
    // No applicable sort key: the list fails, the count still works.
    const DlnaDmsSortCriteria none{0, 0, 0, 1}, odd{1, 1, 1, 2};
    // The first has no sort key at all; the second has all three, but a direction that is neither
    // 0 nor 1.
    for (const DlnaDmsSortCriteria &sort : {none, odd}) {
        // Deliberately wrong starting values: a failed call must reset both, or a caller would
        // free or read a list that does not exist. The pointer is never dereferenced here.
        uint32_t *ids = reinterpret_cast<uint32_t *>(1), count = 7;
        EXPECT_EQ(DlnaDmsDBSearchNSortData(&ids, &count, &sort, photos.c_str(), 0, 10), 1u);
        EXPECT_EQ(ids, nullptr);
        EXPECT_EQ(count, 0u);
    }
    uint32_t total = 0;
    // A condition that SQLite cannot compile is reported as 1, not as zero matches.
    EXPECT_EQ(DlnaDmsDBSearchTotalMatch("NoSuchColumn = 1", &total), 1u);
}

TEST_F(Search, PageOfMetadataInSortOrder) {
    const struct {
        const char *name;
        const char *where;
        DlnaDmsSortCriteria sort;
        int32_t start, count;
        std::vector<std::string> titles;
        bool references;
    } cases[] = {
        {"titles descending", "MediaType = 4 AND ReferenceID = -1", {0, 1, 0, 0}, 0, 3,
         {"Zoo", "Rock 'n' Roll", "Beach"}, false},
        {"dates ascending from the second", "MediaType = 4 AND ReferenceID = -1", {1, 0, 0, 1}, 1, 10,
         {"Rock 'n' Roll", "Beach", "Zoo"}, false},
        {"references read their target", "MediaType = 4 AND ReferenceID <> -1", {0, 1, 0, 1}, 0, 2,
         {"Alps", "Beach"}, true},
        {"nothing matches", "MediaType = 1", {0, 1, 0, 1}, 0, 5, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sized to the requested count, since the call fills the array through a bare pointer.
        DlnaDBResultArray page(static_cast<size_t>(c.count));
        uint32_t returned = 99;
        ASSERT_EQ(DlnaDBGetSearchMetadata(&c.sort, c.where, c.start, c.count, page.data(), &returned), 0u);
        // Fatal, because the loop indexes both the page and the expected titles up to this number.
        ASSERT_EQ(returned, c.titles.size());
        for (uint32_t i = 0; i < returned; ++i) {
            DlnaDBCommonFields f{};
            ASSERT_TRUE(DlnaDBGetCommonFields(&page[i], &f));
            EXPECT_EQ(page[i].ulKind, 15u);
            EXPECT_EQ(std::string(f.pstTitle->pcBuf), c.titles[i]);
            EXPECT_EQ(f.iReferenceID != -1, c.references);
            if (c.references) {
                // A reference shows the title of its target, and its ReferenceID must be the id of
                // the photo with that title.
                EXPECT_EQ(static_cast<uint32_t>(f.iReferenceID), ids_[c.titles[i]]);
            }
        }
    }
    DlnaDBResultArray page(2);
    const DlnaDmsSortCriteria none{0, 0, 0, 1};
    // Without a sort key this fails like the id list. The count of returned rows is an optional
    // argument, left out here.
    EXPECT_EQ(DlnaDBGetSearchMetadata(&none, "MediaType = 4", 0, 2, page.data()), 1u);
}

TEST_F(Search, ObjectQueries) {
    const std::string folder = One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " +
                                   std::to_string(ids_["Zoo"]));
    // Search may start from the plain containers only.
    const std::pair<int32_t, int32_t> containers[] = {
        {0, 0}, {7, 0}, {10, 0}, {11, 1}, {std::stoi(folder), 1}, {static_cast<int32_t>(ids_["Zoo"]), 1}, {4, 1}};
    // 0 means a search may start there. The folder and the photo do exist and still give 1, so 1
    // does not mean that the object is missing.
    for (const auto &c : containers)
        EXPECT_EQ(DlnaDmsCheckForObjectExist(c.first), c.second) << "object " << c.first;

    uint32_t updateId = 0, isReference = 0, isItem = 0;
    ASSERT_EQ(DlnaDmsDBGetObjUpdateId(static_cast<int32_t>(ids_["Zoo"]), &updateId, &isReference, &isItem), 0u);
    EXPECT_EQ(isReference, 0u);
    EXPECT_EQ(isItem, 1u);
    EXPECT_EQ(std::to_string(updateId),
              One("SELECT ObjectUpdateId FROM DLNAItemsALLTable WHERE ObjectId = " + std::to_string(ids_["Zoo"])));
    const std::string ref = One("SELECT ObjectId FROM DLNAObjectTable WHERE ReferenceID = " +
                                std::to_string(ids_["Zoo"]));
    // A marker: for a reference the call succeeds but leaves the update id alone, so a caller has
    // to look at isReference before using it.
    updateId = 12345;
    ASSERT_EQ(DlnaDmsDBGetObjUpdateId(std::stoi(ref), &updateId, &isReference, &isItem), 0u);
    EXPECT_EQ(isReference, 1u);
    EXPECT_EQ(updateId, 12345u);
    // Cleared so that nothing from the previous lookup is left in them.
    isReference = isItem = 0;
    ASSERT_EQ(DlnaDmsDBGetObjUpdateId(std::stoi(folder), &updateId, &isReference, &isItem), 0u);
    EXPECT_EQ(isItem, 0u);
    // No object has this id, which is an error rather than an object with empty values.
    EXPECT_EQ(DlnaDmsDBGetObjUpdateId(987654, &updateId, &isReference, &isItem), 1u);

    uint32_t external = 0;
    ASSERT_EQ(DlnaDmsDBMapObjectIdToSingleBoxId(static_cast<int32_t>(ids_["Alps"]), &external), 0u);
    // Alps is the second photo stored: 500 + 1.
    EXPECT_EQ(external, 501u);
    // The folder did not come from the application, so there is no id to map to.
    EXPECT_EQ(DlnaDmsDBMapObjectIdToSingleBoxId(std::stoi(folder), &external), 1u);

    // The caller frees the returned text.
    char *date = DlnaDmsDBGetDateBasedOnItemType("object.item.imageItem.photo", static_cast<int32_t>(ids_["Alps"]));
    ASSERT_NE(date, nullptr);
    EXPECT_STREQ(date, "2012-01-01");
    free(date);
    // The class decides where the date is looked up: the id of a photo under a video class finds
    // nothing and gives null.
    EXPECT_EQ(DlnaDmsDBGetDateBasedOnItemType("object.item.videoItem", static_cast<int32_t>(ids_["Alps"])), nullptr);
}

}  // namespace
}  // namespace intake_test
