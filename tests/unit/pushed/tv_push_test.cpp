// Channels with their groups, EPG events with their EPG containers,
// downloads and recordings the application pushes: what each record
// stores, the duplicates each kind refuses, and their removal.
#include <regex>

#include "contentdb/writers_tv.h"
#include "server/media_tv_adders.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/intake/records.h"
#include "tests/unit/pushed/tv_records.h"

namespace pushed_test {
namespace {

using intake_test::IntakeTest;
using intake_test::One;
using intake_test::Query;
using intake_test::Row;
using intake_test::Rows;

// Pushes application records through the public call and reads what they left straight from the
// tables and the server handle. Application ids are turned into ObjectIds through the relation
// table, and the tests then follow parents, child counts and references from there. The parents
// are containers with fixed ids: 5 for channel groups, 6 for EPG containers, 8 for downloads, 9
// for recordings and 30 for Video_All. Refusals and failures are checked by comparing whole
// database dumps, so a stray row anywhere counts as an error.
class TvPush : public IntakeTest {
protected:
    static std::string ParentOf(const std::string &id) {
        return One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " + id);
    }
    static std::string ChildCount(const std::string &id) {
        return One("SELECT ChildCount FROM DLNAContainerALLTable WHERE ObjectId = " + id);
    }
    // The object of an application id of a media type.
    static std::string ObjectOf(uint32_t appId, const char *mediaType) {
        // Both conditions are needed, because two kinds may use the same application id. Without a
        // match the result is the text "<no row>", which the removal checks compare with.
        return One("SELECT ObjectId FROM DLNASingleBoxIDRelationTable WHERE Id = '" + std::to_string(appId) +
                   "' AND MediaType = '" + mediaType + "'");
    }
    // Sends a batch of one. The record is an untyped pointer, so nothing but the caller makes sure
    // that it fits the type number.
    static int32_t Push(uint32_t type, void *record) { return DlnaApiDmsAddMediaFiles(type, 1, record); }
};

TEST_F(TvPush, ChannelsGoIntoTheirGroupBelowChannelGroup) {
    // The first channel keeps the defaults, which the expectations below repeat: id 7, number 21,
    // group 3 and the name "Sport & News".
    Channel first, second, loose;
    second.id = 8;
    second.nr = 22;
    second.name = "Movies";
    loose.id = 9;
    loose.nr = 23;
    // Group 0 means no group, so no container is made for this channel.
    loose.groupId = 0;
    loose.name = "Loose";
    // Read before the pushes, because the test compares the root's count with itself instead of
    // assuming a number.
    const std::string rootCount = ChildCount("0");
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, first.Info()), 0);
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, second.Info()), 0);
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, loose.Info()), 0);

    Rows groups = Query("SELECT o.ObjectId, b.Title, b.Class, g.ChannelGroupId, g.ChannelGroupName, "
                        "g.ChannelGroupNameId FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON "
                        "b.ObjectId = o.ObjectId JOIN DLNAChannelGroupTable g ON g.ObjectId = o.ObjectId WHERE "
                        "o.ParentId = 5");
    ASSERT_EQ(groups.size(), 1u) << "the second channel of group 3 reuses its container";
    const std::string group = groups[0][0];
    // The title is the fixed text "channelGroup"; the name the application gave is kept in
    // ChannelGroupName.
    EXPECT_EQ(groups[0], (Row{group, "channelGroup", "object.container.channelGroup", "3", "Sports", "CHINA_SPORT"}));
    // A new group is a child of ChannelGroup (5), never of the root.
    EXPECT_EQ(ChildCount("5"), "1");
    EXPECT_EQ(ChildCount("0"), rootCount);
    EXPECT_EQ(ChildCount(group), "2");

    const std::string channel = ObjectOf(7, "Channel");
    EXPECT_EQ(ParentOf(channel), group);
    Rows row = Query("SELECT Id, ChannelNr, ChannelName, ChannelId, ChannelIdType, MimeType, ChannelGroupId, "
                     "ResContentSource, Recordable, VideoUri FROM DLNAVideoBroadcastItemTable WHERE ObjectId = " +
                     channel);
    ASSERT_EQ(row.size(), 1u);
    // The last column, VideoUri, is left out of the comparison because its host and port vary. The
    // pattern below checks it and requires the channel's own ObjectId at its end.
    EXPECT_EQ(Row(row[0].begin(), row[0].end() - 1),
              (Row{"7", "21", "Sport & News", "21", "DIGITAL", "http-get:*:video/mpeg:*", "3", "1", "1"}));
    EXPECT_TRUE(std::regex_match(row[0].back(), std::regex("http://.*:[0-9]+/upnp/service/channel/" + channel)))
        << row[0].back();
    // The general video row names the table that holds the channel's details.
    EXPECT_EQ(One("SELECT TargetTableType FROM DLNAVideoItemTable WHERE ObjectId = " + channel),
              "DLNAVideoBroadcastItemTable");
    EXPECT_EQ(One("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + channel), "Sport & News");
    // Every channel has its reference in Video_All; one without a group
    // only that.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ParentId = 30 AND ReferenceID IN (" + channel + ", " +
                  ObjectOf(9, "Channel") + ")"),
              "2");
    // The channel without a group is stored with parent -1, so its reference in Video_All is what
    // places it in a container.
    EXPECT_EQ(ParentOf(ObjectOf(9, "Channel")), "-1");
    // Three references, one for each pushed channel, whether grouped or not.
    EXPECT_EQ(ChildCount("30"), "3");
}

