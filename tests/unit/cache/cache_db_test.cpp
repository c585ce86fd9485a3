// The cache's database operations: records of every kind through the
// database and back, additions, deletions, children reads.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "cache_fixture.h"
#include "controller/dmc_handle.h"

namespace cachetest {
namespace {

// Drives the cache's add, delete, browse and create calls against a real SQLite file and checks
// the rows, the return codes and the in-memory counter g_ulCurCacheCount. Most tests build a page
// with Records, store it under a device id, then read it back through Children into a ReadResult.
// CacheAddTest adds two recording callbacks, so a test can also see which change notice an
// addition sends. The database, the counter, the limit and the callbacks are process-wide, so the
// tests lean on the fixtures to open and reset them around every run. The last test uses no
// fixture, because it needs the state in which no database is open.
const std::string kTexts[] = {"it's \"quoted\"", "100% _sure_", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
                              std::string(10000, 'L')};
// 5368709127. Cut to 32 bits it would read back as 1073741831, so a narrowed column or bind shows
// up as a wrong value.
constexpr uint64_t kBig = 5ull * 1024 * 1024 * 1024 + 7;  // above 32 bits

// Stores one record of every kind in a single page, reads the page back and compares field by
// field. The texts from kTexts are spread over different kinds, so quoting, multibyte text and
// long text pass through several tables.
TEST_F(CacheDbTest, EveryKindRoundTripsWithItsTextsListsAndSizes) {
    Records in;
    const uint32_t dev = 3;
    auto *image = in.Item<DlnaDmcImageInfo>(DLNA_DMC_MEDIA_TYPE_IMAGE, "i", "p", kTexts[0]);
    Set(&image->stDescription, kTexts[1]);
    Set(&image->stDate, "2020-01-02");
    image->ulColorDepth = 24;
    image->stBaseInfo.ullSize = kBig;
    auto *audio = in.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "p", kTexts[2]);
    Set(&audio->stArtist, kTexts[3]);
    audio->ulSampleFrequency = 44100;
    Set(&audio->stBaseInfo.stProtocolInfo, "http-get:*:audio/mpeg:*");
    auto *video = in.Item<DlnaDmcVideoInfo>(DLNA_DMC_MEDIA_TYPE_VIDEO, "v", "p", "video");
    video->stBaseInfo.ullSize = kBig;
    // calloc leaves strings that are not set below with a null buffer, as in a record whose source
    // had no such element.
    video->pstSubTitleList = static_cast<DlnaDmcSubTitleList *>(std::calloc(1, sizeof(DlnaDmcSubTitleList)));
    // ulCount has to match the length of the array allocated next, since the list carries no other
    // end mark.
    video->pstSubTitleList->ulCount = 3;
    video->pstSubTitleList->pstSubTitles = static_cast<DlnaDmsSubTitleInfo *>(std::calloc(3, sizeof(DlnaDmsSubTitleInfo)));
    for (int i = 0; i < 3; ++i) Set(&video->pstSubTitleList->pstSubTitles[i].stPath, "sub" + std::to_string(i));
    // The middle entry alone gets a language. If languages and paths were joined wrongly on
    // reading, "de" would turn up at another index or be lost.
    Set(&video->pstSubTitleList->pstSubTitles[1].stLanguage, "de");
    Set(&video->stActor, "actor");
    auto *channel = in.Item<DlnaDmcChannelInfo>(DLNA_DMC_MEDIA_TYPE_CHANNEL, "ch", "p", "channel");
    // A negative id shows that the column is written and read as signed.
    channel->iChannelId = -5;
    Set(&channel->stPriceCurrency, "EUR");
    auto *download = in.Item<DlnaDmcDownloadInfo>(DLNA_DMC_MEDIA_TYPE_DOWNLOAD, "d", "p", "download");
    Set(&download->stFilePath, "/x/it's");
    download->stBaseInfo.ullSize = kBig;
    auto *epg = in.Item<DlnaDmcEPGInfo>(DLNA_DMC_MEDIA_TYPE_EPG, "e", "p", "epg");
    Set(&epg->stDescription, kTexts[1]);
    epg->iPlayState = 2;
    auto *pvr = in.Item<DlnaDmcPVRInfo>(DLNA_DMC_MEDIA_TYPE_PVR, "r", "p", "recording");
    Set(&pvr->stScheduleId, "s'1");
    pvr->ulState = 9;
    pvr->stBaseInfo.ullSize = kBig;
    pvr->ulDesCount = 2;
    pvr->pstDesInfo = static_cast<DlnaPVRDesInfo *>(std::calloc(2, sizeof(DlnaPVRDesInfo)));
    Set(&pvr->pstDesInfo[0].stProgramDes, kTexts[3]);
    Set(&pvr->pstDesInfo[1].stProgramLanguageCode, "fr");
    // The class marks this container as a channel group. The plain folder "f" below keeps the
    // default class, and the two are told apart again at the row counts.
    auto *group = in.Container("g", "p", "group", kDlnaClassChannelGroup);
    Set(&group->stChannelGroupName, "Sports");
    group->ulChildCount = 12;
    in.Container("f", "p", "folder");

    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(dev, in.get()), 0);
    uint32_t count = 0;
    // Asks the database for its count, while the next check reads the counter kept in memory. Both
    // have to agree on the nine records built above.
    ASSERT_EQ(DlnaDmcCacheGetCachedCount(&count), 0);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(g_ulCurCacheCount.load(), 9u);

