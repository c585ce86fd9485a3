// ContentDirectory Search through the server's dispatch over a small
// fixture database: the criteria forms, brackets, sort keys, paging, the
// failure rows and hostile criteria.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "contentdb/db.h"
#include "contentdb/restrict.h"
#include "contentdb/search_lists.h"
#include "server/search_criteria.h"
#include "tests/unit/browse/browse_fixture.h"

namespace searchtest {
namespace {

using browsetest::Answer;
using browsetest::Args;
using contentdb_test::Exec;
using contentdb_test::One;

// Enough for element text, where quotes may stand as they are. It goes character by character, so
// the & of an entity just written is not escaped again.
std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Sends one Search through the server's dispatch. The count is a string so that a test can write
// it exactly as a peer would; "0" asks for as many objects as the server is willing to return.
Answer Search(const std::string &criteria, const std::string &sort = "", uint32_t start = 0,
              const std::string &count = "0", const std::string &container = "0") {
    std::string xml = std::string("<u:Search xmlns:u=\"") + kDlnaDmsCdsServiceType + "\"><ContainerID>" + container +
                      "</ContainerID><SearchCriteria>" + Escaped(criteria) +
                      "</SearchCriteria><Filter>*</Filter><StartingIndex>" + std::to_string(start) +
                      "</StartingIndex><RequestedCount>" + count + "</RequestedCount><SortCriteria>" + Escaped(sort) +
                      "</SortCriteria></u:Search>";
    testsupport::ActionRequest request(kDlnaDmsCdsServiceId, "Search", xml.c_str());
    EXPECT_TRUE(request.parsed()) << xml;
    return browsetest::Dispatch(request);
}

// Titles in answer order, repeated when an object and its references are both found.
std::vector<std::string> Titles(const Answer &answer) {
    std::vector<std::string> titles;
    for (const auto &object : answer.objects) titles.push_back(object.Text("dc:title"));
    return titles;
}

using Titles_ = std::vector<std::string>;

class SearchTest : public browsetest::BrowseDbTest {
protected:
    // The base fixture sets up first, since the rows below need its database and its id counter.
    void SetUp() override {
        BrowseDbTest::SetUp();
        uint32_t music = 0, pics = 0;
        ASSERT_EQ(contentdb_test::AddFolder(DLNA_DB_FILE_SYSTEM_ID, "music", &music), 0u);
        // Date order and title order differ on purpose: newest first gives Beta, Alpha, O'Brien,
        // and by title it is Alpha, Beta, O'Brien. Hidden has the newest date, so it would lead
        // the default order if it leaked. The quote in O'Brien runs through the SQL literals.
        const std::pair<const char *, const char *> tracks[] = {
            {"Alpha", "2015-01-01"}, {"Beta", "2016-01-01"}, {"O'Brien", "2014-01-01"}, {"Hidden", "2017-01-01"}};
        for (const auto &[title, date] : tracks) {
            contentdb_test::Music m;
            m.id = nextAppId_++;
            m.title = title;
            m.dateAdded = date;
            m.uri = std::string("/media/music/") + title + ".mp3";
            uint32_t id = 0;
            ASSERT_EQ(contentdb_test::AddMusic(music, (std::string(title) + ".mp3").c_str(), &m, &id), 0u) << title;
            ids_[title] = id;
        }
        ASSERT_EQ(contentdb_test::AddFolder(DLNA_DB_FILE_SYSTEM_ID, "pics", &pics), 0u);
        ids_["pics"] = pics;
        // "Sea.jpg" has a dot inside its title, for the match that stops before an extension. The
        // last title is UTF-8 beyond ASCII.
        for (const char *title : {"Beach", "Alps", "Sea.jpg", "Caf\xc3\xa9"}) {
            contentdb_test::Photo p;
            p.id = nextAppId_++;
            p.title = title;
            p.uri = std::string("/media/pics/") + title;
            uint32_t id = 0;
            ASSERT_EQ(contentdb_test::AddPhoto(pics, (std::string(title) + ".jpg").c_str(), &p, &id), 0u) << title;
            ids_[title] = id;
        }
        // The title is left at the helper's default, which the searches below expect to be "Film".
        contentdb_test::Video v;
        v.id = nextAppId_++;
        uint32_t film = 0;
        ASSERT_EQ(contentdb_test::AddVideo(pics, "film.mp4", &v, &film), 0u);
        // EPG and PVR rows, whose writers live elsewhere.
        contentdb_test::InsertItemRows(9001, 6, "News", "object.item.epgItem", "DLNAEpgItemTable");
        Exec("INSERT INTO DLNAEpgItemTable (ObjectId, Id, ChannelNr, ChannelName, ChannelId, ChannelIdTYPE, "
             "ProgramTitle, ProgramId, ResContentSource, ResProgramRating, ResPlayState, VideoUri, MimeType, "
             "ScheduledStartTime, ScheduledEndTime) VALUES(9001,'3',6,'n',6,'DIGITAL','News','pi',1,0,2,'u','m',"
             "'2022-03-04T10:00:00','2022-03-04T11:00:00')");
        contentdb_test::InsertItemRows(9002, 9, "Recording", "object.item.pvr", "DLNAPVRItemTable");
        // The doubled quote is SQL's way to write one, so the stored content id is c'i.
        Exec("INSERT INTO DLNAPVRItemTable (ObjectId, Id, MimeType, ScheduleId, CreateTime, StartTime, EndTime, "
             "ContentSource, ContentId, ParentScheduleId, RecordType, State) VALUES(9002,4,'m','s1','c',"
             "'2022-05-01T20:00:00','2022-05-01T21:00:00',0,'c''i','ps','2',3)");
        // Unshared: Browse hides it, so must Search.
        ASSERT_EQ(DlnaDBUpdateBasePropertyIsShared(ids_["Hidden"], 0), 0);
    }
    // Object ids by title, plus the pictures folder under "pics".
    std::map<std::string, uint32_t> ids_;
};

TEST_F(SearchTest, FormsFindWhatBrowseShows) {
    const char *audio = "upnp:class derivedfrom \"object.item.audioItem\" and @refID exists false";
    // Searches without a @refID condition count references too: "Be" finds Beta five times, once
    // as the item and four times as a reference, and "Sea" finds its photo twice. Equality with
    // object.item.audioItem finds nothing although derivedfrom finds the tracks, because their
    // stored class is longer.
    const struct {
        std::string criteria, sort;
        Titles_ titles;  // in answer order; sorted when sort is "*"
    } cases[] = {
        {audio, "", {"Beta", "Alpha", "O'Brien"}},  // newest first by default
        {audio, "+dc:date", {"O'Brien", "Alpha", "Beta"}},
        {audio, "+dc:title", {"Alpha", "Beta", "O'Brien"}},
        {audio, "-dc:title", {"O'Brien", "Beta", "Alpha"}},
        {"upnp:class = \"object.item.audioItem\"", "", {}},  // equality is exact
        {"upnp:class = \"object.item.videoItem\" and @refID exists false", "", {"Film"}},
        {"(upnp:class derivedfrom \"object.item.imageItem\" or upnp:class = \"object.item.videoItem\") and @refID "
         "exists false",
         "*",
         {"Alps", "Beach", "Caf\xc3\xa9", "Film", "Sea.jpg"}},
        {"@refID exists false and upnp:Keywords = \"o'b\"", "", {"O'Brien"}},
        {"@refID exists false and upnp:Keywords = \"Caf\xc3\xa9\"", "", {"Caf\xc3\xa9"}},
        {"@refID exists false and upnp:Keywords = \"al\"", "*", {"Album", "Alpha", "Alps"}},  // the album too
        // Exact title or name before its extension, of the listed media types.
        {"upnp:Keywords = \"Sea\" and MatchType = \"1\" and ClassId in ( 4 )", "*", {"Sea.jpg", "Sea.jpg"}},
        {"upnp:Keywords = \"Sea\" and MatchType = \"1\" and ClassId in ( 1 , 2 )", "", {}},
        {"upnp:Keywords = \"Be\" and MatchType = \"0\" and ClassId in ( 1 )", "", {"Beta", "Beta", "Beta", "Beta",
                                                                                  "Beta"}},
        {"upnp:class = \"object.item.epgItem\" and upnp:channelNr = \"6\"", "", {"News"}},
        {"upnp:channelNr = \"7\"", "", {}},
        {"playstate = \"Next\"", "", {"News"}},
        {"playstate = \"Playing\"", "", {}},
        {"upnp:scheduledStartTime:[2022-01-01,2022-12-31]", "*", {"News", "Recording"}},
        {"upnp:scheduledStartTime:[2023-01-01,2023-12-31]", "", {}},
        {"upnp:ScheduleId = \"s1\"", "", {"Recording"}},
        {"upnp:ContentId = \"c'i\"", "", {"Recording"}},
        {"upnp:ParentScheduleId = \"ps\" and upnp:ScheduleStatus in ( 3 ) and RecordType in ( 2 , 5 )", "",
         {"Recording"}},
        {"upnp:ScheduleStatus in ( 1 , 3 ) and RecordType in ( 1 ) or upnp:ScheduleId = \"s1\"", "", {"Recording"}},
        {"upnp:ScheduleTime between [ 2022-05-01T00:00:00 , 2022-05-02T00:00:00 ]", "", {"Recording"}},
        {"upnp:objectUpdateID:[0,4294967295] and upnp:class derivedfrom \"object.item.pvr\"", "", {"Recording"}},
        {"upnp:objectUpdateID:[8,9] and upnp:class derivedfrom \"object.item.pvr\"", "", {}},
        {"upnp:class derivedfrom \"object.item.epgItem\"", "upnp:channelNr", {"News"}},
    };
    for (const auto &c : cases) {
        // The "*" is a mark for this table only and is not sent; the request then carries an empty
        // sort and the titles are compared in sorted order.
        Answer a = Search(c.criteria, c.sort == "*" ? "" : c.sort);
        ASSERT_EQ(a.errCode, 0) << c.criteria << ": " << a.errText;
        Titles_ got = Titles(a);
        if (c.sort == "*") std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.titles) << c.criteria << " sorted " << c.sort;
        // Holds because each result here fits into one answer; with paging the total would be
        // larger than the list.
        EXPECT_EQ(a.Total(), c.titles.size()) << c.criteria;
        // The out-arguments are compared as a list, so their order counts as well.
        EXPECT_EQ(a.names, (std::vector<std::string>{"Result", "NumberReturned", "TotalMatches", "UpdateID"}));
    }
}

TEST_F(SearchTest, EveryObjectOnceAndNoUnsharedOne) {
    // Every object with a class, references included, as Browse lists them.
    Answer all = Search("upnp:class derivedfrom \"object\"", "+dc:title", 0, "0");
    ASSERT_EQ(all.errCode, 0);
    std::set<std::string> ids;
    for (const auto &o : all.objects) {
        // insert reports false for an id seen before, which is how a repeated object shows up.
        EXPECT_TRUE(ids.insert(o.Attr("id")).second) << o.Attr("id");
        EXPECT_NE(o.Text("dc:title"), "Hidden");
    }
    // Its references are hidden with it.
    Answer hidden = Search("upnp:Keywords = \"Hidden\"");
    ASSERT_EQ(hidden.errCode, 0);
    EXPECT_EQ(hidden.Total(), 0u);
    // One reference for each list the track appears in; the item itself is left out by "exists
    // true".
    EXPECT_EQ(Search("@refID exists true and upnp:Keywords = \"Alpha\"").Total(), 4u);  // Audio_All, album, genre, artist
}

// The relation Search reads holds the rows of the stored search view whose
// describing base row is shared, column for column.
TEST_F(SearchTest, RelationIsTheViewsSharedRows) {
    // The columns are named one by one so that both queries return them in the same order and the
    // rows can be compared as they are.
    const std::string columns =
        "ObjectId, ReferenceID, Title, class, ObjectUpdateId, DlnaDay, ChannelNr, ScheduledStartTime, ResPlayState, "
        "MediaType, ScheduledEndTime, State, ParentScheduleId, ScheduleId, ContentId, RecordType";
    // The base row that describes an object is its own when ReferenceID is -1, otherwise that of
    // the object it refers to. A reference is therefore shared or hidden with its target. Both
    // queries sort by the same two columns to make the row order comparable.
    const contentdb_test::Rows view = contentdb_test::Query(
        "SELECT " + columns + " FROM DLNASearchItemsObjectView V WHERE (SELECT IsShared FROM "
        "DLNAObjectBasePropertiesTable S WHERE S.ObjectId = (CASE WHEN V.ReferenceID = -1 THEN V.ObjectId ELSE "
        "V.ReferenceID END)) = 1 ORDER BY ObjectId, MediaType");
    // The condition "1" is true for each row, so the relation is read unfiltered.
    const contentdb_test::Rows relation = contentdb_test::Query(
        "SELECT " + columns + " FROM (" + DlnaDBSearchRelation("1") + ") ORDER BY ObjectId, MediaType");
    // Keeps the comparison below from passing on two empty results.
    EXPECT_GT(view.size(), 20u);
    EXPECT_EQ(relation, view);
    EXPECT_EQ(One("SELECT COUNT(*) FROM (" + DlnaDBSearchRelation("Title = 'Hidden'") + ")"), "0");
}

TEST_F(SearchTest, WhereTextOfStandardForms) {
    // User text goes into LIKE with _ and % escaped: object_x% becomes object\_x\% and the last %
    // is the real wildcard. A quote is doubled. MatchType 1 asks for the title itself or the title
    // followed by a dot, and ClassId adds the MediaType list only when it is given. Blank criteria
    // give an empty condition.
    const struct {
        const char *criteria, *where;
    } cases[] = {
        {"upnp:class = \"object.item.audioItem\" and @refID exists false",
         "(class = 'object.item.audioItem') and (ReferenceId = -1)"},
        {"upnp:class derivedfrom \"object.item.videoItem\"", "(class like 'object.item.videoItem%' escape '\\')"},
        {"upnp:class derivedfrom \"object_x%\"", "(class like 'object\\_x\\%%' escape '\\')"},
        {"upnp:objectUpdateID:[5,10]", "(ObjectUpdateId >= 5 and ObjectUpdateId <= 10)"},
        {"upnp:ScheduleStatus in ( 1 ) and RecordType in ( 2 )", "(State in(1) and CAST(RecordType AS INTEGER) in (2))"},
        {"upnp:Keywords = \"a'b\" and MatchType = \"1\" and ClassId in ( 1 , 2 )",
         "((upper(Title) like upper('a''b.%') escape '\\' or upper(Title) = upper('a''b')) and MediaType in (1,2))"},
        {"upnp:Keywords = \"x\" and MatchType = \"1\"",
         "((upper(Title) like upper('x.%') escape '\\' or upper(Title) = upper('x')))"},
        {"   ", ""},
        {"upnp:ScheduleStatus in ( 1 , 3 ) and RecordType in ( 2 )",
         "(State in(1,3) and CAST(RecordType AS INTEGER) in (2))"},
    };
    for (const auto &c : cases) {
        char where[DLNA_SEARCH_WHERE_LEN];
        ASSERT_EQ(DlnaDmsParseSearchCriteria(c.criteria, where), 0) << c.criteria;
        EXPECT_STREQ(where, c.where) << c.criteria;
    }
    char where[DLNA_SEARCH_WHERE_LEN];
    // A control character inside a value makes the parser refuse the criteria.
    EXPECT_EQ(DlnaDmsParseSearchCriteria("upnp:Keywords = \"a\x01\"", where), 1);
    // An empty condition is refused by the reads: 720 for a request.
    DlnaDBSearchPage page;
    // The members are ByDate, ByTitle, ByChannelNr and Ascending, so this is by date, newest
    // first.
    DlnaDmsSortCriteria sort{1, 0, 0, 0};
    EXPECT_EQ(DlnaDBGetSearchPage(&sort, "", 0, 10, &page), 1u);
    // Starts at 7 so that the 0 checked below shows the total is written even when the call fails.
    uint32_t total = 7;
    EXPECT_EQ(DlnaDmsDBSearchTotalMatch("", &total), 1u);
    EXPECT_EQ(total, 0u);
}

TEST_F(SearchTest, FailureRows) {
    // Longer than the parser accepts for a keyword or a schedule id.
    const std::string longValue(300, 'a');
    std::string manyTokens;
    // 257 tokens, the count that str_token refuses in TokensAndHelpers.
    for (int i = 0; i < 257; ++i) manyTokens += "( ";
    // A condition just below the limit, and one past it.
    // A condition just below the limit (past the length at which the page
    // statement once stopped fitting while the count still did), and one past it.
    std::string nearLimit = "@refID exists false", pastLimit;
    char where[DLNA_SEARCH_WHERE_LEN];
    for (std::string longer = nearLimit;
         DlnaDmsParseSearchCriteria(longer.c_str(), where) == 0; longer += " or @refID exists false")
        nearLimit = longer;
    // Parsed again because the last call of the loop was the refused one, and the length check
    // needs the condition of nearLimit in the buffer.
    ASSERT_EQ(DlnaDmsParseSearchCriteria(nearLimit.c_str(), where), 0);
    ASSERT_GT(strlen(where), 1000u);
    // One more term gives exactly the text that ended the loop.
    pastLimit = nearLimit + " or @refID exists false";
    // The codes tell which argument was at fault: 708 for the criteria, 709 for the sort, 710 for
    // the container and 402 for an argument that counts as missing.
    const struct {
        std::string criteria, sort, container;
        int code;
    } cases[] = {
        {"*", "", "0", 708},
        {"dc:title contains \"x\"", "", "0", 708},
        {"upnp:class = \"object.item.textItem\"", "", "0", 708},
        {"upnp:class derivedfrom \"item\"", "", "0", 708},
        {"upnp:objectUpdateID:[10,5]", "", "0", 708},
        {"upnp:objectUpdateID:[1," + std::string(300, '9') + "]", "", "0", 708},
        {"upnp:channelNr = \"6a\"", "", "0", 708},
        {"upnp:Keywords = \"x\" and MatchType = \"1\" and ClassId in ( 1 ; 2 )", "", "0", 708},
        {"upnp:ScheduleStatus in ( 1 )", "", "0", 708},  // one value alone is not read
        {"upnp:Keywords = \"" + longValue + "\"", "", "0", 708},
        {"upnp:ScheduleId = \"" + longValue + "\"", "", "0", 708},
        {manyTokens, "", "0", 708},
        {"( @refID exists false", "", "0", 708},
        {"@refID exists false )", "", "0", 708},
        {"and @refID exists false", "", "0", 708},
        {"@refID exists false or", "", "0", 708},
        {"@refID exists false @refID exists true", "", "0", 708},
        {"upnp:Keywords = \"a\x7f\"", "", "0", 708},
        {pastLimit, "", "0", 708},
        {"   ", "", "0", 402},  // blanks alone do not reach the handler: no argument
        {"@refID exists false", "dc:title,dc:date", "0", 709},
        {"@refID exists false", "upnp:artist", "0", 709},
        {"@refID exists false", "", "11", 710},   // Photo_Album
        {"@refID exists false", "", "99999", 710},
        {"@refID exists false", "", std::to_string(ids_["Beach"]), 710},
    };
    // The dump is compared again after the hostile criteria, so neither the refused requests nor
    // those texts may change a row.
    const std::string before = contentdb_test::Dump();
    for (const auto &c : cases) {
        Answer a = Search(c.criteria, c.sort, 0, "0", c.container);
        EXPECT_EQ(a.errCode, c.code) << c.criteria.substr(0, 80) << " / " << c.sort;
    }
    EXPECT_EQ(Search("@refID exists false", "", 0, "0", "7").errCode, 0);  // File_System is a plain container
    // Quotes and statement text stay inside their literal.
    for (const char *hostile : {"upnp:Keywords = \"';DROP\"", "upnp:ContentId = \"x');DELETE\"",
                                "upnp:class derivedfrom \"object'--\"", "upnp:ContentId = \"'; DROP TABLE x; --\"", "upnp:ScheduleId = \"';DROP\"",
                                "upnp:scheduledStartTime:[',']", "upnp:Keywords = \"%\"",
                                "upnp:Keywords = \"_lpha\""}) {
        Answer a = Search(hostile);
        // Refused or answered, but no other code: a statement broken by a quote would surface as a
        // different error.
        EXPECT_TRUE(a.errCode == 0 || a.errCode == 708) << hostile << ": " << a.errText;
        // An accepted text must match nothing. If _ still worked as a wildcard, "_lpha" would find
        // Alpha.
        if (a.errCode == 0) { EXPECT_EQ(a.Total(), 0u) << hostile; }
    }
    EXPECT_EQ(contentdb_test::Dump(), before);
    // Count and page statements take every condition up to the limit alike.
    for (size_t length : {900u, 1000u}) {
        // The condition starts with 18 characters and grows by 22 per term while it stays below
        // the target. It ends at 898 characters for 900 and at 986 for 1000.
        std::string condition = "(ReferenceId = -1)";
        while (condition.size() + 22 < length) condition += " or (ReferenceId = -1)";
        uint32_t total = 0;
        ASSERT_EQ(DlnaDmsDBSearchTotalMatch(condition.c_str(), &total), 0u) << length;
        EXPECT_GT(total, 5u);
        // Room for exactly the five entries asked for in the read below.
        DlnaDBResultArray entries(5);
        // By title, ascending.
        DlnaDmsSortCriteria byTitle{0, 1, 0, 1};
        uint32_t returned = 0;
        EXPECT_EQ(DlnaDBGetSearchMetadata(&byTitle, condition.c_str(), 0, 5, entries.data(), &returned), 0u) << length;
        EXPECT_EQ(returned, 5u);
    }
    // A condition of up to the limit is counted and paged alike.
    Answer near = Search(nearLimit, "", 0, "5");
    ASSERT_EQ(near.errCode, 0);
    EXPECT_EQ(near.Returned(), 5u);
    EXPECT_GT(near.Total(), 5u);
}

TEST_F(SearchTest, MissingArgumentsAndSharingOff) {
    for (const char *drop : {"ContainerID", "SearchCriteria", "StartingIndex", "RequestedCount"}) {
        // Builds the request from the four arguments minus one per round. Filter and SortCriteria
        // are absent in all rounds.
        std::string xml = std::string("<u:Search xmlns:u=\"") + kDlnaDmsCdsServiceType + "\">";
        const Args args = {{"ContainerID", "0"},
                           {"SearchCriteria", "@refID exists false"},
                           {"StartingIndex", "0"},
                           {"RequestedCount", "10"}};
        for (const auto &[name, value] : args)
            if (name != drop) xml += "<" + name + ">" + value + "</" + name + ">";
        xml += "</u:Search>";
        testsupport::ActionRequest request(kDlnaDmsCdsServiceId, "Search", xml.c_str());
        DlnaDmsHandleActionRequest(request.get());
        // The three arguments left are valid, so the 402 can only come from the one dropped.
        EXPECT_EQ(request.ErrCode(), 402) << drop;
    }
    pgstDlnaDmsHdl->bSharingEnabled = 0;
    // The criteria "*" are a 708 in FailureRows. Here they get an empty success, so the sharing
    // switch is looked at before the criteria are parsed.
    Answer off = Search("*");
    ASSERT_EQ(off.errCode, 0);
    EXPECT_EQ(off.Total(), 0u);
    EXPECT_TRUE(off.objects.empty());
}

TEST_F(SearchTest, PagesAddUpAndFollowWrites) {
    // 250 new photos and the four from SetUp make the 254 expected below.
    PhotoFolder("many", 250);
    const std::string photos = "upnp:class derivedfrom \"object.item.imageItem\" and @refID exists false";
    Answer first = Search(photos, "+dc:title", 0, "0");
    ASSERT_EQ(first.errCode, 0);
    // A requested count of 0 does not mean unlimited: one answer stops at 100 objects, while the
    // total still counts all matches.
    EXPECT_EQ(first.Returned(), 100u);
    EXPECT_EQ(first.Total(), 254u);
    std::set<std::string> seen;
    uint32_t total = first.Total();
    // Steps of 30 over 254 matches make nine pages, the last with 14 objects. Each id must be new,
    // and together they must add up to the total, so no object is skipped or repeated between
    // pages.
    for (uint32_t start = 0; start < total; start += 30) {
        Answer page = Search(photos, "+dc:title", start, "30");
        ASSERT_EQ(page.errCode, 0);
        EXPECT_EQ(page.Total(), total);
        for (const auto &o : page.objects) EXPECT_TRUE(seen.insert(o.Attr("id")).second);
    }
    EXPECT_EQ(seen.size(), total);
    // StartingIndex + RequestedCount past the largest u32 value.
    Answer tail = Search(photos, "+dc:title", total - 10, "4294967290");
    ASSERT_EQ(tail.errCode, 0);
    EXPECT_EQ(tail.Returned(), 10u);
    // A start equal to the total is just past the end and gives an empty page, not an error.
    EXPECT_EQ(Search(photos, "", total, "10").Returned(), 0u);
    // A write is seen by the next search.
    contentdb_test::Photo p;
    p.id = nextAppId_++;
    p.title = "Late";
    ASSERT_EQ(contentdb_test::AddPhoto(ids_["pics"], "late.jpg", &p), 0u);
    // One object is asked for, but the total counts all matches: 255 with the new photo. Hiding
    // Beach brings it back to 254.
    EXPECT_EQ(Search(photos, "", 0, "1").Total(), total + 1);
    ASSERT_EQ(DlnaDBUpdateBasePropertyIsShared(ids_["Beach"], 0), 0);
    EXPECT_EQ(Search(photos, "", 0, "1").Total(), total);
}

// One thread adds two photos per savepoint (every fourth one rolled back)
// while another pages through a search of the photos by title: each page
// counts the photos as they were after some commit and is the slice of
// that state's title order.
TEST_F(SearchTest, PagesWhileAWriterAddsMatches) {
    uint32_t folder = PhotoFolder("moving", 0);
    const std::string photos = "upnp:class derivedfrom \"object.item.imageItem\" and @refID exists false";
    // Taken before the writer starts, so it is the state every later count is measured from.
    Answer start = Search(photos, "+dc:title");
    ASSERT_EQ(start.errCode, 0);
    // While the writer runs, only that thread touches this list; the reading side waits for the
    // join.
    std::vector<std::vector<std::string>> states(1, Titles(start));  // after each commit
    constexpr int kRounds = 40;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int k = 0; k < kRounds; ++k) {
            // A break and not an ASSERT: returning from the lambda would skip done = true, and the
            // paging loop would go on up to its own limit.
            if (DlnaDBCreateTransactionwithSavePoint() != 0u) {
                ADD_FAILURE() << "no savepoint in round " << k;
                break;
            }
            // Works on a copy, so a round that is rolled back leaves the list of states as it was.
            std::vector<std::string> next = states.back();
            for (char part : {'a', 'b'}) {
                contentdb_test::Photo p;
                // Two ids per round, from 10000 up to 10079 in round 39.
                p.id = 10000 + k * 2 + (part - 'a');
                // Counting from 100 keeps the number at three digits, so text order and number
                // order agree: t100a, t100b, t101a.
                p.title = "t" + std::to_string(100 + k) + part;
                EXPECT_EQ(contentdb_test::AddPhoto(folder, (p.title + ".jpg").c_str(), &p), 0u);
                next.push_back(p.title);
            }
            // Rounds 3, 7 and so on up to 39 are undone. That is 10 of 40, which leaves 30 commits
            // and 31 states with the first.
            if (k % 4 == 3) {
                EXPECT_EQ(DlnaDBRollbackTransactionToSavePoint(), 0u);
            } else {
                EXPECT_EQ(DlnaDBCommitTransaction(), 0u);
                std::sort(next.begin(), next.end());
                states.push_back(next);  // read after the join
            }
            // A short pause gives the other thread a chance to read between two commits.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        done = true;
    });
    struct Seen {
        uint32_t start, total;
        std::vector<std::string> titles;
    };
    std::vector<Seen> pages;
    // Runs until the writer is done and at least 20 pages were taken, so a quick writer still
    // leaves something to check.
    for (size_t i = 0; !done || pages.size() < 20; ++i) {
        // The start moves through 0, 3, 6 up to 39 and round again. Early on many of these lie
        // past the end and must give empty pages.
        const uint32_t first = static_cast<uint32_t>(i * 3 % 40);
        Answer a = Search(photos, "+dc:title", first, "7");
        ASSERT_EQ(a.errCode, 0);
        pages.push_back({first, a.Total(), Titles(a)});
        ASSERT_LT(i, 200000u) << "the writer never ended";
    }
    // Must come before the first look at states: the join makes the writer's last changes visible
    // here.
    writer.join();
    const size_t base = states[0].size();
    for (const Seen &p : pages) {
        // A commit adds two photos, so a valid total differs from the first by an even number and
        // half of that is the state's index. With 4 at the start, a total of 10 belongs to state
        // 3. An odd difference would mean half a savepoint was seen.
        ASSERT_TRUE(p.total >= base && (p.total - base) % 2 == 0 && (p.total - base) / 2 < states.size())
            << "a count of no committed state: " << p.total;
        const std::vector<std::string> &state = states[(p.total - base) / 2];
        // Both ends are clamped to the size, which turns a start past the end into an empty slice.
        std::vector<std::string> slice(state.begin() + std::min<size_t>(p.start, state.size()),
                                       state.begin() + std::min<size_t>(p.start + 7, state.size()));
        EXPECT_EQ(p.titles, slice) << "start " << p.start << " of " << p.total;
    }
}