// What the next ContentDirectory event reports: the changed classes and
// a SystemUpdateID step per object written.
TEST_F(TvPush, EachPushIsEvented) {
    // Cleared first, so that a set flag can come from nothing but the pushes below.
    pgstDlnaDmsHdl->bCdsChanged = 0;
    uint32_t before = pgstDlnaDmsHdl->SystemUpdateID;
    Channel channel;
    Epg epg;
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, channel.Info()), 0);
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_EPG, epg.Info()), 0);
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
    std::vector<std::string> classes;
    for (uint32_t i = 0; i < pgstDlnaDmsHdl->uiUpdateTypeCnt; ++i)
        classes.emplace_back(reinterpret_cast<const char *>(pgstDlnaDmsHdl->pstUpdateTypes[i].pucBuf));
    // The containers made along the way have to be announced as well as the items. Further classes
    // in the list are no error.
    for (const char *cls : {"object.container.channelGroup", "object.item.videoItem.videoBroadcast",
                            "object.container.epgContainer", "object.item.epgItem"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), cls), classes.end()) << cls;
    // A lower bound, so additional steps are allowed. The subtraction is unsigned and stays right
    // even if the counter wraps.
    EXPECT_GE(pgstDlnaDmsHdl->SystemUpdateID - before, 5u) << "group, channel, its reference, container, event";
    // Type 4 only announces a change.
    pgstDlnaDmsHdl->bCdsChanged = 0;
    // The same channel pushed as a channel again would be refused, so the 0 shows that this type
    // does not store the record.
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_NONE, 1, channel.Info()), 0);
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
}

TEST_F(TvPush, DuplicateChannelsAreRefused) {
    Channel channel;
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, channel.Info()), 0);
    // Taken after the first push, so it holds the channel, its group and its reference.
    std::string before = contentdb_test::Dump();
    // Same number and id in the same group: the writer's 2001.
    uint32_t id = 0;
    // Called directly, the writer returns its own code; the public call below turns the same
    // refusal into 1.
    EXPECT_EQ(DlnaDmsAddVideoChannelToFileSystem(channel.Info(), &id), DLNA_RET_ALREADY_PRESENT);
    EXPECT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, channel.Info()), 1);
    // Another number under the same application id: the relation test.
    channel.nr = 99;
    // The new number gets past the test for the same channel in the group, but application id 7 is
    // already in the relation table.
    EXPECT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, channel.Info()), 1);
    EXPECT_EQ(contentdb_test::Dump(), before) << "a refused channel leaves nothing behind";
}