    ReadResult out;
    Children(dev, "p", &out);
    ASSERT_EQ(out.Count(), 9u);
    EXPECT_EQ(out.r->ulTotalMatches, 9u);
    std::map<std::string, uint32_t> at;
    // Children sorts by title, and the titles here are awkward texts, so records are looked up by
    // id and not by position.
    for (uint32_t i = 0; i < out.Count(); ++i) at[out.Id(i)] = i;
    auto *i2 = out.Record<DlnaDmcImageInfo>(at["i"]);
    EXPECT_EQ(S(i2->stBaseInfo.stTitle), kTexts[0]);
    EXPECT_EQ(S(i2->stDescription), kTexts[1]);
    EXPECT_EQ(S(i2->stDate), "2020-01-02");
    EXPECT_EQ(i2->ulColorDepth, 24u);
    EXPECT_EQ(i2->stBaseInfo.ullSize, kBig);
    // The test did not set ulDeviceId on the record, so the 3 comes from the argument of the add
    // call.
    EXPECT_EQ(i2->stBaseInfo.ulDeviceId, dev);
    auto *a2 = out.Record<DlnaDmcAudioInfo>(at["a"]);
    EXPECT_EQ(S(a2->stBaseInfo.stTitle), kTexts[2]);
    EXPECT_EQ(S(a2->stArtist), kTexts[3]);
    EXPECT_EQ(a2->ulSampleFrequency, 44100u);
    EXPECT_EQ(S(a2->stBaseInfo.stProtocolInfo), "http-get:*:audio/mpeg:*");
    auto *v2 = out.Record<DlnaDmcVideoInfo>(at["v"]);
    EXPECT_EQ(v2->stBaseInfo.ullSize, kBig);
    EXPECT_EQ(S(v2->stActor), "actor");
    // ASSERT and not EXPECT, here and at the counts, because the lines after it dereference the
    // list.
    ASSERT_NE(v2->pstSubTitleList, nullptr);
    ASSERT_EQ(v2->pstSubTitleList->ulCount, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S(v2->pstSubTitleList->pstSubTitles[i].stPath), "sub" + std::to_string(i));
    EXPECT_EQ(S(v2->pstSubTitleList->pstSubTitles[1].stLanguage), "de");
    auto *c2 = out.Record<DlnaDmcChannelInfo>(at["ch"]);
    // The channel must come back as its own kind. A wrong type would make the cast to
    // DlnaDmcChannelInfo read another struct's memory.
    EXPECT_EQ(out.Type(at["ch"]), DLNA_DMC_MEDIA_TYPE_CHANNEL);
    EXPECT_EQ(c2->iChannelId, -5);
    EXPECT_EQ(S(c2->stPriceCurrency), "EUR");
    auto *d2 = out.Record<DlnaDmcDownloadInfo>(at["d"]);
    EXPECT_EQ(S(d2->stFilePath), "/x/it's");
    EXPECT_EQ(d2->stBaseInfo.ullSize, kBig);
    auto *e2 = out.Record<DlnaDmcEPGInfo>(at["e"]);
    EXPECT_EQ(S(e2->stDescription), kTexts[1]);
    EXPECT_EQ(e2->iPlayState, 2);
    auto *r2 = out.Record<DlnaDmcPVRInfo>(at["r"]);
    EXPECT_EQ(S(r2->stScheduleId), "s'1");
    EXPECT_EQ(r2->ulState, 9u);
    ASSERT_EQ(r2->ulDesCount, 2u);
    EXPECT_EQ(S(r2->pstDesInfo[0].stProgramDes), kTexts[3]);
    EXPECT_EQ(S(r2->pstDesInfo[1].stProgramLanguageCode), "fr");
    auto *g2 = out.Record<DlnaDmcContainerInfo>(at["g"]);
    EXPECT_EQ(S(g2->stChannelGroupName), "Sports");
    EXPECT_EQ(g2->ulChildCount, 12u);
    // A text that was not set comes back as a null buffer and not as an empty string.
    EXPECT_EQ(out.Record<DlnaDmcContainerInfo>(at["f"])->stChannelGroupName.pucBuf, nullptr);

