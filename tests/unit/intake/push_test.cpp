// Photos, music and video the application pushes: each record checked,
// the good ones added with their application id, the rest refused.
#include "server/media_adders.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/intake/records.h"

namespace intake_test {
namespace {

// Hands records to DlnaApiDmsAddMediaFiles and reads the outcome back from the database, since the
// return code covers the whole call and not the single record. SetUp writes one small file that
// music and video records name as their media; the photo test makes its own files beside it.
// Relation then turns a title into the application id and media type stored for it, which tells an
// added record from a refused one.
class Push : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        fs::create_directories(dir_ + "/media");
        file_ = dir_ + "/media/file.bin";
        WriteFile(file_, "x");
    }
    // Gives, for example, "10 Photo" when exactly one item has the title. Other outcomes come back
    // as a marker text, with the number of items or for a missing relation, so a failed comparison
    // prints what was found.
    std::string Relation(const std::string &title) {
        Rows rows = ItemsTitled(title);
        if (rows.size() != 1)
            return "<" + std::to_string(rows.size()) + " items>";
        Rows rel = Query("SELECT Id, MediaType FROM DLNASingleBoxIDRelationTable WHERE ObjectId = " + rows[0][0]);
        return rel.empty() ? "<none>" : rel[0][0] + " " + rel[0][1];
    }
    std::string file_;
};

TEST_F(Push, PhotosCheckedOneByOne) {
    Photo photos[3];
    // The bad record, with month 13, stands in the middle, so photo2 shows that the records after
    // a refused one are still handled.
    const char *dates[] = {"2014-05-03", "2014-13-01", "2015-02-28"};
    for (int i = 0; i < 3; ++i) {
        photos[i].id = 10 + i;
        photos[i].title = "photo" + std::to_string(i);
        photos[i].uri = dir_ + "/media/p" + std::to_string(i) + ".jpg";
        photos[i].dateTaken = dates[i];
        WriteFile(photos[i].uri, "x");
    }
    // These are copies of the structs, but their texts still belong to photos, which has to
    // outlive both calls.
    DlnaDmsPhotoMediaInfo records[3] = {*photos[0].Info(), *photos[1].Info(), *photos[2].Info()};
    // One refused record fails the call, although the two others are stored and the change is
    // flagged.
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_PHOTO, 3, records), DLNA_RET_FAILURE);
    EXPECT_EQ(Relation("photo0"), "10 Photo");
    EXPECT_EQ(Relation("photo1"), "<0 items>") << "an invalid date";
    EXPECT_EQ(Relation("photo2"), "12 Photo");
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
    // The same application id again is refused.
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_PHOTO, 1, &records[0]), DLNA_RET_FAILURE);
    EXPECT_EQ(ItemsTitled("photo0").size(), 1u);
    // Two photos of one directory share one folder chain.
    EXPECT_EQ(One("SELECT COUNT(DISTINCT ParentId) FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON "
                  "b.ObjectId = o.ObjectId WHERE b.Title IN ('photo0', 'photo2')"),
              "1");
}

TEST_F(Push, RecordsThatAreRefused) {
    const struct {
        const char *name;
        uint32_t type;
        void (*spoil)(Music *, Video *);
    } cases[] = {
        {"music with a MIME type the table lacks", DLNA_DMS_ITEM_TYPE_MUSIC,
         [](Music *m, Video *) { m->mime = "http-get:*:audio/x-unknown:*"; }},
        {"music without a duration", DLNA_DMS_ITEM_TYPE_MUSIC, [](Music *m, Video *) { m->duration.clear(); }},
        {"music with a 256-byte album", DLNA_DMS_ITEM_TYPE_MUSIC,
         [](Music *m, Video *) { m->album = std::string(256, 'a'); }},
        {"music of a file that is a directory", DLNA_DMS_ITEM_TYPE_MUSIC,
         [](Music *m, Video *) { m->uri = m->uri.substr(0, m->uri.rfind('/')); }},
        {"video without a title", DLNA_DMS_ITEM_TYPE_VIDEO, [](Music *, Video *v) { v->title.clear(); }},
        {"video with a 1024-byte path", DLNA_DMS_ITEM_TYPE_VIDEO,
         [](Music *, Video *v) { v->uri = "/" + std::string(1023, 'v'); }},
        {"video of a missing file", DLNA_DMS_ITEM_TYPE_VIDEO, [](Music *, Video *v) { v->uri += ".gone"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Music music;
        Video video;
        music.uri = video.uri = file_;
        music.title = video.title = c.name;
        // The spoiling comes before Info(), because Info() takes the texts as they are at that
        // moment.
        c.spoil(&music, &video);
        void *record = c.type == DLNA_DMS_ITEM_TYPE_MUSIC ? static_cast<void *>(music.Info())
                                                          : static_cast<void *>(video.Info());
        EXPECT_EQ(DlnaApiDmsAddMediaFiles(c.type, 1, record), DLNA_RET_FAILURE);
    }
    // A video whose subtitle array is missing while its count says 2.
    Video video;
    video.uri = file_;
    DlnaDmsVideoMediaInfo *info = video.Info();
    // Set after Info(), which would put the count back to 0 for the empty list of subtitles.
    info->ulSubTitleCount = 2;
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_VIDEO, 1, info), DLNA_RET_FAILURE);
    // Folders are rows of this table too, so a refused record must not leave a folder chain behind
    // either.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAObjectTable WHERE ObjectId > 100"), "0") << "nothing written";
}

TEST_F(Push, GoodMusicAndVideo) {
    Music music;
    music.uri = file_;
    music.id = 77;
    music.title = "Song & Dance";
    Video video;
    video.uri = file_;
    video.id = 78;
    // Both are named variables because the subtitle record refers to their text until the call is
    // done. The subtitle file is never written, and the video is accepted all the same.
    std::string path = dir_ + "/media/film.srt", language = "de_DE";
    video.subtitles.push_back(DlnaDmsSubTitleInfo{Str(path), Str(language)});
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_MUSIC, 1, music.Info()), 0);
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_VIDEO, 1, video.Info()), 0);
    EXPECT_EQ(Relation("Song & Dance"), "77 Music");
    EXPECT_EQ(Relation("Film"), "78 Video");
    EXPECT_EQ(Query("SELECT ExtendType, ExtendValue1, ExtendValue2 FROM DLNAMediaExtendInfoTable"),
              (Rows{{"1", "de_DE", path}}));
    // Type 4 carries no records: nothing added, a change evented.
    pgstDlnaDmsHdl->bCdsChanged = 0;
    EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_NONE, 1, music.Info()), 0);
    EXPECT_EQ(pgstDlnaDmsHdl->bCdsChanged, 1u);
    EXPECT_EQ(ItemsTitled("Song & Dance").size(), 1u);
}

}  // namespace
}  // namespace intake_test