TEST_F(TvPush, ChannelCodesAreCorrectedAndStoredAsText) {
    Channel channel;
    // Neither code is accepted as it is: type 7 becomes 0 and content source 0 becomes 2. The push
    // succeeds instead of being refused.
    channel.idType = 7;
    channel.contentSource = 0;
    // Kept so that the very record handed to the push can be read back afterwards.
    DlnaDmsVideoChannelMediaInfo *record = channel.Info();
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_VIDEOBROADCAST, record), 0);
    EXPECT_EQ(record->ulChannelIdType, 0u) << "the corrected codes are written back";
    EXPECT_EQ(record->ulResContentSource, 2u);
    // The type is stored as a word, 0 as "DIGITAL", while the content source stays a number.
    EXPECT_EQ(One("SELECT ChannelIdType || ',' || ResContentSource FROM DLNAVideoBroadcastItemTable"), "DIGITAL,2");

    // The writer itself stores the text of each code (the checks never let 7 through).
    for (const auto &c : {std::make_pair(1u, "ANALOG"), std::make_pair(7u, "")}) {
        Channel other;
        // Gives ids and numbers 51 and 57, which collide neither with each other nor with channel
        // 7 and its number 21.
        other.id = 50 + c.first;
        other.nr = 50 + c.first;
        other.groupId = 0;
        other.idType = c.first;
        // The item below keeps bare pointers, so the title and the channel must stay alive until
        // DlnaDBAddRecords returns.
        std::string title = other.name;
        DlnaDBRecordItem item{};
        // The words go by position: 3 is the title, 4 the MIME text, 5 the whole record. Word 0 is
        // filled in by the write and gives the new ObjectId, which the query below uses.
        item.astWord[3].pcText = title.c_str();
        item.astWord[4].pcText = DLNA_DMS_BROADCAST_MIME;
        item.astWord[5].pvRecord = other.Info();
        DlnaDBRecordItem *items[] = {&item};
        DlnaDBAddRecordsParam request{1, items};
        // Parent -1 is the value a channel without a group has in the earlier test.
        ASSERT_EQ(DlnaDBAddRecords(DLNA_DB_RULE_CHANNEL_ITEM, static_cast<uint32_t>(-1), &request), 0u);
        EXPECT_EQ(One("SELECT ChannelIdType FROM DLNAVideoBroadcastItemTable WHERE ObjectId = " +
                      std::to_string(item.astWord[0].ulValue)),
                  c.second);
    }
}

