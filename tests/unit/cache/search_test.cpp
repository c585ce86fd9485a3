// The six searches over a stored fixture: expected ids per request.
#include <algorithm>
#include <cstring>

#include "cache_fixture.h"

namespace cachetest {
namespace {

// One stored recording in plain C strings, which Fill turns into a DlnaDmcPVRInfo. A null refId
// marks a record that refers to no other one.
struct Rec {
    const char *id;
    uint32_t dev;
    uint32_t state;
    const char *recordType;
    const char *start;
    const char *end;
    const char *parentSchedule;
    const char *schedule;
    const char *iptv;
    const char *refId;
};

// The rows differ just enough to tell the searches apart. r4 repeats r1's values on device 2, so a
// search that ignored the device would show it. r5 repeats r1 on the same device but carries a
// refId, and no expected list names it: searches leave references out. r3 holds a quote and a
// percent sign in its ids.
const Rec kRecordings[] = {
    {"r1", 1, 1, "0", "2024-01-01T10:00", "2024-01-01T11:00", "ps1", "s1", "c1", nullptr},
    {"r2", 1, 9, "1", "2024-01-02T10:00", "2024-01-02T12:00", "ps1", "s2", "c2", nullptr},
    {"r3", 1, 2, "1", "2024-01-03T10:00", "2024-01-03T10:30", "ps'2", "s'3", "c%3", nullptr},
    {"r4", 2, 1, "0", "2024-01-01T10:00", "2024-01-01T11:00", "ps1", "s1", "c1", nullptr},
    {"r5", 1, 1, "0", "2024-01-01T10:00", "2024-01-01T11:00", "ps1", "s1", "c1", "r1"},  // a reference
};

// A title's position gives its id, so index 4 becomes "t4", and its parity gives its media type.
// Add new titles at the end, or the expected ids shift. Index 5 is a decoy for index 4: it would
// be found too if the underscore acted as a wildcard.
const char *const kTitles[] = {"abc", "abc.mp3", "ABCD", "xabc", "it's 100%_done", "it's 100%Xdone", "a_c", "abc"};

class CacheSearchTest : public CacheDbTest {
protected:
    void SetUp() override {
        CacheDbTest::SetUp();
        Records recs;
        for (const Rec &r : kRecordings) {
            // An add call takes one device, so the device 2 row is left for the separate batch
            // below.
            if (r.dev != 1) continue;
            Fill(recs.Item<DlnaDmcPVRInfo>(DLNA_DMC_MEDIA_TYPE_PVR, r.id, "pvr", r.id), r);
        }
        ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, recs.get()), 0);
        Records other;
        // The id is a literal but the values come by position: a row inserted before index 3 would
        // be stored under the name r4.
        Fill(other.Item<DlnaDmcPVRInfo>(DLNA_DMC_MEDIA_TYPE_PVR, "r4", "pvr", "r4"), kRecordings[3]);
        ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(2, other.get()), 0);

        Records titled;
        for (size_t i = 0; i < sizeof kTitles / sizeof kTitles[0]; ++i) {
            const std::string id = "t" + std::to_string(i);
            // Odd positions become images and even ones audio, which is why the search limited to
            // images finds t1 and t7 but not t0.
            if (i % 2)
                titled.Item<DlnaDmcImageInfo>(DLNA_DMC_MEDIA_TYPE_IMAGE, id, "0", kTitles[i]);
            else
                titled.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, id, "0", kTitles[i]);
        }
        ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, titled.get()), 0);
        Records onOther;  // the keyword search covers every server
        onOther.Item<DlnaDmcVideoInfo>(DLNA_DMC_MEDIA_TYPE_VIDEO, "t9", "0", "abc");
        ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(2, onOther.get()), 0);
    }

    // Sets just the fields that the recording searches compare; id, parent and title were given to
    // Item already.
    static void Fill(DlnaDmcPVRInfo *p, const Rec &r) {
        p->ulState = r.state;
        Set(&p->stRecordType, r.recordType);
        Set(&p->stStartTime, r.start);
        Set(&p->stEndTime, r.end);
        Set(&p->stParentScheduleId, r.parentSchedule);
        Set(&p->stScheduleId, r.schedule);
        Set(&p->stIPTVContentId, r.iptv);
        if (r.refId) Set(&p->stBaseInfo.stRefId, r.refId);
    }

    // Runs one search and hands back its return code, with the found ids in sorted order, so the
    // expected lists don't depend on the order of the rows. The default page of 100 is larger than
    // the fixture and cuts nothing off.
    int32_t Search(uint32_t dev, uint32_t kind, const void *data, std::vector<std::string> *ids, uint32_t start = 0,
                   uint32_t count = 100) {
        // The type behind data has to fit kind, since the void pointer carries no type: a keyword
        // struct, a state list, a time window or a plain DlnaString.
        DlnaDmcCacheSearchParam request{kind, data, start, count};
        ReadResult out;
        int32_t ret = DlnaDmcCacheSearchMediaFromDB(dev, &request, &out.r);
        *ids = out.Ids();
        std::sort(ids->begin(), ids->end());
        return ret;
    }
};