    // Only the channel group has a ChannelGroupTable row; deleting the base
    // rows takes every per-kind row with them.
    sqlite3 *db = DlnaDmcCacheDatabase()->connection;
    // Counts rows over the cache's own connection. The table name is joined into the text because
    // SQLite cannot bind an identifier as a parameter. The statement is finalized before
    // returning, so that no open statement stays on that connection.
    auto countOf = [db](const char *table) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &stmt, nullptr);
        sqlite3_step(stmt);
        int n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    // Two containers were stored, "g" and "f", but one group row exists.
    EXPECT_EQ(countOf("ChannelGroupTable"), 1);
    // One row for each of the video's three subtitles.
    EXPECT_EQ(countOf("CaptionTable"), 3);
    // One call for the whole device. The loop below then finds the base table and the dependent
    // tables empty.
    EXPECT_EQ(DlnaDmcCacheDelAllByDevice(dev), 0);
    for (const char *table : {"BaseDMCObjectTable", "CaptionTable", "LanguageTable", "ContainerTable", "VideoTable"})
        EXPECT_EQ(countOf(table), 0) << table;
    EXPECT_EQ(g_ulCurCacheCount.load(), 0u);
}

// Records what the two change callbacks receive. Everything is static because the callbacks are
// plain functions with no context argument. The vectors therefore outlive a test and have to be
// cleared before the next one.
struct Seen {
    static std::vector<std::pair<uint32_t, uint32_t>> slot;
    static std::vector<uint32_t> listener;
    // Keeps the device and the mask of media types, and drops the last two arguments.
    static int32_t Slot(uint32_t dev, uint32_t mask, uint32_t, uint32_t) {
        slot.push_back({dev, mask});
        return 0;
    }
    static void Listener(uint32_t dev, uint32_t) { listener.push_back(dev); }
};
std::vector<std::pair<uint32_t, uint32_t>> Seen::slot;
std::vector<uint32_t> Seen::listener;

// Adds the recorders to the database fixture, for tests that check which notices an addition
// sends.
class CacheAddTest : public CacheDbTest {
protected:
    // The base opens the database first. The recorders are emptied before they are hooked up, so a
    // test sees its own calls and none from an earlier test.
    void SetUp() override {
        CacheDbTest::SetUp();
        Seen::slot.clear();
        Seen::listener.clear();
        g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcCacheInd = &Seen::Slot;
        g_MediaChangeCallback = &Seen::Listener;
    }
    // Both hooks are globals. Left in place, they would go on recording during later tests of the
    // plain fixture.
    void TearDown() override {
        g_stDlnaDmcHdl.stIndHdl.pFnDlnaDmcCacheInd = nullptr;
        g_MediaChangeCallback = nullptr;
        CacheDbTest::TearDown();
    }
};

// Duplicates are skipped both against the database and within one page, and a skipped object adds
// nothing to the mask or to the stored count.
TEST_F(CacheAddTest, ExistingObjectsAreSkippedAndTheMaskTellsWhatWasStored) {
    Records first;
    first.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "0", "a");
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, first.get()), 0);
    Records second;
    second.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "0", "a");  // cached already
    second.Item<DlnaDmcImageInfo>(DLNA_DMC_MEDIA_TYPE_IMAGE, "b", "0", "b");
    second.Item<DlnaDmcImageInfo>(DLNA_DMC_MEDIA_TYPE_IMAGE, "b", "0", "b");  // twice in one page
    // Starts at a value the call cannot produce here, so the check proves that the call writes it.
    uint32_t stored = 9;
    ASSERT_EQ(DlnaDmcCacheAddItems(1, second.get(), &stored), 0);
    EXPECT_EQ(stored, 1u);  // what a job counts as its page's progress
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(2, second.get()), 0);  // another server: its own copy
    // Device 1 holds "a" and "b", and device 2 holds its own "a" and "b".
    EXPECT_EQ(g_ulCurCacheCount.load(), 4u);
    using P = std::pair<uint32_t, uint32_t>;
    // Masks are the media type bits joined by OR: audio is 1 and image is 4. The second call
    // stored just the image, so it reports 4 although its page also held audio. For device 2 both
    // were new, giving 1 | 4 = 5.
    EXPECT_EQ(Seen::slot, (std::vector<P>{{1, 1}, {1, 4}, {2, 5}}));
    // The listener hears once for each add call, not once for each object.
    EXPECT_EQ(Seen::listener, (std::vector<uint32_t>{1, 1, 2}));
    uint32_t count = 0;
    EXPECT_EQ(DlnaDmcCacheGetCountByDevIdAndMediaType(1, DLNA_DMC_MEDIA_TYPE_IMAGE, &count), 0);
    EXPECT_EQ(count, 1u);
}

