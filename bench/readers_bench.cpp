// How the content database's reads scale with its size: a database is
// filled through the writers (photos in folders of 100, music tracks in
// folders of 100 filed under their albums, genres and artists) to a number
// of objects, and the reads that Browse makes are timed on it: a page of
// children (first, middle and last page of 100) of a 100-item folder and
// of the largest container, and the one-object read.
//
//   dlna_bench_readers [objects ...]     (default: 2000 20000 100000)
//
// Prints one table row per database size and the query plan of the page.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_db.h"
#include "contentdb/child_lists.h"
#include "contentdb/db.h"
#include "contentdb/readers.h"
#include "contentdb/writers.h"
#include "contentdb/writers_media.h"
#include "core/config.h"
#include "core/log.h"
#include "server/dms_handle.h"

namespace {

// The result borrows the string's bytes without copying them, so text must stay alive and
// unchanged until the add that uses the record has returned.
DlnaString Str(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.data())),
                      static_cast<uint32_t>(text.size())};
}

// A single-record call to the batch writer: words 0 and 5 carry the name and the media record in,
// and word 1 carries the new id out. Pass null for id when it is not wanted. Check the return
// value before using the id.
uint32_t Add(uint32_t rule, uint32_t parent, const char *name, const void *record, uint32_t *id) {
    DlnaDBRecordItem item{};
    item.astWord[0].pcText = name;
    item.astWord[5].pvRecord = record;
    DlnaDBRecordItem *items[] = {&item};
    DlnaDBAddRecordsParam request{1, items};
    uint32_t ret = DlnaDBAddRecords(rule, parent, &request);
    if (id)
        *id = item.astWord[1].ulValue;
    return ret;
}