TEST_F(CacheSearchTest, KeywordSearches) {
    uint32_t images[] = {DLNA_DMC_MEDIA_TYPE_IMAGE};
    // Match 0 compares the start of the title without regard to case: "abc" finds "ABCD" but not
    // "xabc". Match 1 wants the whole title with its extension set aside, so "abc.mp3" still
    // counts and "ABCD" drops out.
    struct Case {
        const char *keyword;
        uint32_t match;
        bool onlyImages;
        std::vector<std::string> ids;
    } cases[] = {
        {"abc", 0, false, {"t0", "t1", "t2", "t7", "t9"}},
        {"abc", 1, false, {"t0", "t1", "t7", "t9"}},
        {"abc", 1, true, {"t1", "t7"}},
        {"it's 100%_", 0, false, {"t4"}},  // quote, % and _ match literally
        {"a_c", 1, false, {"t6"}},
        {"%", 0, false, {}},
        {"x' OR '1'='1", 0, false, {}},
    };
    for (const Case &c : cases) {
        // A null type list with count 0 means no restriction by media type.
        DlnaDmcCacheKeywordSearch data{const_cast<char *>(c.keyword), static_cast<uint32_t>(strlen(c.keyword)), c.match,
                                       c.onlyImages ? images : nullptr, c.onlyImages ? 1u : 0u};
        std::vector<std::string> ids;
        EXPECT_EQ(Search(1, DLNA_DMC_CACHE_SEARCH_KEYWORD, &data, &ids), 0) << c.keyword;
        EXPECT_EQ(ids, c.ids) << c.keyword << " match " << c.match;
    }
    // An empty keyword is refused with 1000, unlike a keyword that matches nothing, which returns
    // 0 and an empty list.
    DlnaDmcCacheKeywordSearch empty{nullptr, 0, 0, nullptr, 0};
    std::vector<std::string> ids;
    EXPECT_EQ(Search(1, DLNA_DMC_CACHE_SEARCH_KEYWORD, &empty, &ids), 1000);
}

