// Browse through the server's dispatch over a database filled through the
// writers: the argument checks, page sizes and positions, pages that add up
// to TotalMatches, the filter of one request, texts that need escaping, and
// the answer while sharing is off.
#include <set>

#include "tests/unit/browse/browse_fixture.h"

namespace browsetest {
namespace {

// Gives each test three folders below File_System with 20, 30 and 250 photos. The ids are kept as
// strings because they go straight into Browse arguments and SQL text. Titles start at P000 in
// every folder, so a title tells a photo's position but not its folder.
class BrowseTest : public BrowseDbTest {
protected:
    void SetUp() override {
        BrowseDbTest::SetUp();
        small_ = std::to_string(PhotoFolder("small", 20));
        thirty_ = std::to_string(PhotoFolder("thirty", 30));
        large_ = std::to_string(PhotoFolder("large", 250));
    }

    // Titles of the photos of a page, in order.
    static std::vector<std::string> Titles(const Answer &a) {
        std::vector<std::string> titles;
        for (const Object &o : a.objects) titles.push_back(o.Text("dc:title"));
        return titles;
    }
    // Uses the same format as PhotoFolder, so Expected(240, 10) gives P240 to P249, the last ten
    // photos of large.
    static std::vector<std::string> Expected(int from, int count) {
        std::vector<std::string> titles;
        for (int i = from; i < from + count; ++i) {
            char title[16];
            snprintf(title, sizeof title, "P%03d", i);
            titles.push_back(title);
        }
        return titles;
    }