// With room for two of three videos, the first two stay and the call still returns the error. A
// caller has to read the stored count as well as the return code to know what happened.
TEST_F(CacheAddTest, AFullCacheStopsTheAddition) {
    // SetUp put a high limit here and TearDown sets it to 0, so the test need not restore it.
    g_ulMaxCacheCount = 2;
    Records three;
    for (const char *id : {"x", "y", "z"}) three.Item<DlnaDmcVideoInfo>(DLNA_DMC_MEDIA_TYPE_VIDEO, id, "0", id);
    uint32_t stored = 0;
    EXPECT_EQ(DlnaDmcCacheAddItems(1, three.get(), &stored), DLNA_DMC_CACHE_NOT_SPACE_LEFT);
    EXPECT_EQ(stored, 2u);
    EXPECT_EQ(g_ulCurCacheCount.load(), 2u);
    // "x" and "y" are cached by now and "z" still has no room, so nothing is stored and the count
    // goes from 2 back to 0.
    EXPECT_EQ(DlnaDmcCacheAddItems(1, three.get(), &stored), DLNA_DMC_CACHE_NOT_SPACE_LEFT);
    EXPECT_EQ(stored, 0u);
    using P = std::pair<uint32_t, uint32_t>;
    // A notice goes out even when the addition ends with the error. Its mask is 2 for the stored
    // videos, then 0 when nothing was stored.
    EXPECT_EQ(Seen::slot, (std::vector<P>{{1, 2}, {1, 0}}));
    uint32_t count = 0;
    EXPECT_EQ(DlnaDmcCacheGetCountByDevIdAndMediaType(1, DLNA_DMC_MEDIA_TYPE_VIDEO, &count), 0);
    EXPECT_EQ(count, 2u);
}

// RAISE(ABORT) undoes the refused insert alone and leaves earlier rows of the same transaction in
// place. The video's other rows must therefore be taken back by the cache itself, without losing
// the rest of the page.
TEST_F(CacheAddTest, AnObjectIsStoredWithAllItsRowsOrNotAtAll) {
    // Subtitle rows that the database refuses: the video goes, not half of it.
    ASSERT_EQ(DlnaExecSql(DlnaDmcCacheDatabase()->connection,
                          "CREATE TRIGGER NoCaptions BEFORE INSERT ON CaptionTable BEGIN SELECT RAISE(ABORT, 'no'); END"),
              SQLITE_OK);
    Records page;
    auto *video = page.Item<DlnaDmcVideoInfo>(DLNA_DMC_MEDIA_TYPE_VIDEO, "v", "0", "v");
    video->pstSubTitleList = static_cast<DlnaDmcSubTitleList *>(std::calloc(1, sizeof(DlnaDmcSubTitleList)));
    video->pstSubTitleList->ulCount = 1;
    video->pstSubTitleList->pstSubTitles = static_cast<DlnaDmsSubTitleInfo *>(std::calloc(1, sizeof(DlnaDmsSubTitleInfo)));
    Set(&video->pstSubTitleList->pstSubTitles[0].stPath, "s");
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "0", "a");
    // The refused video does not fail the page: the call returns 0 and goes on to the audio item.
    EXPECT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, page.get()), 0);
    ReadResult out;
    Children(1, "0", &out);
    EXPECT_EQ(out.Ids(), std::vector<std::string>{"a"});
    EXPECT_EQ(g_ulCurCacheCount.load(), 1u);
    using P = std::pair<uint32_t, uint32_t>;
    // The mask names audio alone. A bit for video would announce an object that was rolled back.
    EXPECT_EQ(Seen::slot, (std::vector<P>{{1, DLNA_DMC_MEDIA_TYPE_AUDIO}}));
}