TEST_F(TvPush, EpgEventsGoIntoTheContainerOfTheirChannel) {
    // The first two events share the default channel, number 21, so they must meet in one
    // container. The third is on channel 30 and needs its own.
    Epg first, second, other;
    second.id = 101;
    other.id = 102;
    other.nr = 30;
    other.channelName = "Other";
    other.idType = 0;
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_EPG, first.Info()), 0);
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_EPG, second.Info()), 0);
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_EPG, other.Info()), 0);
    // One container per channel number, with the channel's id and its type
    // as text (as the EPG items and the EPG root container store them).
    Rows containers = Query("SELECT o.ObjectId, b.Title, b.Class, e.ChannelNr, e.ChannelName, e.ChannelId, "
                            "e.ChannelIdType FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON "
                            "b.ObjectId = o.ObjectId JOIN DLNAEpgContainerTable e ON e.ObjectId = o.ObjectId WHERE "
                            "o.ParentId = 6 ORDER BY e.ChannelNr");
    // The query sorts by channel number, so index 0 is channel 21 and index 1 is channel 30. The
    // size has to be right before either is read.
    ASSERT_EQ(containers.size(), 2u);
    const std::string container = containers[0][0];
    EXPECT_EQ(containers[0],
              (Row{container, "Sport & News", "object.container.epgContainer", "21", "Sport & News", "21", "ANALOG"}));
    // The third event was given type 0, which is stored as "DIGITAL"; the default type gives
    // "ANALOG".
    EXPECT_EQ(containers[1][6], "DIGITAL");
    EXPECT_EQ(ChildCount("6"), "2");
    EXPECT_EQ(ChildCount(container), "2");

    const std::string event = ObjectOf(100, "Epg");
    EXPECT_EQ(ParentOf(event), container);
    Rows row = Query("SELECT Id, ChannelNr, ChannelId, ChannelIdTYPE, ProgramTitle, ProgramId, ScheduledStartTime, "
                     "Genre, MimeType, Description, VideoUri FROM DLNAEpgItemTable WHERE ObjectId = " + event);
    ASSERT_EQ(row.size(), 1u);
    // VideoUri is again left out, since its host and port vary, and is matched by pattern below.
    EXPECT_EQ(Row(row[0].begin(), row[0].end() - 1),
              (Row{"100", "21", "21", "ANALOG", "Final", "P1", "2026-12-29T20:00:00", "Sport",
                   "http-get:*:video/mpeg:*", ""}))
        << "an absent text is stored empty";
    EXPECT_TRUE(std::regex_match(row[0].back(), std::regex("http://.*:[0-9]+/upnp/service/epg/" + event)));
    // The event's title is kept apart from the program title "Final", and its quotes come back
    // unchanged.
    EXPECT_EQ(One("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + event), "Match 'live'");

    // The same event again: the writer's 2001 under its container, the
    // relation test through the API; nothing changes.
    std::string before = contentdb_test::Dump();
    uint32_t id = 0;
    // The writer recognises the event under its container and says so with its own code. The
    // public call reports the same event as 1.
    EXPECT_EQ(DlnaDmsAddVideoEPGToFileSystem(first.Info(), &id), DLNA_RET_ALREADY_PRESENT);
    EXPECT_EQ(Push(DLNA_DMS_ITEM_TYPE_EPG, first.Info()), 1);
    EXPECT_EQ(contentdb_test::Dump(), before);
}

TEST_F(TvPush, DownloadsAndRecordings) {
    Download download;
    Pvr pvr;
    // Two of the titles are equal on purpose: descriptions are separate rows and are not merged by
    // their text.
    pvr.descriptions = {{"en", "Final", "The final"}, {"de", "Finale", "Das Finale"}, {"fr", "Finale", "La finale"}};
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_DOWNLOAD, download.Info()), 0);
    ASSERT_EQ(Push(DLNA_DMS_ITEM_TYPE_PVR, pvr.Info()), 0);
    const std::string d = ObjectOf(200, "Download"), p = ObjectOf(300, "Pvr");
    EXPECT_EQ(ParentOf(d), "8");
    EXPECT_EQ(ParentOf(p), "9");
    EXPECT_EQ(ChildCount("8"), "1");
    EXPECT_EQ(ChildCount("9"), "1");
    // Joins the general row with the row of the kind, so one comparison covers both and fails if
    // either is missing.
    EXPECT_EQ(Query("SELECT b.Title, b.Class, k.Id, k.AppMetadata, k.FilePath, k.Size, k.MimeType, k.XDatetime, "
                    "k.XUserId FROM DLNAObjectBasePropertiesTable b JOIN DLNADownloadItemTable k ON k.ObjectId = "
                    "b.ObjectId WHERE b.ObjectId = " + d),
              (Rows{{"Downloaded film", "object.item.download", "200", "meta", "/data/downloads/film.ts", "4096",
                     "http-get:*:video/mpeg:*", "2026-12-29T10:00:00", ""}}));
    EXPECT_EQ(Query("SELECT b.Title, b.Class, k.Id, k.FilePath, k.Size, k.ScheduleId, k.CreateTime, k.ContentType, "
                    "k.State FROM DLNAObjectBasePropertiesTable b JOIN DLNAPVRItemTable k ON k.ObjectId = b.ObjectId "
                    "WHERE b.ObjectId = " + p),
              (Rows{{"Recorded final", "object.item.pvr", "300", "/data/pvr/final.ts", "8192", "S1",
                     "2026-12-29T20:00:00", "1", "2"}}));
    // Sorted by row id, which shows that the descriptions are stored in the order given.
    EXPECT_EQ(Query("SELECT ExtendType, ExtendValue1, ExtendValue2, ExtendValue3, ExtendValue4 FROM "
                    "DLNAMediaExtendInfoTable WHERE ObjectId = " + p + " ORDER BY Id"),
              (Rows{{"0", "en", "Final", "The final", ""},
                    {"0", "de", "Finale", "Das Finale", ""},
                    {"0", "fr", "Finale", "La finale", ""}}));
    // The same ids again: refused, nothing written.
    std::string before = contentdb_test::Dump();
    EXPECT_EQ(Push(DLNA_DMS_ITEM_TYPE_DOWNLOAD, download.Info()), 1);
    EXPECT_EQ(Push(DLNA_DMS_ITEM_TYPE_PVR, pvr.Info()), 1);
    EXPECT_EQ(contentdb_test::Dump(), before);
}