TEST_F(CacheSearchTest, RecordingSearches) {
    // State 9 can't be combined: {9} finds r2, while {9, 1} returns 1 and no ids.
    uint32_t one[] = {1}, nine[] = {9}, nineAndOne[] = {9, 1}, oneAndTwo[] = {1, 2};
    int32_t typeOne[] = {1};
    // States and record types must both fit. For typed, r1 has state 1 but type 0, and r2 has type
    // 1 but state 9, which leaves r3. An empty state list finds nothing rather than everything.
    DlnaDmcCachePvrSearch byState{one, 1, nullptr, 0}, nineAlone{nine, 1, nullptr, 0},
        mixed{nineAndOne, 2, nullptr, 0}, typed{oneAndTwo, 2, typeOne, 1}, noStates{nullptr, 0, nullptr, 0};
    // r2 ends exactly at the upper bound and is still expected; r3 starts a day later and falls
    // out.
    std::string from = "2024-01-01T00:00", to = "2024-01-02T12:00";
    // The search structs point into these local strings, which must stay alive and unchanged until
    // the last search has run.
    DlnaDmcCacheTimeSearch window{{reinterpret_cast<unsigned char *>(&from[0]), static_cast<uint32_t>(from.size())},
                                  {reinterpret_cast<unsigned char *>(&to[0]), static_cast<uint32_t>(to.size())}};
    std::string ps = "ps'2", s = "s1", c = "c%3";
    DlnaString parent{reinterpret_cast<unsigned char *>(&ps[0]), static_cast<uint32_t>(ps.size())};
    DlnaString schedule{reinterpret_cast<unsigned char *>(&s[0]), static_cast<uint32_t>(s.size())};
    DlnaString iptv{reinterpret_cast<unsigned char *>(&c[0]), static_cast<uint32_t>(c.size())};
    struct Case {
        const char *what;
        uint32_t kind;
        const void *data;
        int32_t ret;
        std::vector<std::string> ids;
    } cases[] = {
        {"state 1", DLNA_DMC_CACHE_SEARCH_PVR, &byState, 0, {"r1"}},
        {"state 9 alone", DLNA_DMC_CACHE_SEARCH_PVR, &nineAlone, 0, {"r2"}},
        {"state 9 among others", DLNA_DMC_CACHE_SEARCH_PVR, &mixed, 1, {}},
        {"states and record type", DLNA_DMC_CACHE_SEARCH_PVR, &typed, 0, {"r3"}},
        {"no states", DLNA_DMC_CACHE_SEARCH_PVR, &noStates, 0, {}},
        {"time window", DLNA_DMC_CACHE_SEARCH_TIME, &window, 0, {"r1", "r2"}},
        {"parent schedule", DLNA_DMC_CACHE_SEARCH_PARENT_SCHEDULE, &parent, 0, {"r3"}},
        {"schedule", DLNA_DMC_CACHE_SEARCH_SCHEDULE, &schedule, 0, {"r1"}},
        {"iptv content", DLNA_DMC_CACHE_SEARCH_IPTV_CONTENT, &iptv, 0, {"r3"}},
        {"another kind: every recording", 17, nullptr, 0, {"r1", "r2", "r3"}},
    };
    for (const Case &k : cases) {
        std::vector<std::string> ids;
        EXPECT_EQ(Search(1, k.kind, k.data, &ids), k.ret) << k.what;
        EXPECT_EQ(ids, k.ids) << k.what;
    }
    std::vector<std::string> ids;
    // The same schedule id gives r1 on device 1 and r4 here: recording searches stay within one
    // server, unlike the keyword search.
    EXPECT_EQ(Search(2, DLNA_DMC_CACHE_SEARCH_SCHEDULE, &schedule, &ids), 0);
    EXPECT_EQ(ids, std::vector<std::string>{"r4"});
}

TEST_F(CacheSearchTest, RecordingsKeepTheirSizeAndPageWithTheirTotal) {
    Records big;
    auto *r = big.Item<DlnaDmcPVRInfo>(DLNA_DMC_MEDIA_TYPE_PVR, "huge", "pvr", "huge");
    // 6 GiB is 6442450944 and needs more than 32 bits; cut to 32 bits it would come back as
    // 2147483648.
    r->stBaseInfo.ullSize = 6ull << 30;
    std::string id = "huge-schedule";
    Set(&r->stScheduleId, id);
    // The count has to agree with the length of the array allocated next.
    r->ulDesCount = 1;
    r->pstDesInfo = static_cast<DlnaPVRDesInfo *>(std::calloc(1, sizeof(DlnaPVRDesInfo)));
    Set(&r->pstDesInfo[0].stProgramTitle, "desc");
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(3, big.get()), 0);
    DlnaString schedule{reinterpret_cast<unsigned char *>(&id[0]), static_cast<uint32_t>(id.size())};
    DlnaDmcCacheSearchParam request{DLNA_DMC_CACHE_SEARCH_SCHEDULE, &schedule, 0, 10};
    ReadResult out;
    ASSERT_EQ(DlnaDmcCacheSearchMediaFromDB(3, &request, &out.r), 0);
    ASSERT_EQ(out.Count(), 1u);
    auto *got = out.Record<DlnaDmcPVRInfo>(0);
    EXPECT_EQ(got->stBaseInfo.ullSize, 6ull << 30);
    ASSERT_EQ(got->ulDesCount, 1u);
    EXPECT_EQ(S(got->pstDesInfo[0].stProgramTitle), "desc");

    // Start 1 and count 1 skip the first of the three recordings and return one, while the total
    // still reports all three.
    DlnaDmcCacheSearchParam paged{99, nullptr, 1, 1};
    ReadResult page;
    ASSERT_EQ(DlnaDmcCacheSearchMediaFromDB(1, &paged, &page.r), 0);
    EXPECT_EQ(page.Count(), 1u);
    EXPECT_EQ(page.r->ulTotalMatches, 3u);
}

}  // namespace
}  // namespace cachetest
