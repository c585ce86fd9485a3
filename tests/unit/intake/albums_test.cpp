// Photo albums of the application and the delete of its pushed media.
#include "server/media_adders.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/intake/records.h"

namespace intake_test {
namespace {

// Runs on the running server state that IntakeTest sets up, with a content database for both tests
// to push into. Albums are read back as children of container 11, pushed photos through container
// 10 and the item queries.
class Albums : public IntakeTest {
protected:
    // Sorted by title, so a comparison with an expected list does not depend on insertion order. A
    // duplicate album would show up as a second row.
    static Rows AlbumTitles() {
        return Query("SELECT b.Title FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON b.ObjectId = "
                     "o.ObjectId WHERE o.ParentId = 11 ORDER BY b.Title");
    }
    // The file is named after appId, so photos with different ids never share a path, even under
    // one title. A failed push is recorded by EXPECT_EQ but does not stop the test, and appId
    // comes back either way.
    uint32_t PushPhoto(uint32_t appId, const std::string &title) {
        fs::create_directories(dir_ + "/pics");
        Photo photo;
        photo.id = appId;
        photo.title = title;
        photo.uri = dir_ + "/pics/" + std::to_string(appId) + ".jpg";
        WriteFile(photo.uri, "x");
        EXPECT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_PHOTO, 1, photo.Info()), 0);
        return appId;
    }
};

TEST_F(Albums, AddRenameDelete) {
    std::string title = "Holidays & More", description = "sea", date = "2014-05-03";
    DlnaDmsCatalogInfo album{Str(title), Str(description), Str(date)};
    ASSERT_EQ(DlnaApiDmsAddLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &album, nullptr), 0);
    // Adding the same title again reports success yet creates nothing: the child count below stays
    // 1.
    EXPECT_EQ(DlnaApiDmsAddLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &album, nullptr), 0);
    EXPECT_EQ(AlbumTitles(), (Rows{{title}})) << "one album of a title";
    EXPECT_EQ(Counters("11"), (Row{"1", "0"}));

    std::string empty;
    DlnaDmsCatalogInfo untitled{Str(empty), Str(description), Str(date)};
    EXPECT_EQ(DlnaApiDmsAddLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &untitled, nullptr),
              DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsAddLogicalContainer(2, &album, nullptr), DLNA_RET_INVALID_PARAM);
    EXPECT_EQ(DlnaApiDmsAddLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, nullptr, nullptr),
              DLNA_RET_INVALID_PARAM);

    // A photo that carries the album's title elsewhere keeps it.
    PushPhoto(5, title);
    std::string newTitle = "Trips", newDescription = "mountains", newDate = "2015-01-01";
    DlnaDmsCatalogInfo renamed{Str(newTitle), Str(newDescription), Str(newDate)};
    ASSERT_EQ(DlnaApiDmsUpdateLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, Str(title), &renamed), 0);
    EXPECT_EQ(AlbumTitles(), (Rows{{newTitle}}));
    // With no WHERE clause, this also shows that the rename changed the existing row instead of
    // adding a second one.
    EXPECT_EQ(Query("SELECT Date, Description FROM DLNAAlbumContainerTable"), (Rows{{newDate, newDescription}}));
    EXPECT_EQ(ItemsTitled(title).size(), 1u);
    // The photo pushed above still has the old title, so a result of 1 shows that the lookup does
    // not take an item for an album.
    EXPECT_EQ(DlnaApiDmsUpdateLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, Str(title), &renamed), 1);
    EXPECT_EQ(DlnaApiDmsUpdateLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, Str(empty), &renamed),
              DLNA_RET_INVALID_PARAM);

    EXPECT_EQ(DlnaApiDmsDelLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &album), 1) << "renamed away";
    ASSERT_EQ(DlnaApiDmsDelLogicalContainer(DLNA_DMS_CONTAINER_TYPE_PHOTOALBUM, &renamed), 0);
    EXPECT_EQ(AlbumTitles(), Rows{});
    // From {1, 0} to {0, 1}: only the successful delete is counted, not the rename or the refused
    // delete before it.
    EXPECT_EQ(Counters("11"), (Row{"0", "1"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DLNAAlbumContainerTable"), "0");
}

TEST_F(Albums, DeletePushedMediaByApplicationId) {
    PushPhoto(1, "one");
    PushPhoto(2, "two");
    PushPhoto(3, "three");
    // The unknown id sits between two known ones, so the checks below prove that a miss does not
    // end the loop: 3 is still deleted although the call returns 1.
    int32_t ids[] = {1, 99, 3};
    EXPECT_EQ(DlnaApiDmsDelMediaFiles(3, ids), 1) << "id 99 has no object";
    EXPECT_TRUE(ItemsTitled("one").empty());
    EXPECT_EQ(ItemsTitled("two").size(), 1u);
    EXPECT_TRUE(ItemsTitled("three").empty());
    EXPECT_EQ(pgstDlnaDmsHdl->ulLastDelCount, 2u);
    // Three photos pushed and two deleted leave one child and a deleted count of 2; id 99 adds
    // nothing to either.
    EXPECT_EQ(Counters("10"), (Row{"1", "2"}));
    EXPECT_EQ(One("SELECT Id FROM DLNASingleBoxIDRelationTable"), "2");
    EXPECT_EQ(DlnaApiDmsDelMediaFiles(0, ids), DLNA_RET_INVALID_PARAM);
}

}  // namespace
}  // namespace intake_test