// Each kind's check: a record that passes, and the ways it is refused.
TEST_F(TvPush, ChecksOfEachKind) {
    const std::string longText(257, 'x');
    const struct {
        const char *name;
        uint32_t type;
        // Each function receives all four records and changes at most the one its case is about,
        // so a single table can serve the four kinds.
        void (*spoil)(Channel *, Epg *, Download *, Pvr *);
        int32_t expected;
    } cases[] = {
        {"channel", 3, [](Channel *, Epg *, Download *, Pvr *) {}, 0},
        {"channel without a name", 3, [](Channel *c, Epg *, Download *, Pvr *) { c->name.clear(); }, 1},
        {"channel name of 257 bytes", 3, [](Channel *c, Epg *, Download *, Pvr *) { c->name.assign(257, 'n'); }, 1},
        {"channel name of 256 bytes", 3, [](Channel *c, Epg *, Download *, Pvr *) { c->name.assign(256, 'n'); }, 0},
        {"channel icon with a NUL inside", 3,
         [](Channel *c, Epg *, Download *, Pvr *) { c->icon = std::string("ab\0cd", 5); }, 1},
        {"EPG event", 5, [](Channel *, Epg *, Download *, Pvr *) {}, 0},
        {"EPG event with every text at its limit, all quotes", 5,
         [](Channel *, Epg *e, Download *, Pvr *) {
             // A quote is doubled inside an SQL literal, so 256 of them take 512 characters there.
             // That makes this case the longest form these texts can take in a statement.
             for (std::string *t : {&e->title, &e->channelName, &e->programTitle, &e->programId, &e->genre})
                 t->assign(256, '\'');
             // This copies genre, so it has to come after the loop that fills it with quotes.
             e->actor = e->director = e->publisher = e->language = e->price = e->priceCurrency = e->artist =
                 e->genre;
         },
         0},
        {"EPG event with a bad start", 5, [](Channel *, Epg *e, Download *, Pvr *) { e->start = "2026-13-01"; }, 1},
        {"EPG event without a program id", 5, [](Channel *, Epg *e, Download *, Pvr *) { e->programId.clear(); }, 1},
        {"EPG event with play state 3", 5, [](Channel *, Epg *e, Download *, Pvr *) { e->playState = 3; }, 1},
        {"EPG event with channel id type 2", 5, [](Channel *, Epg *e, Download *, Pvr *) { e->idType = 2; }, 1},
        {"EPG event with content source 0", 5, [](Channel *, Epg *e, Download *, Pvr *) { e->contentSource = 0; },
         1},
        {"download", 6, [](Channel *, Epg *, Download *, Pvr *) {}, 0},
        {"download without a date", 6, [](Channel *, Epg *, Download *d, Pvr *) { d->datetime.clear(); }, 1},
        {"download path of 1025 bytes", 6, [](Channel *, Epg *, Download *d, Pvr *) { d->path.assign(1025, 'p'); },
         1},
        {"recording", 7, [](Channel *, Epg *, Download *, Pvr *) {}, 0},
        {"recording of content type 0", 7, [](Channel *, Epg *, Download *, Pvr *p) { p->contentType = 0; }, 1},
        {"recording in state 10", 7, [](Channel *, Epg *, Download *, Pvr *p) { p->state = 10; }, 1},
        {"recording of content source 2", 7, [](Channel *, Epg *, Download *, Pvr *p) { p->contentSource = 2; }, 1},
        {"recording without a schedule id", 7, [](Channel *, Epg *, Download *, Pvr *p) { p->scheduleId.clear(); },
         1},
    };
    uint32_t n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Channel channel;
        Epg epg;
        Download download;
        Pvr pvr;
        // Counts the cases, so that each one gets fresh ids and channel numbers, 1001 for the
        // first. Otherwise a record accepted earlier would make a later one fail as a duplicate,
        // for the wrong reason.
        ++n;
        channel.id = epg.id = download.id = pvr.id = 1000 + n;
        channel.nr = epg.nr = 1000 + n;
        // Must run before Info() is called below, so that the record handed over reflects the
        // spoiled fields.
        c.spoil(&channel, &epg, &download, &pvr);
        // The four record types differ, so each branch is cast to a void pointer to give the
        // expression one type.
        void *record = c.type == 3   ? static_cast<void *>(channel.Info())
                       : c.type == 5 ? static_cast<void *>(epg.Info())
                       : c.type == 6 ? static_cast<void *>(download.Info())
                                     : static_cast<void *>(pvr.Info());
        EXPECT_EQ(Push(c.type, record), c.expected);
    }
    // Records of a batch are checked one by one.
    Download batch[3];
    for (int i = 0; i < 3; ++i) batch[i].id = 2000 + i;
    // Spoils the middle record, so that there is an accepted one on either side of it.
    batch[1].appMetadata.clear();
    // The call takes one array, so the records are copied side by side. The objects they were
    // taken from stay alive until the call is over.
    DlnaDmsDownloadMediaInfo records[3] = {*batch[0].Info(), *batch[1].Info(), *batch[2].Info()};
    // The 1 says that some record failed, not that nothing was stored: 2000 and 2002 are in, and
    // just 2001 is missing.
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_DOWNLOAD, 3, records), 1);
    EXPECT_NE(ObjectOf(2000, "Download"), "<no row>");
    EXPECT_EQ(ObjectOf(2001, "Download"), "<no row>");
    EXPECT_NE(ObjectOf(2002, "Download"), "<no row>");
}