    std::string small_, thirty_, large_;
};

TEST_F(BrowseTest, ArgumentsAndPageSizes) {
    // The erasures go by position. Children lays its arguments out as ObjectID, BrowseFlag,
    // Filter, StartingIndex, RequestedCount, SortCriteria, so begin() + 3 drops StartingIndex; a
    // change of that order in the fixture would silently drop another argument here.
    Args noObjectId = Children("0", 0, "0");
    noObjectId.erase(noObjectId.begin());
    Args noFlag = Children(small_, 0, "0");
    noFlag.erase(noFlag.begin() + 1);
    Args noStart = Children(small_, 0, "0");
    noStart.erase(noStart.begin() + 3);
    Args metaFlagCase = Metadata("0");
    metaFlagCase[1].second = "browsemetadata";
    Args metaStartOne = Metadata("0");
    metaStartOne[3].second = "1";
    // Wrong in two ways at once, to pin the order of the checks: the row below expects 600 for the
    // flag, not 601 for the index.
    Args metaCaseStartOne = metaStartOne;
    metaCaseStartOne[1].second = "browsemetadata";
    Args emptyObjectId = Children("", 0, "0");
    Args noSort = Children(small_, 0, "0");
    noSort.pop_back();
    // A successful page holds the smaller of the requested count and what is left after the start;
    // a count of 0 asks for everything but yields at most 100. In the row beyond 32 bits, 10 +
    // 4294967290 is 4294967300, which would wrap to 4 and put the end of the page before its
    // start; the right answer is the 10 photos left of 20. For an error row the numbers after the
    // code are not looked at.
    const struct {
        const char *label;
        Args args;
        int err;
        uint32_t returned, total;
        int firstTitle;  // P-number of the first object, -1: not checked
    } rows[] = {
        {"RequestedCount 0 on 30 children", Children(thirty_, 0, "0"), 0, 30, 30, 0},
        {"RequestedCount 0 on 250 children: at most 100", Children(large_, 0, "0"), 0, 100, 250, 0},
        {"a middle page", Children(large_, 100, "100"), 0, 100, 250, 100},
        {"StartingIndex 240 with 50: the rest", Children(large_, 240, "50"), 0, 10, 250, 240},
        {"StartingIndex at the end", Children(large_, 250, "10"), 0, 0, 250, -1},
        {"StartingIndex beyond the end", Children(large_, 4000, "0"), 0, 0, 250, -1},
        {"StartingIndex + RequestedCount beyond 32 bits", Children(small_, 10, "4294967290"), 0, 10, 20, 10},
        {"RequestedCount 4294967295 reads as missing", Children(small_, 0, "4294967295"), 402, 0, 0, -1},
        {"RequestedCount not a number", Children(small_, 0, "ten"), 402, 0, 0, -1},
        {"StartingIndex missing", noStart, 402, 0, 0, -1},
        {"BrowseFlag missing", noFlag, 402, 0, 0, -1},
        {"ObjectID missing", noObjectId, 402, 0, 0, -1},
        {"ObjectID empty", emptyObjectId, 402, 0, 0, -1},
        {"ObjectID not a number", Children("abc", 0, "0"), 701, 0, 0, -1},
        {"ObjectID of nothing", Children("999999", 0, "0"), 701, 0, 0, -1},
        {"BrowseFlag in another case", metaFlagCase, 600, 0, 0, -1},
        {"BrowseMetadata with StartingIndex 1", metaStartOne, 601, 0, 0, -1},
        {"another case and StartingIndex 1", metaCaseStartOne, 600, 0, 0, -1},
        {"children of the root", Children("0", 0, "0"), 0, 8, 8, -1},
        {"metadata of the root", Metadata("0"), 0, 1, 1, -1},
        {"metadata of a folder", Metadata(large_), 0, 1, 1, -1},
        {"SortCriteria missing", noSort, 0, 20, 20, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        Answer a = Browse(r.args);
        ASSERT_EQ(a.errCode, r.err) << a.errText;
        // A refused request has no out-arguments, and Returned or Total would throw on the empty
        // map.
        if (r.err) continue;
        // Compares the whole list, so the order of the out-arguments counts as well as their
        // presence.
        EXPECT_EQ(a.names, (std::vector<std::string>{"Result", "NumberReturned", "TotalMatches", "UpdateID"}));
        EXPECT_EQ(a.Returned(), r.returned);
        EXPECT_EQ(a.Total(), r.total);
        EXPECT_EQ(a.objects.size(), a.Returned()) << "NumberReturned counts the objects of Result";
        EXPECT_EQ(a.out.at("UpdateID"), std::to_string(pgstDlnaDmsHdl->SystemUpdateID));
        // Titles are compared only where the page holds photos; empty pages, folders and the root
        // carry -1.
        if (r.firstTitle >= 0) {
            EXPECT_EQ(Titles(a), Expected(r.firstTitle, static_cast<int>(r.returned)));
        }
    }
    // The rows check codes only; these four check the text that goes with 701, 601, 600 and 402.
    EXPECT_EQ(Browse(Children("abc", 0, "0")).errText, "No such object");
    EXPECT_EQ(Browse(metaStartOne).errText, "Argument Value Out of Range");
    EXPECT_EQ(Browse(metaFlagCase).errText, "Argument Value Invalid");
    EXPECT_EQ(Browse(noFlag).errText, "Invalid Args");
}

// Pages through large as a control point would and compares the sum with TotalMatches. Of 250
// photos seven are unshared, and the dangling reference must not count either, which leaves 243:
// three pages of 64 and one of 51. A server that counted hidden rows but left them out of its
// pages would fail here.
TEST_F(BrowseTest, PagesAddUpToTotalMatchesWhatEverIsUnshared) {
    // Seven photos unshared, and a reference whose target is gone.
    Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE Title IN "
         "('P003','P050','P099','P100','P101','P200','P249') AND ObjectId IN "
         "(SELECT ObjectId FROM DLNAObjectTable WHERE ParentId = " + large_ + ")");
    Exec("INSERT INTO DLNAObjectTable VALUES(90000, " + large_ + ", 89999, 'DLNAItemsALLTable')");
    std::vector<std::string> ids;
    uint32_t start = 0, total = 0;
    // Four pages are enough; the limit of 10 ends the test if the server never reaches its own
    // total.
    for (int pages = 0; pages < 10; ++pages) {
        Answer a = Browse(Children(large_, start, "64"));
        ASSERT_EQ(a.errCode, 0) << a.errText;
        total = a.Total();
        ASSERT_EQ(a.objects.size(), a.Returned());
        for (const Object &o : a.objects) ids.push_back(o.Attr("id"));
        // Advances by what came back and not by the 64 asked for, so a short page leads to no gap.
        start += a.Returned();
        if (a.Returned() == 0 || start >= total) break;
    }
    EXPECT_EQ(total, 243u);
    EXPECT_EQ(ids.size(), total) << "the pages list exactly TotalMatches objects";
    // The set drops repeats, so equal sizes mean that no id came twice. With the size check above,
    // this catches pages that overlap and miss other objects by the same number.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "no object twice";

    // P050 is one of the seven unshared photos. Its row is still in the database, so the id is
    // found there and the refusal must come from IsShared.
    uint32_t hidden = static_cast<uint32_t>(std::stoul(
        One("SELECT O.ObjectId FROM DLNAObjectTable O JOIN DLNAObjectBasePropertiesTable B ON B.ObjectId = "
            "O.ObjectId WHERE B.Title = 'P050' AND O.ParentId = " + large_)));
    Answer unshared = Browse(Metadata(std::to_string(hidden)));
    EXPECT_EQ(unshared.errCode, 701) << "an unshared object is no object for a peer";
}

// The requests run one after another against the same server, so the order of the rows matters:
// "dc:title" follows a request that named res, and comes again at the end after "*" and res. A
// filter left over from an earlier request would bring res back in those rows.
TEST_F(BrowseTest, TheFilterBelongsToItsRequest) {
    // An attribute token brings its element with it, as res@protocolInfo does, but res alone does
    // not bring size. Absent, empty, unknown and wrongly cased filters all leave res out, and
    // empty pieces between commas are passed over.
    const struct {
        const char *label;
        const char *filter;  // nullptr: no Filter argument
        bool res, size;
    } rows[] = {
        {"title and res@size", "dc:title,res@size", true, true},
        {"title alone, after a request that named res", "dc:title", false, false},
        {"res@protocolInfo alone", "res@protocolInfo", true, false},
        {"absent", nullptr, false, false},
        {"empty", "", false, false},
        {"unknown token", "upnp:bogus", false, false},
        {"in another case", "RES", false, false},
        {"everything", "*", true, true},
        {"res among empty pieces", ",,res,,", true, false},
        {"title alone again", "dc:title", false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        Answer a = Browse(Children(small_, 0, "3", r.filter));
        ASSERT_EQ(a.errCode, 0) << a.errText;
        ASSERT_EQ(a.objects.size(), 3u);
        for (const Object &o : a.objects) {
            EXPECT_EQ(!o.All("res").empty(), r.res);
            if (r.res) {
                EXPECT_EQ(o.First("res")->attrs.count("size") == 1, r.size);
            }
        }
    }
    Answer folders = Browse(Children(std::to_string(DLNA_DB_FILE_SYSTEM_ID), 0, "0", "@childCount"));
    ASSERT_EQ(folders.errCode, 0);
    for (const Object &o : folders.objects) {
        EXPECT_EQ(o.Attr("searchable"), "<none>");
        EXPECT_NE(o.Attr("childCount"), "<none>") << o.Text("dc:title");
    }
}

// The same number must come out three ways: TotalMatches of the folder's listing, childCount in
// its own metadata, and childCount where its parent lists it. Each must be 20 - 2 = 18. The other
// folders hold a P001 and P002 too, so the update is limited to children of small.
TEST_F(BrowseTest, AFolderCountsTheSameChildrenEverywhere) {
    // Two of small's 20 photos unshared: its stored count still says 20.
    Exec("UPDATE DLNAObjectBasePropertiesTable SET IsShared = 0 WHERE Title IN ('P001','P002') AND ObjectId IN "
         "(SELECT ObjectId FROM DLNAObjectTable WHERE ParentId = " + small_ + ")");
    Answer listing = Browse(Children(small_, 0, "0"));
    ASSERT_EQ(listing.errCode, 0) << listing.errText;
    EXPECT_EQ(listing.Total(), 18u);
    Answer metadata = Browse(Metadata(small_));
    ASSERT_EQ(metadata.objects.size(), 1u);
    EXPECT_EQ(metadata.objects[0].Attr("childCount"), "18");
    Answer page = Browse(Children(std::to_string(DLNA_DB_FILE_SYSTEM_ID), 0, "0"));
    ASSERT_EQ(page.errCode, 0) << page.errText;
    // Without this flag the loop would pass with nothing checked if small were not on the page.
    bool seen = false;
    for (const Object &o : page.objects) {
        if (o.Attr("id") != small_) continue;
        seen = true;
        EXPECT_EQ(o.Attr("childCount"), "18") << "the page's count is the listing's";
    }
    EXPECT_TRUE(seen);
}

TEST_F(BrowseTest, TitlesThatNeedEscapingArriveIntact) {
    uint32_t folder = 0;
    ASSERT_EQ(contentdb_test::AddFolder(DLNA_DB_FILE_SYSTEM_ID, "Tom & Jerry's <best>", &folder), 0u);
    contentdb_test::Photo photo;
    // Keeps clear of the application ids 1 to 300 that SetUp gave to its 20 + 30 + 250 photos.
    photo.id = 5000;
    // Holds markup characters, both kinds of quotes, a control character and a two-byte UTF-8
    // letter. XML 1.0 does not allow the byte 0x01 even when escaped, so the expected title lacks
    // it and keeps everything else.
    photo.title = std::string("Tom & Jerry <\"1\"> 'x'\x01 \xC3\xA9");
    photo.album = "A&B";
    photo.uri = "/media/Tom & Jerry.jpg";
    ASSERT_EQ(contentdb_test::AddPhoto(folder, "Tom & Jerry.jpg", &photo), 0u);
    Answer a = Browse(Children(std::to_string(folder), 0, "0"));
    ASSERT_EQ(a.errCode, 0) << a.errText;
    ASSERT_EQ(a.objects.size(), 1u);
    EXPECT_EQ(a.objects[0].Text("dc:title"), "Tom & Jerry <\"1\"> 'x' \xC3\xA9");
    EXPECT_EQ(a.objects[0].Text("upnp:album"), "A&B");
    Answer parent = Browse(Metadata(std::to_string(folder)));
    ASSERT_EQ(parent.errCode, 0) << parent.errText;
    ASSERT_EQ(parent.objects.size(), 1u);
    EXPECT_EQ(parent.objects[0].Text("dc:title"), "Tom & Jerry's <best>");
}

TEST_F(BrowseTest, SharingOffAnswersEmptyWhateverTheArguments) {
    pgstDlnaDmsHdl->bSharingEnabled = 0;
    // A value set by hand shows that UpdateID still comes from the handle while the counts are 0.
    pgstDlnaDmsHdl->SystemUpdateID = 4242;
    // Has both an id that is not a number and an unknown flag; Args{} in the list below has no
    // arguments at all. With sharing off neither may lead to an error.
    Args bad = Metadata("abc");
    bad[1].second = "Nonsense";
    for (const Args &args : {Children(large_, 0, "0"), Metadata("0"), bad, Args{}}) {
        testsupport::ActionRequest request(kDlnaDmsCdsServiceId, "Browse", ActionXml(args).c_str());
        DlnaDmsHandleActionRequest(request.get());
        ASSERT_EQ(request.ErrCode(), 0) << request.ErrStr();
        testsupport::NameValues out = request.ResponseArgs();
        // Must stop the test when it fails, since the lines below index the arguments by position.
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[1], (std::pair<std::string, std::string>{"NumberReturned", "0"}));
        EXPECT_EQ(out[2], (std::pair<std::string, std::string>{"TotalMatches", "0"}));
        EXPECT_EQ(out[3], (std::pair<std::string, std::string>{"UpdateID", "4242"}));
        bool ok = false;
        // Result must still be a DIDL-Lite document, only without objects; ok tells that apart
        // from a text that did not parse, which also gives an empty list.
        EXPECT_TRUE(ParseDidl(out[0].second, &ok).empty());
        EXPECT_TRUE(ok);
    }
}

}  // namespace
}  // namespace browsetest