TEST(SearchCriteria, TokensAndHelpers) {
    DlnaSearchTokens tokens;
    ASSERT_TRUE(DlnaDmsSearchTokenize("upnp:class derivedfrom\t\"object.item\"and(x=y)", &tokens));
    // A quote is a token of its own and the text between two quotes stays in one piece. Brackets
    // and = split words even without blanks around them, and a tab separates like a blank.
    EXPECT_EQ(tokens, (DlnaSearchTokens{"upnp:class", "derivedfrom", "\"", "object.item", "\"", "and", "(", "x", "=",
                                        "y", ")"}));
    char *list[DLNA_SEARCH_MAX_TOKENS];
    int32_t count = -1;
    ASSERT_EQ(str_token("a ( b", list, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[1], "(");
    // str_token allocates the tokens one by one and the caller frees them.
    for (int32_t i = 0; i < count; ++i) free(list[i]);
    std::string many;
    for (int i = 0; i < 257; ++i) many += "x ";
    EXPECT_EQ(str_token(many.c_str(), list, &count), 1);
    // A refused text reports a count of 0, so there is nothing for the caller to free.
    EXPECT_EQ(count, 0);

    DlnaDmsSortCriteria sort{};
    // No text and an empty text both mean newest first. Only a plus sign makes the order
    // ascending: "dc:title" without a sign is descending like "-". Two keys in one text, or a key
    // other than these three, are refused.
    const struct {
        const char *text;
        int32_t ret;
        DlnaDmsSortCriteria want;
    } sorts[] = {
        {nullptr, 0, {1, 0, 0, 0}},        {"", 0, {1, 0, 0, 0}},          {"-dc:date", 0, {1, 0, 0, 0}},
        {"+dc:date", 0, {1, 0, 0, 1}},     {"dc:title", 0, {0, 1, 0, 0}},  {"+dc:title", 0, {0, 1, 0, 1}},
        {"+upnp:channelNr", 0, {0, 0, 1, 1}}, {"dc:title,dc:date", 1, {}}, {"+dc:creator", 1, {}},
    };
    for (const auto &s : sorts) {
        ASSERT_EQ(DlnaDmsParseSortCriteria(s.text, &sort), s.ret) << (s.text ? s.text : "NULL");
        // After a refusal the contents of sort are not defined by this test, so they are compared
        // only on success.
        if (s.ret == 0) {
            EXPECT_TRUE(sort.ByDate == s.want.ByDate && sort.ByTitle == s.want.ByTitle &&
                        sort.ByChannelNr == s.want.ByChannelNr && sort.Ascending == s.want.Ascending)
                << s.text;
        }
    }
    // Here 0 means valid. An empty text passes, so callers that need a digit have to check for
    // that themselves.
    EXPECT_EQ(checkNumberValid(""), 0);
    EXPECT_EQ(checkNumberValid("0123"), 0);
    EXPECT_EQ(checkNumberValid("12a"), 1);
    EXPECT_EQ(checkNumberValid(std::string(257, '1').c_str()), 1);
    // Lengths adding up to 255 are accepted and 256 is refused.
    EXPECT_EQ(checkBufferLength(200, 55), 0);
    EXPECT_EQ(checkBufferLength(200, 56), 1);
    // 1 means there is no room: a size of 3 with 3 in use is full, while a size of 4 still has a
    // slot.
    EXPECT_EQ(checkArrayLength(3, 3), 1);
    EXPECT_EQ(checkArrayLength(4, 3), 0);
    char *slots[DLNA_SEARCH_MAX_TOKENS];
    int32_t n = 0;
    char item[] = "x";
    // Fills the array to its last slot; the add after the loop must be refused and not write past
    // the end.
    for (int i = 0; i < DLNA_SEARCH_MAX_TOKENS; ++i) ASSERT_EQ(add(slots, &n, item), 0);
    EXPECT_EQ(add(slots, &n, item), 1);
}

}  // namespace
}  // namespace searchtest