// Ids are matched as whole values. A quote in an id must not break the statement, and "%" must not
// act as a wildcard, or "its" would go too.
TEST_F(CacheAddTest, DeletingIdsTakesExactlyThoseAndTheirReferences) {
    Records page;
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "it's", "0", "q");
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "its", "0", "r");
    auto *ref = page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "ref", "0", "s");
    // "ref" is not in the list of ids to delete. It goes because it refers to "it's", which is.
    Set(&ref->stBaseInfo.stRefId, "it's");
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "%", "0", "t");
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, page.get()), 0);
    // The same ids under a second device, to show that the deletion stays within device 1.
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(2, page.get()), 0);
    // The list ends up with 1203 entries, with ids that exist at both ends, so both the first and
    // the last batch have to do their work.
    std::vector<const char *> ids{"it's", "missing"};
    for (int i = 0; i < 1200; ++i) ids.push_back("filler");  // several statements
    ids.push_back("%");
    EXPECT_EQ(DlnaDmcCacheDelItemsByDevice(1, ids.data(), static_cast<uint32_t>(ids.size())), 0);
    ReadResult one, two;
    Children(1, "0", &one);
    Children(2, "0", &two);
    EXPECT_EQ(one.Ids(), std::vector<std::string>{"its"});
    EXPECT_EQ(two.Count(), 4u);
    // Eight were stored. "it's", "ref" and "%" went from device 1, which leaves one there and four
    // on device 2. Unknown ids do not lower the counter.
    EXPECT_EQ(g_ulCurCacheCount.load(), 5u);
    EXPECT_EQ(DlnaDmcCacheDelAllByDevice(0), 0);  // no server has id 0: nothing goes
    EXPECT_EQ(g_ulCurCacheCount.load(), 5u);
}

// All titles are equal, so the expected order can come from the dates alone.
TEST_F(CacheDbTest, ChildrenSortedByDateDescendingAndPaged) {
    Records page;
    const char *dates[] = {"2021-03-01", "2019-01-01", "2023-07-04", "2020-05-05"};
    for (int i = 0; i < 4; ++i) {
        auto *a = page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a" + std::to_string(i), "p", "t");
        Set(&a->stDate, dates[i]);
    }
    // An image among the audio items shows that the sort runs across kinds and not kind by kind.
    auto *img = page.Item<DlnaDmcImageInfo>(DLNA_DMC_MEDIA_TYPE_IMAGE, "img", "p", "t");
    Set(&img->stDate, "2022-01-01");
    // Has another parent, so it must be missing from both the list and the total.
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "other", "q", "t");
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(4, page.get()), 0);
    ReadResult all;
    // Field 1 sorts by date, and 0 asks for descending order. The start and count keep their
    // defaults, which return all children.
    Children(4, "p", &all, 1, 0);
    EXPECT_EQ(all.Ids(), (std::vector<std::string>{"a2", "img", "a0", "a3", "a1"}));
    EXPECT_EQ(all.r->ulTotalMatches, 5u);
    ReadResult paged;
    // Skips one and takes two from the order above: "a2" is passed over, "img" and "a0" are
    // returned.
    Children(4, "p", &paged, 1, 0, 1, 2);
    EXPECT_EQ(paged.Ids(), (std::vector<std::string>{"img", "a0"}));
    // The total counts all matching children and not the two returned, so a caller can work out
    // how many are left to page through.
    EXPECT_EQ(paged.r->ulTotalMatches, 5u);
    ReadResult none;
    // A device without objects is a successful read with no entries, not an error.
    Children(5, "p", &none);
    EXPECT_EQ(none.Count(), 0u);
}