// Includes containers and references, which is why a database reaches its target with fewer media
// files than the target names. An error gives 0.
int64_t ObjectCount() {
    sqlite3_stmt *stmt = nullptr;
    int64_t n = 0;
    if (sqlite3_prepare_v2(DlnaDBConnection(), "SELECT COUNT(*) FROM DLNAObjectTable", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

// Folders of 100 photos and of 100 music tracks, alternately, until the
// database holds at least target objects. Returns the first photo folder.
uint32_t Fill(int64_t target) {
    uint32_t appId = 1, firstPhotoFolder = 0;
    // The count is read again before each folder, and a folder is always completed, so the
    // database can end somewhat above target. How much a folder adds varies, as its tracks may
    // also bring new albums, genres and artists.
    for (int folderNo = 0; ObjectCount() < target; ++folderNo) {
        std::string folderName = "folder" + std::to_string(folderNo);
        uint32_t folder = 0;
        DlnaDBCreateTransactionwithSavePoint();
        // The folder and the child count of its parent are changed in the same transaction, and a
        // failure of either ends the run.
        if (Add(DLNA_DB_RULE_PHOTO_FOLDER, DLNA_DB_FILE_SYSTEM_ID, folderName.c_str(), nullptr, &folder) != 0 ||
            DlnaDBUpdateRecords(DLNA_DB_UPDATE_CHILD_COUNT, DLNA_DB_FILE_SYSTEM_ID, 0, 1) != 0) {
            fprintf(stderr, "folder add failed\n");
            exit(1);
        }
        // Even folders hold photos and odd ones music, so folder 0, the first made, is the photo
        // folder whose id is returned.
        const bool music = folderNo % 2 == 1;
        // The titles take (i * 37) % 100, and as 37 and 100 share no factor, each number from 0 to
        // 99 comes once per folder: 0, 37, 74, 11 and so on. appId runs on across folders and is
        // never reused.
        for (int i = 0; i < 100; ++i, ++appId) {
            // Titles in an order unlike that of adding, so the page sorts.
            std::string title = "Title " + std::to_string((i * 37) % 100) + " of " + folderName;
            std::string uri = "/media/" + folderName + "/" + std::to_string(i) + (music ? ".mp3" : ".jpg");
            uint32_t ret;
            if (music) {
                // Albums take up to ten tracks each, so their number grows with the database,
                // while there are never more than 7 genres and 50 artists, whose contents grow
                // instead. Track 109 goes to Album 10, Genre 4 and Artist 9. These strings are
                // named variables because the record only points at them until Add returns.
                std::string mime = "http-get:*:audio/mpeg:DLNA.ORG_PN=MP3",
                            album = "Album " + std::to_string(appId / 10), genre = "Genre " + std::to_string(appId % 7),
                            artist = "Artist " + std::to_string(appId % 50), date = "2015-06-07", duration = "0:03:00";
                DlnaDmsMusicMediaInfo rec{};
                rec.ulId = appId;
                rec.stTitle = Str(title);
                rec.stMimeType = Str(mime);
                rec.stMusicURI = Str(uri);
                rec.stDuration = Str(duration);
                rec.stDateAdded = Str(date);
                rec.stAlbum = Str(album);
                rec.stGenre = Str(genre);
                rec.stArtist = Str(artist);
                ret = Add(DLNA_DB_RULE_MUSIC_ITEM, folder, "x.mp3", &rec, nullptr);
            } else {
                std::string mime = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG", date = "2014-05-03";
                DlnaDmsPhotoMediaInfo rec{};
                rec.ulId = appId;
                rec.stTitle = Str(title);
                rec.stMimeType = Str(mime);
                rec.stPhotoURI = Str(uri);
                rec.stDateTaken = Str(date);
                rec.stDate = Str(date);
                rec.ulWidth = 640;
                rec.ulHeight = 480;
                ret = Add(DLNA_DB_RULE_PHOTO_ITEM, folder, "x.jpg", &rec, nullptr);
            }
            if (ret != 0) {
                fprintf(stderr, "item add failed\n");
                exit(1);
            }
        }
        // One transaction per folder spares a commit for each of its 100 items.
        DlnaDBCommitTransaction();
        // 0 stands for none yet, so only the first folder's id is kept.
        if (!firstPhotoFolder)
            firstPhotoFolder = folder;
    }
    return firstPhotoFolder;
}

// Median time of one call, in microseconds.
double Median(int repeats, const std::function<void()> &call) {
    // The vector is sorted after the last run, outside any timed stretch. At least one run is
    // needed, or there is no middle element to return.
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // The upper middle value when the number of runs is even: index 100 of 200.
    return times[times.size() / 2];
}

// A page as Browse reads it; anew: with the children list read again
// (as after any write), else from the kept list.
double PageTime(int32_t container, uint32_t start, int repeats, bool anew = false) {
    // Capturing by reference is enough, because Median makes all its calls before it returns.
    // Forgetting the lists happens inside the timed call, so its small cost counts towards the
    // anew figures.
    return Median(repeats, [&] {
        if (anew)
            DlnaDBForgetChildLists();
        DlnaDBChildrenPage page;
        // A page without entries is treated as a failure, so a start beyond the end cannot pass
        // for a very fast read.
        if (DlnaDBGetChildrenPage(container, start, 100, &page) != 0 || page.ulReturned == 0) {
            fprintf(stderr, "page read failed\n");
            exit(1);
        }
    });
}

// EXPLAIN QUERY PLAN describes the statement without running it, so parameters in it can stay
// unbound. If it does not prepare, nothing is printed and the benchmark goes on.
void PrintPlan(const std::string &sql) {
    sqlite3_stmt *stmt = nullptr;
    std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(DlnaDBConnection(), explain.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return;
    // Column 3 of each row is the readable description of a step; the columns before it are
    // numbers.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
}

void Run(int64_t target, bool printPlan) {
    char pattern[] = "/tmp/dlna-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        exit(1);
    }
    std::string dir = pattern;
    // The path set for the previous size is released before it is replaced; strdup keeps the new
    // one valid after dir is gone.
    free(g_stDlnaStackConfig.pcAppPath);
    g_stDlnaStackConfig.pcAppPath = strdup(dir.c_str());
    g_stDlnaStackConfig.DBMode = 1;
    // calloc pairs with the free in CloseBenchDatabase, and the zeroed handle must be in place
    // before the lists are allocated in it.
    pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
    DlnaDmsAllocChangeLists(pgstDlnaDmsHdl);
    pgstDlnaDmsHdl->bIsRunning = 1;
    pgstDlnaDmsHdl->ulLastObjectId = 100;
    std::string path = dir + "/" + DLNA_DB_FILE_NAME;
    if (DlnaCreateDB(path.c_str(), DLNA_DB_BACKEND_SQLITE) != 0) {
        fprintf(stderr, "cannot create %s\n", path.c_str());
        exit(1);
    }

    // The fill time also contains the object counts that Fill makes between folders.
    auto fillStart = std::chrono::steady_clock::now();
    uint32_t folder = Fill(target);
    double fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count();
    int64_t objects = ObjectCount();

    uint32_t allCount = 0;
    // The start positions below come from this count: with 1000 photos, 500 for the middle page
    // and 900 for the last. The subtraction is unsigned, so it relies on the 100 photos of the
    // first folder being there.
    DlnaDBGetDirectChildCount(DLNA_DB_PHOTO_ALL_ID, &allCount);
    const int repeats = 200;
    // The same page is timed twice, first from the kept list and then with the list read again, so
    // the difference shows what the list costs.
    double folderPage = PageTime(static_cast<int32_t>(folder), 0, repeats);
    double folderAnew = PageTime(static_cast<int32_t>(folder), 0, repeats, true);
    double allFirst = PageTime(DLNA_DB_PHOTO_ALL_ID, 0, repeats);
    double allMiddle = PageTime(DLNA_DB_PHOTO_ALL_ID, allCount / 2, repeats);
    double allLast = PageTime(DLNA_DB_PHOTO_ALL_ID, allCount - 100, repeats);
    // A quarter of the runs, 50, because each one reads the children of the largest container
    // again.
    double allAnew = PageTime(DLNA_DB_PHOTO_ALL_ID, allCount / 2, repeats / 4, true);
    // The factor 2 assumes that each photo takes two object ids, its own and its entry in
    // Photo_All. A folder with id 200 then gives 300, about the fiftieth photo.
    uint32_t probe = folder + 2 * 50;  // a photo in the middle of the first folder
    double oneObject = Median(repeats * 10, [&] {
        DlnaDBResult *entry = nullptr;
        if (DlnaDBGetMetadata(probe, &entry) != 0) {
            fprintf(stderr, "one-object read failed\n");
            exit(1);
        }
        // This call leaves the entry itself allocated, so the free after it is needed as well.
        // Both are part of the measured time.
        DlnaDBFreeResult(entry);
        free(entry);
    });
    printf("| %7lld | %6.1f s | %6.0f / %6.0f | %6u | %8.0f | %8.0f | %8.0f | %8.0f | %6.1f |\n",
           static_cast<long long>(objects), fillSeconds, folderPage, folderAnew, allCount, allFirst, allMiddle, allLast,
           allAnew, oneObject);
    // The statements come from the same builders the readers' headers offer, so the plans follow
    // any change made there.
    if (printPlan) {
        printf("\n  query plan of a children list:\n");
        PrintPlan(DlnaDBChildIdsSql(static_cast<int32_t>(folder), UINT32_MAX, 0).str());
        printf("\n  query plan of a page's own rows:\n");
        PrintPlan(DlnaDBPageHeadSql());
        printf("\n  query plan of a page's photo rows:\n");
        PrintPlan(DlnaDBPageKindSql(DLNA_DB_OBJ_PHOTO_ITEM));
        printf("\n  query plan of the children count (a count alone):\n");
        PrintPlan(DlnaDBChildrenCountSql(static_cast<int32_t>(folder)).str());
        printf("\n");
    }

    CloseBenchDatabase(dir);
}

}  // namespace

int main(int argc, char **argv) {
    // Keeps a value already in the environment, since the last argument is 0.
    setenv("DLNA_LOG_STDERR", "0", 0);
    gulLogLevel = 0;
    std::vector<int64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(atoll(argv[i]));
    if (sizes.empty())
        sizes = {2000, 20000, 100000};
    printf("Median microseconds per read (page = count and page of 100, as Browse reads them; kept / anew: "
           "from the kept children list / with the list read again, as after a write).\n\n");
    printf(
        "| objects |    fill  | folder page kept / anew | Photo_All children | first page | middle page | "
        "last page | middle page anew | one object |\n");
    printf("|---|---|---|---|---|---|---|---|---|\n");
    // Only the last size given prints the query plans, so they come after the finished table and
    // not between its rows.
    for (size_t i = 0; i < sizes.size(); ++i)
        Run(sizes[i], i + 1 == sizes.size());
    return 0;
}