namespace searchtest {
namespace {

TEST(SearchCriteria, OlderVendorParsers) {
    uint32_t low = 0, high = 0, kind = 0, channel = 0;
    // The parser returns the two bounds of the update id range and a number for the class: 3 for
    // images here and 7 for videos in the next call.
    EXPECT_EQ(DlnaDmsParseObjUpdtIdSearchStr("(upnp:class derivedfrom \"object.item.imageItem\" and @refID exists "
                                             "false) and upnp:objectUpdateID:[5,10]",
                                             &low, &high, &kind),
              0);
    EXPECT_EQ(std::vector<uint32_t>({low, high, kind}), std::vector<uint32_t>({5, 10, 3}));
    // This form is accepted with an extra pair of brackets and with "exist" in place of "exists".
    EXPECT_EQ(DlnaDmsParseObjUpdtIdSearchStr("((upnp:class derivedfrom \"object.item.videoItem\") and @refID exist "
                                             "false) and upnp:objectUpdateID:[1,2]",
                                             &low, &high, &kind),
              0);
    EXPECT_EQ(kind, 7u);
    // Refused because the class is compared with = and is not one of the media classes; the call
    // after it fails on the letter in its range.
    EXPECT_EQ(DlnaDmsParseObjUpdtIdSearchStr("(upnp:class = \"object\") and upnp:objectUpdateID:[1,2]", &low, &high,
                                             &kind),
              1);
    EXPECT_EQ(DlnaDmsParseObjUpdtIdSearchStr("(upnp:class derivedfrom \"object.item.audioItem\" and @refID exists "
                                             "false) and upnp:objectUpdateID:[a,2]",
                                             &low, &high, &kind),
              1);
    char *start = nullptr, *end = nullptr;
    // Takes the time range and the channel from one text. The two times come back as strings
    // allocated by the parser and are freed below.
    ASSERT_EQ(DlnaDmsParseEpgSeachParam("upnp:class derivedfrom \"object.item.epgItem\" and "
                                        "upnp:scheduledStartTime:[2022-01-01,2022-01-02] and upnp:channelNr = \"17\"",
                                        &channel, &start, &end, &kind),
              0);
    EXPECT_STREQ(start, "2022-01-01");
    EXPECT_STREQ(end, "2022-01-02");
    EXPECT_EQ(channel, 17u);
    EXPECT_EQ(kind, 12u);
    free(start);
    free(end);
    // The broadcast class has a kind of its own, 11, next to the 7 of plain videos.
    EXPECT_EQ(DlnaDmsParseChannelObjUpdtIdSearch(
                  "upnp:class derivedfrom \"object.item.videoItem.videoBroadcast\" and upnp:objectUpdateID:[3,4]", &low,
                  &high, &kind),
              0);
    EXPECT_EQ(std::vector<uint32_t>({low, high, kind}), std::vector<uint32_t>({3, 4, 11}));
    // A bare range without upnp:objectUpdateID, on the plain video class, is not this parser's
    // form.
    EXPECT_EQ(DlnaDmsParseChannelObjUpdtIdSearch("upnp:class derivedfrom \"object.item.videoItem\" [3,4]", &low, &high,
                                                 &kind),
              1);
}

}  // namespace
}  // namespace searchtest