// Creating again in the same directory, with a database open and filled, must give an empty one
// and reset the counter.
TEST_F(CacheDbTest, ACreateStartsEmptyWithItsIndexesAndVersion) {
    Records page;
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "0", "a");
    ASSERT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, page.get()), 0);
    // The DlnaString borrows the buffer of dir_, which has to stay unchanged during the call.
    DlnaString path{reinterpret_cast<unsigned char *>(&dir_[0]), static_cast<uint32_t>(dir_.size())};
    ASSERT_EQ(DlnaDmcCacheCreateDB(&path), 0);
    uint32_t count = 9;
    EXPECT_EQ(DlnaDmcCacheGetCachedCount(&count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(g_ulCurCacheCount.load(), 0u);
    sqlite3 *db = DlnaDmcCacheDatabase()->connection;
    // Returns the first column of the first row, or -1 when there is none. A statement that does
    // not prepare also ends at -1, because stepping a null statement returns an error and not a
    // row.
    auto scalar = [db](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        int64_t v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return v;
    };
    EXPECT_EQ(scalar("SELECT VersionId FROM VersionTable"), 0);
    // The name pattern leaves out the indexes SQLite makes for itself. This count and the next
    // change whenever an index or table is added to the schema.
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%Idx%'"), 9);
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"), 14);
}

// Asks SQLite how it would run each lookup. A plain table scan has no "USING" in its plan, while a
// search through an index or the primary key does.
TEST_F(CacheDbTest, LookupsHaveTheirIndexes) {
    sqlite3 *db = DlnaDmcCacheDatabase()->connection;
    for (const char *plan : {"SELECT count(*) FROM BaseDMCObjectTable WHERE iDevId = 1 AND sObjectId = 'x'",
                             "SELECT * FROM CaptionTable WHERE _id = 1", "SELECT * FROM LanguageTable WHERE _id = 1"}) {
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + plan).c_str(), -1, &stmt, nullptr),
                  SQLITE_OK);
        // A plan can have several rows. Column 3 holds the readable text, and the texts are joined
        // for the search below.
        std::string detail;
        while (sqlite3_step(stmt) == SQLITE_ROW) detail += reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3));
        sqlite3_finalize(stmt);
        EXPECT_NE(detail.find("USING"), std::string::npos) << plan << ": " << detail;
    }
}

// While the application holds its lock, an add waits and a read goes through.
TEST_F(CacheDbTest, TheApplicationsReadLockHoldsWritersBackNotReaders) {
    Records page;
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "0", "a");
    DlnaApiDmcCacheDbLock();
    // Atomic because the writer thread sets it while this thread reads it.
    std::atomic<bool> added{false};
    std::thread writer([&] {
        DlnaDmcCacheAddItemsByDeviceAndType(1, page.get());
        added = true;
    });
    // Time for the writer to reach the lock. A slow machine cannot fail the next check, since the
    // writer cannot finish before the unlock however late it starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(added.load());
    ReadResult during;
    Children(1, "0", &during);  // reads go on meanwhile
    EXPECT_EQ(during.Count(), 0u);
    // Has to come before the join, or the two threads would wait for each other.
    DlnaApiDmcCacheDbUnLock();
    writer.join();
    EXPECT_TRUE(added.load());
    // A stop while the application holds the lock does not wait for it.
    DlnaApiDmcCacheDbLock();
    // The database goes away under the held lock, and the unlock after it still has to work.
    EXPECT_EQ(DlnaDmcCacheDestroyDB(), 0);
    DlnaApiDmcCacheDbUnLock();
    uint32_t count = 0;
    // 1 is the answer when no database is open.
    EXPECT_EQ(DlnaDmcCacheGetCachedCount(&count), 1);
}

// Separates two errors: 1000 for an argument that is refused, 1 for a database that cannot be
// opened or is not open.
TEST(CacheDbLife, CreateRefusesBadDirectoriesAndOperationsFailWithoutADatabase) {
    EXPECT_EQ(DlnaDmcCacheCreateDB(nullptr), 1000);
    // At 1020 characters the directory is refused like the null one, with 1000, and not with the 1
    // of a failed open.
    std::string longDir(1020, 'd');
    DlnaString dir{reinterpret_cast<unsigned char *>(&longDir[0]), static_cast<uint32_t>(longDir.size())};
    EXPECT_EQ(DlnaDmcCacheCreateDB(&dir), 1000);
    std::string missing = "/nonexistent/dir/";
    DlnaString gone{reinterpret_cast<unsigned char *>(&missing[0]), static_cast<uint32_t>(missing.size())};
    EXPECT_EQ(DlnaDmcCacheCreateDB(&gone), 1);
    uint32_t count = 7;
    EXPECT_EQ(DlnaDmcCacheGetCachedCount(&count), 1);
    Records page;
    page.Item<DlnaDmcAudioInfo>(DLNA_DMC_MEDIA_TYPE_AUDIO, "a", "0", "a");
    // An add without a database reports failure even though the page itself is valid.
    EXPECT_EQ(DlnaDmcCacheAddItemsByDeviceAndType(1, page.get()), 1);
}

}  // namespace
}  // namespace cachetest
