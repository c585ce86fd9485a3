// The texts the cache engine sends and the sort keys it reads.
#include <gtest/gtest.h>

#include <string>

#include "controller/cache_engine.h"

namespace {

// The last three members also describe a refused key: they then hold the values the test put in
// beforehand, which the call must leave alone.
struct SortCase {
    const char *keys;
    int32_t ret;
    const char *criterion;
    uint32_t ascending;
    uint32_t field;
};

TEST(CacheSortKeys, KeysOfTheTableAndOthers) {
    // Only the key before the first comma counts, so "-date,title" sorts by date alone. Wholly
    // empty text means title ascending, yet ",title" is refused because its first key is empty.
    // Case and leading spaces matter as well.
    const SortCase cases[] = {
        {"", 0, "+dc:title", 1, 0},          {"title", 0, "+dc:title", 1, 0},   {"+title", 0, "+dc:title", 1, 0},
        {"-title", 0, "-dc:title", 0, 0},    {"date", 0, "+dc:date", 1, 1},     {"+date", 0, "+dc:date", 1, 1},
        {"-date", 0, "-dc:date", 0, 1},      {"-date,title", 0, "-dc:date", 0, 1}, {"Title", 1000, "x", 7, 7},
        {" title", 1000, "x", 7, 7},         {"size", 1000, "x", 7, 7},         {",title", 1000, "x", 7, 7},
    };
    for (const SortCase &c : cases) {
        std::string keys = c.keys;
        DlnaString text{reinterpret_cast<unsigned char *>(keys.data()), static_cast<uint32_t>(keys.size())};
        // Exactly large enough for the longest criterion here: "+dc:title" has nine characters
        // plus the terminating zero.
        char criterion[10] = "x";
        // 7 is no valid result for either member, so a refused key that still wrote to the pair
        // would show.
        DlnaDmcSortPair pair{7, 7};
        EXPECT_EQ(DlnaDmcGetSortInfo(&text, criterion, sizeof criterion, &pair), c.ret) << c.keys;
        EXPECT_STREQ(criterion, c.criterion) << c.keys;
        EXPECT_EQ(pair.ulAscending, c.ascending) << c.keys;
        EXPECT_EQ(pair.ulField, c.field) << c.keys;
    }
}

TEST(CacheSortKeys, ChildrenRequestBoundsItsCounts) {
    std::string id = "64$1", keys = "-date";
    DlnaString idText{reinterpret_cast<unsigned char *>(id.data()), static_cast<uint32_t>(id.size())};
    DlnaString keyText{reinterpret_cast<unsigned char *>(keys.data()), static_cast<uint32_t>(keys.size())};
    struct {
        int32_t start;
        uint32_t count;
        // -5 and 150 become 0 and 100. A count of 0 stays 0 here, unlike the keyword search, where
        // 0 turns into 100.
        uint32_t wantStart, wantCount;
    } cases[] = {{-5, 150, 0, 100}, {3, 0, 3, 0}, {7, 20, 7, 20}};
    for (const auto &c : cases) {
        DlnaDmcCacheBrowseParam request{};
        ASSERT_EQ(DlnaDmcCacheBrowsParam(&idText, 0, &keyText, c.start, c.count, &request), 0);
        EXPECT_EQ(request.ulStartIndex, c.wantStart);
        EXPECT_EQ(request.ulRequestedCount, c.wantCount);
        // Built from the bare pointer, so this also relies on the buffer being zero-terminated,
        // not just on its length.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(request.stObjectId.pucBuf)), id);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(request.stSortCriteria.pucBuf)), "-dc:date");
        EXPECT_EQ(request.ulAscending, 0u);
        EXPECT_EQ(request.ulSortField, 1u);
        // The request owns its text buffers; freeing it must also reset the pointer, which the
        // next check reads.
        DlnaDmcFreeBrowseParam(&request);
        EXPECT_EQ(request.stObjectId.pucBuf, nullptr);
    }
    std::string bad = "Title";
    DlnaString badText{reinterpret_cast<unsigned char *>(bad.data()), static_cast<uint32_t>(bad.size())};
    DlnaDmcCacheBrowseParam request{};
    EXPECT_EQ(DlnaDmcCacheBrowsParam(&idText, 0, &badText, 0, 10, &request), 1000);
}

TEST(CacheSearchTexts, CriteriaPerMediaType) {
    const struct {
        uint32_t type;
        const char *text;
    } cases[] = {
        {0x40, "upnp:class derivedfrom \"object.container\""},
        {1, "upnp:class derivedfrom \"object.item.audioItem\""},
        {2, "upnp:class derivedfrom \"object.item.videoItem\""},
        {4, "upnp:class derivedfrom \"object.item.imageItem\""},
        {8, "upnp:class derivedfrom \"object.item.pvr\""},
        {0x80, "upnp:class derivedfrom \"object.item.download\""},
        {0x10, "upnp:class derivedfrom \"object.item.epgItem\""},
    };
    for (const auto &c : cases) {
        DlnaString out{nullptr, 0};
        ASSERT_EQ(DlnaDmcCacheGetSearchCriteria(c.type, &out), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(out.pucBuf)), c.text);
        // 46 is the length of the audio, video and image criteria, the longest in the table,
        // without the terminating zero.
        EXPECT_LE(out.ulLen, 46u);
        DlnaDmcFreeString(&out);
    }
    DlnaString out{nullptr, 0};
    // 0x20 lies between accepted values but has no criterion, so it is refused like a null output.
    EXPECT_EQ(DlnaDmcCacheGetSearchCriteria(0x20, &out), 1000);
    EXPECT_EQ(DlnaDmcCacheGetSearchCriteria(1, nullptr), 1000);
}