TEST_F(TvPush, RemovalOfEachKind) {
    Channel channel;
    Epg epg;
    Download download;
    Pvr pvr;
    pvr.descriptions = {{"en", "t", "d"}};
    ASSERT_EQ(Push(3, channel.Info()), 0);
    ASSERT_EQ(Push(5, epg.Info()), 0);
    ASSERT_EQ(Push(6, download.Info()), 0);
    ASSERT_EQ(Push(7, pvr.Info()), 0);
    // Looked up before the deletion, which removes the relation rows these queries need. The same
    // holds for the two parents below.
    const std::string c = ObjectOf(7, "Channel"), e = ObjectOf(100, "Epg"), d = ObjectOf(200, "Download"),
                      p = ObjectOf(300, "Pvr");
    const std::string group = ParentOf(c), epgContainer = ParentOf(e);
    uint32_t lastDel = pgstDlnaDmsHdl->ulLastDelCount;
    // The call is given no kinds. That works because each of these ids belongs to a single object.
    int32_t ids[] = {7, 100, 200, 300};
    pgstDlnaDmsHdl->bCdsChanged = 0;
    EXPECT_EQ(DlnaApiDmsDelMediaFiles(4, ids), 0);
    // ReferenceID is included because the channel also has a reference in Video_All, which would
    // otherwise point to an object that is gone.
    for (const std::string &gone : {c, e, d, p})
        EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId = " + gone + " OR ReferenceID = " + gone),
                  "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAMediaExtendInfoTable WHERE ObjectId = " + p), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNASingleBoxIDRelationTable"), "0");
    // Four items give four steps; the channel's reference does not count as an item of its own.
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, lastDel + 4) << "one LastDel pair per item";
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
    // A count of "0" also shows that the containers are still there, since a removed one would
    // give "<no row>". Group and EPG container are thus emptied but kept.
    for (const std::string &container : {group, epgContainer, std::string("8"), std::string("9"), std::string("30")})
        EXPECT_EQ(ChildCount(container), "0") << container;
    // Looks at the first id alone, 7, whose channel was deleted just before.
    EXPECT_EQ(DlnaApiDmsDelMediaFiles(1, ids), 1) << "an id without an object";
}

TEST_F(TvPush, AnApplicationIdOfTwoKindsIsDeletedOnlyByKind) {
    Channel channel;
    channel.id = 5;
    Download download;
    download.id = 5;
    ASSERT_EQ(Push(3, channel.Info()), 0);
    ASSERT_EQ(Push(6, download.Info()), 0);
    int32_t id = 5;
    // The id matches a channel and a download. The call does not choose between them, and the two
    // checks below show that both remain.
    EXPECT_EQ(DlnaApiDmsDelMediaFiles(1, &id), 1) << "ambiguous: neither is deleted";
    EXPECT_NE(ObjectOf(5, "Channel"), "<no row>");
    EXPECT_NE(ObjectOf(5, "Download"), "<no row>");
    // Naming the kind resolves the ambiguity, and the channel with the same id is untouched.
    EXPECT_EQ(DlnaApiDmsDelMediaFilesOfType(DLNA_DMS_ITEM_TYPE_DOWNLOAD, 1, &id), 0);
    EXPECT_EQ(ObjectOf(5, "Download"), "<no row>");
    EXPECT_NE(ObjectOf(5, "Channel"), "<no row>");
    EXPECT_EQ(DlnaApiDmsDelMediaFilesOfType(DLNA_DMS_ITEM_TYPE_PVR, 1, &id), 1) << "no recording 5";
    // A type that stands for no kind has its own code, apart from the 1 for a missing object.
    // Channel 5 survives it, as the next call shows.
    EXPECT_EQ(DlnaApiDmsDelMediaFilesOfType(DLNA_DMS_ITEM_TYPE_NONE, 1, &id), 1000);
    EXPECT_EQ(DlnaApiDmsDelMediaFiles(1, &id), 0) << "one object left: deleted by id alone";
    EXPECT_EQ(ObjectOf(5, "Channel"), "<no row>");
}

// Every write of one record fails in turn: the record's savepoint takes
// back all its rows (only the ObjectId high-water mark moves on).
TEST_F(TvPush, AFailingWriteTakesTheWholeRecordBack) {
    // Cuts off the first line of a dump, which carries the high-water mark and may differ after a
    // rollback. A dump without a line break would make substr throw.
    auto body = [](const std::string &dump) { return dump.substr(dump.find('\n')); };
    const struct {
        const char *name;
        uint32_t type;
    } kinds[] = {{"channel with its group", 3}, {"EPG event with its container", 5}, {"download", 6},
                 {"recording with descriptions", 7}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Taken anew for each kind, because the last round of the kind before it succeeds and
        // leaves its record in the database.
        const std::string before = contentdb_test::Dump();
        int failed = 0;
        // The loop has no bound of its own. It ends when k exceeds the number of writes, so that
        // no fault strikes: a record with five writes fails for k from 1 to 5 and is stored at 6.
        for (int k = 1;; ++k) {
            int writes = 0;
            // The hook keeps a reference to writes, which lives for one round, so it has to be
            // removed before the round ends.
            DlnaDBSetFaultHook([k, &writes](const char *sql) {
                std::string text(sql);
                // Counts just the statements that begin with INSERT or UPDATE. Queries and the
                // savepoint's own statements pass, so the rollback itself is not made to fail.
                bool write = text.rfind("INSERT", 0) == 0 || text.rfind("UPDATE", 0) == 0;
                // Just the k-th write fails and later ones would pass. A writer that ignored the
                // error and went on would therefore leave rows, which the dump comparison finds.
                return write && ++writes == k ? SQLITE_IOERR : SQLITE_OK;
            });
            // The records have the same ids in every round. They are not refused as duplicates
            // because the failed round before left nothing behind.
            Channel channel;
            Epg epg;
            Download download;
            Pvr pvr;
            pvr.descriptions = {{"en", "a", "b"}, {"de", "c", "d"}};
            void *record = kind.type == 3   ? static_cast<void *>(channel.Info())
                           : kind.type == 5 ? static_cast<void *>(epg.Info())
                           : kind.type == 6 ? static_cast<void *>(download.Info())
                                            : static_cast<void *>(pvr.Info());
            int32_t ret = Push(kind.type, record);
            // Removed before the dump is taken, so that the check runs without the fault.
            DlnaDBSetFaultHook(nullptr);
            if (ret == 0)
                break;
            ++failed;
            EXPECT_EQ(body(contentdb_test::Dump()), body(before)) << "write " << k;
            // If the push failed for a reason other than the hook, k would grow without end; this
            // stops it.
            ASSERT_LT(k, 50);
        }
        // Guards against a hook that never strikes: then the first round would succeed and the
        // dump comparison would not run at all.
        EXPECT_GE(failed, 4) << "every write of the record was failed once";
    }
}

}  // namespace
}  // namespace pushed_test