TEST(CacheSearchTexts, PartialUpdateRange) {
    // The first argument is the last update already known and is left out of the range: 56 to 57
    // asks for 57 alone.
    EXPECT_EQ(DlnaDmcCachePartCriteria(56, 57), "upnp:objectUpdateID:[57,57]");
    EXPECT_EQ(DlnaDmcCachePartCriteria(57, 60), "upnp:objectUpdateID:[58,60]");
}

// The kind decides which structure data is read as, so the two must match at every call. Starting
// from "unset" shows that the criteria were really written, even when the outcome is empty.
std::string Live(uint32_t kind, const void *data) {
    DlnaDmcCacheSearchParam request{kind, data, 0, 100};
    std::string criteria = "unset";
    EXPECT_EQ(DlnaDmcCacheLiveCriteria(&request, &criteria), 0);
    return criteria;
}

TEST(CacheSearchTexts, LiveCriteriaOfTheSixKinds) {
    char abc[] = "abc";
    uint32_t types[] = {1, 2};
    DlnaDmcCacheKeywordSearch keyword{abc, 3, 1, types, 2};
    EXPECT_EQ(Live(0, &keyword), "upnp:Keywords=\"abc\" and MatchType=\"1\" and ClassId in (1,2)");
    DlnaDmcCacheKeywordSearch plain{abc, 3, 0, nullptr, 0};
    EXPECT_EQ(Live(0, &plain), "upnp:Keywords=\"abc\" and MatchType=\"0\"");
    // Five characters, of which the quote and the backslash each gain a backslash in the criteria,
    // so the keyword cannot end its quoted text early.
    char quoted[] = "a\"b\\c";
    DlnaDmcCacheKeywordSearch hostile{quoted, 5, 0, nullptr, 0};
    EXPECT_EQ(Live(0, &hostile), "upnp:Keywords=\"a\\\"b\\\\c\" and MatchType=\"0\"");

    // States are written as bare numbers, record types in single quotes.
    uint32_t states[] = {3, 4};
    int32_t records[] = {1, 2};
    DlnaDmcCachePvrSearch pvr{states, 2, records, 2};
    EXPECT_EQ(Live(1, &pvr), "upnp:ScheduleStatus in (3,4) and RecordType in('1','2')");
    // With no states the list stays as empty brackets and the record types are dropped, although
    // two are given.
    DlnaDmcCachePvrSearch none{nullptr, 0, records, 2};
    EXPECT_EQ(Live(1, &none), "upnp:ScheduleStatus in ()");
    DlnaDmcCachePvrSearch statesOnly{states, 2, nullptr, 0};
    EXPECT_EQ(Live(1, &statesOnly), "upnp:ScheduleStatus in (3,4)");

    char start[] = "2026-01-01T00:00:00", end[] = "2026-01-02T00:00:00";
    DlnaDmcCacheTimeSearch time{{reinterpret_cast<unsigned char *>(start), 19},
                                {reinterpret_cast<unsigned char *>(end), 19}};
    EXPECT_EQ(Live(2, &time), "upnp:ScheduleTime between[2026-01-01T00:00:00,2026-01-02T00:00:00]");
    // Kinds 3, 4 and 5 all take a counted string and differ only in the property they name; the
    // quote is escaped as in a keyword.
    char id[] = "s\"1";
    DlnaString idText{reinterpret_cast<unsigned char *>(id), 3};
    EXPECT_EQ(Live(3, &idText), "upnp:ParentScheduleId=\"s\\\"1\"");
    EXPECT_EQ(Live(4, &idText), "upnp:ScheduleId=\"s\\\"1\"");
    EXPECT_EQ(Live(5, &idText), "upnp:ContentId=\"s\\\"1\"");
    // An unknown kind is no error: the call still returns 0 and replaces "unset" with empty
    // criteria.
    EXPECT_EQ(Live(9, &idText), "");
}

}  // namespace
