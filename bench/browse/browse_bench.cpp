// Browse as the server answers it: requests through the server's action
// dispatch (argument parsing, database reads, DIDL-Lite, the SOAP answer
// printed as the SDK sends it) over a database filled through the writers.
// For each size N the database holds a folder of N photos (each also
// filed in Photo_All) and a folder of 100; timed are pages of 100 of the
// large folder (first, middle, last), BrowseMetadata of it, and a page of
// the 100-item folder, whose cost must not grow with the database.
//
//   dlna_bench_browse [--search] [N ...]     (default: 400 2000 20000 100000)
//       --search: Search pages of the same databases beside the Browse ones
//   dlna_bench_browse --db FILE CONTAINER
//       the same requests on a copy of a server's database file (e.g. of
//       bench/sidebyside's library), pages of the container given
#include <ixml.h>
#include <upnp.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_db.h"
#include "contentdb/db.h"
#include "contentdb/readers.h"
#include "contentdb/search_lists.h"
#include "contentdb/writers.h"
#include "core/config.h"
#include "core/log.h"
#include "server/dms_device.h"
#include "server/dms_handle.h"

namespace {

bool g_search = false;       // --search: Search pages of the same databases too
// Run adds a row here for each size while its Browse row goes straight to stdout; main prints
// these after the last size, so the two tables do not mix.
std::string g_searchRows;

// The attribute counts arguments from 1: the format is the first, the values start at the second,
// and the compiler checks one against the other. It needs this separate declaration because GCC
// does not accept it after the parameter list of a definition.
std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off, since vsnprintf stops at the buffer's end and still
// writes the terminator. A search row stays far below that.
std::string Format(const char *fmt, ...) {
    char line[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

// Nothing is copied: the result points into text, so the string has to outlive every use of the
// record that holds it. A temporary passed here would leave a dangling pointer. The length leaves
// out the terminating zero.
DlnaString Str(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.data())),
                      static_cast<uint32_t>(text.size())};
}

// Hands one record to the writers as a batch of one. The name goes in through word 0 and the media
// record through word 5, and the new object's id is read back from word 1. The item starts zeroed,
// and id is filled in even when the add fails, so callers look at the return value first.
uint32_t Add(uint32_t rule, uint32_t parent, const char *name, const void *record, uint32_t *id) {
    DlnaDBRecordItem item{};
    item.astWord[0].pcText = name;
    item.astWord[5].pvRecord = record;
    DlnaDBRecordItem *items[] = {&item};
    DlnaDBAddRecordsParam request{1, items};
    uint32_t ret = DlnaDBAddRecords(rule, parent, &request);
    if (id) *id = item.astWord[1].ulValue;
    return ret;
}

// Counts every row of the object table, containers and references as well as photos, so the figure
// is larger than the number of photos added. A failed prepare or step gives 0, and finalizing a
// null statement does nothing.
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

// A folder below File_System with count photos; returns its id.
uint32_t PhotoFolder(const std::string &name, int count, uint32_t *appId) {
    uint32_t folder = 0;
    // Opened before the folder is added, so the folder and the first photos share one transaction.
    DlnaDBCreateTransactionwithSavePoint();
    if (Add(DLNA_DB_RULE_PHOTO_FOLDER, DLNA_DB_FILE_SYSTEM_ID, name.c_str(), nullptr, &folder) != 0) {
        fprintf(stderr, "folder add failed\n");
        exit(1);
    }
    // Declared outside the loop because each record only points at these bytes, and they are the
    // same for all photos.
    const std::string mime = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG", date = "2014-05-03";
    // The title number is i * 7919 modulo count. As 7919 is prime, each number below count turns
    // up once unless count is a multiple of it; for 400 the titles run 0, 319, 238 and so on. The
    // product is taken in 64 bits because it would pass the range of a 32-bit int at about 271,000
    // photos.
    for (int i = 0; i < count; ++i, ++*appId) {
        // Commits after every 1000 photos to keep a transaction from growing with count. With 2000
        // photos there is one commit here, at i = 1000, and one after the loop; with 400 there is
        // only the last. The test for i > 0 avoids a commit before the first photo.
        if (i > 0 && i % 1000 == 0) {
            DlnaDBCommitTransaction();
            DlnaDBCreateTransactionwithSavePoint();
        }
        // Titles in an order unlike that of adding, so the page sorts.
        std::string title = "Photo " + std::to_string((static_cast<int64_t>(i) * 7919) % count) + " & friends";
        std::string uri = "/media/" + name + "/" + std::to_string(i) + ".jpg";
        std::string thumb = "/media/" + name + "/.thumbs/" + std::to_string(i) + ".jpg";
        DlnaDmsPhotoMediaInfo rec{};
        // The caller's counter goes on from one folder to the next, so no two photos of a database
        // share this number.
        rec.ulId = *appId;
        rec.stTitle = Str(title);
        rec.stMimeType = Str(mime);
        rec.stPhotoURI = Str(uri);
        rec.stDateTaken = Str(date);
        rec.stDate = Str(date);
        rec.stThumbnailsURI = Str(thumb);
        rec.ulWidth = 640;
        rec.ulHeight = 480;
        rec.ullSize = 123456;
        // The strings the record points at live until the end of this pass of the loop, which
        // covers the call. The photo's own object id is not needed, hence the null.
        if (Add(DLNA_DB_RULE_PHOTO_ITEM, folder, "x.jpg", &rec, nullptr) != 0) {
            fprintf(stderr, "photo add failed\n");
            exit(1);
        }
    }
    // Closes whichever transaction is still open, with the photos added since the last full
    // thousand.
    DlnaDBCommitTransaction();
    return folder;
}

// Builds the action element a control point would send and parses it into the document the
// dispatch expects. The page size is fixed at 100; only the start varies. The caller owns the
// document and frees it.
IXML_Document *BrowseArgs(uint32_t objectId, const char *flag, uint32_t start) {
    std::string xml = std::string("<u:Browse xmlns:u=\"") + kDlnaDmsCdsServiceType + "\"><ObjectID>" +
                      std::to_string(objectId) + "</ObjectID><BrowseFlag>" + flag +
                      "</BrowseFlag><Filter>*</Filter><StartingIndex>" + std::to_string(start) +
                      "</StartingIndex><RequestedCount>100</RequestedCount><SortCriteria></SortCriteria></u:Browse>";
    IXML_Document *doc = nullptr;
    if (ixmlParseBufferEx(xml.c_str(), &doc) != IXML_SUCCESS) exit(1);
    return doc;
}

// The median is used so that a few slow runs, such as the first on a cold cache, do not shift the
// figure. The size is that of the last answer printed.
struct Timing {
    double medianUs = 0;
    size_t resultBytes = 0;
};

// A Search of the photos that are no references, pages of 100 by title.
IXML_Document *SearchArgs(uint32_t start) {
    // The double quotes round the class name may stand unescaped, because XML allows them in
    // element text.
    std::string xml = std::string("<u:Search xmlns:u=\"") + kDlnaDmsCdsServiceType +
                      "\"><ContainerID>0</ContainerID><SearchCriteria>upnp:class derivedfrom "
                      "\"object.item.imageItem\" and @refID exists false</SearchCriteria><Filter>*</Filter>"
                      "<StartingIndex>" +
                      std::to_string(start) +
                      "</StartingIndex><RequestedCount>100</RequestedCount><SortCriteria>+dc:title</SortCriteria>"
                      "</u:Search>";
    IXML_Document *doc = nullptr;
    if (ixmlParseBufferEx(xml.c_str(), &doc) != IXML_SUCCESS) exit(1);
    return doc;
}

// One request as the SDK makes it: dispatch, then the answer printed.
size_t Request(IXML_Document *args, const char *action = "Browse") {
    UpnpActionRequest *request = UpnpActionRequest_new();
    UpnpActionRequest_strcpy_ServiceID(request, kDlnaDmsCdsServiceId);
    UpnpActionRequest_strcpy_ActionName(request, action);
    // The request only borrows args: the timing loops send the same document again on each
    // repetition.
    UpnpActionRequest_set_ActionRequest(request, args);
    DlnaDmsHandleActionRequest(request);
    // Ends the whole run, so the time of an error answer never enters a median.
    if (UpnpActionRequest_get_ErrCode(request) != 0) {
        fprintf(stderr, "%s failed: %d\n", action, UpnpActionRequest_get_ErrCode(request));
        exit(1);
    }
    IXML_Document *result = UpnpActionRequest_get_ActionResult(request);
    // Printing falls inside the callers' timing, as turning the answer into text is part of what a
    // request costs.
    DOMString text = ixmlPrintDocument(result);
    size_t bytes = text ? strlen(text) : 0;
    ixmlFreeDOMString(text);
    ixmlDocument_free(result);
    // Both documents are detached before the request is deleted: the answer has just been freed,
    // and args still belongs to the caller.
    UpnpActionRequest_set_ActionResult(request, nullptr);
    UpnpActionRequest_set_ActionRequest(request, nullptr);
    UpnpActionRequest_delete(request);
    return bytes;
}

Timing Time(uint32_t objectId, const char *flag, uint32_t start, int repeats) {
    // The arguments are parsed once, before the clock starts, so the times hold the server's work
    // and the printing, not the building of the request.
    IXML_Document *args = BrowseArgs(objectId, flag, start);
    std::vector<double> times;
    Timing t;
    for (int i = 0; i < repeats; ++i) {
        auto begin = std::chrono::steady_clock::now();
        t.resultBytes = Request(args);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    ixmlDocument_free(args);
    std::sort(times.begin(), times.end());
    // With an even number of runs this is the upper of the two middle values: for 200 runs, index
    // 100, the 101st smallest. There must be at least one run.
    t.medianUs = times[times.size() / 2];
    return t;
}

// Search pages; anew: the kept lists dropped before each, as after a write.
Timing TimeSearch(uint32_t start, int repeats, bool anew) {
    IXML_Document *args = SearchArgs(start);
    std::vector<double> times;
    Timing t;
    for (int i = 0; i < repeats; ++i) {
        // Dropped before the clock starts, so the time is that of a request which has to make the
        // list again. Without anew, at most the first few runs pay for that, and the median passes
        // over them.
        if (anew) DlnaDBForgetSearchLists();
        auto begin = std::chrono::steady_clock::now();
        t.resultBytes = Request(args, "Search");
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    ixmlDocument_free(args);
    std::sort(times.begin(), times.end());
    t.medianUs = times[times.size() / 2];
    return t;
}

// A server handle and a database in a new temporary directory: a copy of
// source, or a new file.
std::string Open(const char *source) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/dlna-bench-browse-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        exit(1);
    }
    std::string dir = pattern;
    // Run comes here once for each size, so the path of the previous database is released first.
    // The new one is made with strdup to match this free.
    free(g_stDlnaStackConfig.pcAppPath);
    g_stDlnaStackConfig.pcAppPath = strdup(dir.c_str());
    g_stDlnaStackConfig.DBMode = source ? 0 : 1;
    // Allocated with calloc because CloseBenchDatabase releases it with free. The handle has to
    // exist before its change lists can be set up.
    pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
    DlnaDmsAllocChangeLists(pgstDlnaDmsHdl);
    pgstDlnaDmsHdl->bIsRunning = 1;
    pgstDlnaDmsHdl->bSharingEnabled = 1;
    pgstDlnaDmsHdl->ulLastObjectId = 100;
    // A source file is copied to this path before the database is opened, so the requests work on
    // the copy and leave the source as it was.
    std::string path = dir + "/" + DLNA_DB_FILE_NAME;
    if (source)
        std::filesystem::copy_file(source, path);
    if (DlnaCreateDB(path.c_str(), DLNA_DB_BACKEND_SQLITE) != 0) {
        fprintf(stderr, "cannot open %s\n", path.c_str());
        exit(1);
    }
    return dir;
}

// Pages of 100 of one container of a copied database, and its metadata.
void RunOnCopy(const char *file, uint32_t container) {
    std::string dir = Open(file);
    uint32_t total = 0;
    // An empty container has to stop here: total is unsigned, and total - 1 below would wrap round
    // to a huge start index.
    if (DlnaDBGetDirectChildCount(static_cast<int32_t>(container), &total) != 0 || total == 0) {
        fprintf(stderr, "no children in %u\n", container);
        exit(1);
    }
    // Both starts are multiples of 100. With 1234 children the middle page starts at 600 and the
    // last at 1200, holding 34 entries; with exactly 1200 the last starts at 1100 and is full.
    // Below 200 children the middle page is the first one.
    uint32_t middle = total / 200 * 100, last = (total - 1) / 100 * 100;
    Timing first = Time(container, "BrowseDirectChildren", 0, 200);
    Timing mid = Time(container, "BrowseDirectChildren", middle, 200);
    Timing end = Time(container, "BrowseDirectChildren", last, 200);
    Timing meta = Time(container, "BrowseMetadata", 0, 2000);
    // A million microseconds divided by the median: 250 microseconds give 4000 requests per
    // second.
    auto rps = [](const Timing &t) { return 1e6 / t.medianUs; };
    printf("| %7lld | %7u | %6.0f (%4.0f/s) | %6.0f (%4.0f/s) | %6.0f (%4.0f/s) | %5.0f (%5.0f/s) | %3zu KB |\n",
           static_cast<long long>(ObjectCount()), total, first.medianUs, rps(first), mid.medianUs, rps(mid),
           end.medianUs, rps(end), meta.medianUs, rps(meta), first.resultBytes / 1024);
    CloseBenchDatabase(dir);
}

void Run(int count) {
    std::string dir = Open(nullptr);
    auto fillStart = std::chrono::steady_clock::now();
    // One counter for both folders, so the large folder's photos are numbered on from the small
    // one's.
    uint32_t appId = 1;
    uint32_t small = PhotoFolder("small", 100, &appId);
    uint32_t large = PhotoFolder("large", count, &appId);
    double fill = std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count();

    // Fewer runs on the largest databases keep the whole benchmark short.
    const int repeats = count >= 100000 ? 40 : 100;
    // For 2000 photos the pages start at 1000 and 1900. The max keeps the last start at 0 for a
    // folder of fewer than 100.
    uint32_t middle = static_cast<uint32_t>(count / 2), last = static_cast<uint32_t>(std::max(0, count - 100));
    Timing folder = Time(small, "BrowseDirectChildren", 0, repeats);
    Timing first = Time(large, "BrowseDirectChildren", 0, repeats);
    Timing mid = Time(large, "BrowseDirectChildren", middle, repeats);
    Timing end = Time(large, "BrowseDirectChildren", last, repeats);
    Timing meta = Time(large, "BrowseMetadata", 0, repeats * 10);
    auto rps = [](const Timing &t) { return 1e6 / t.medianUs; };
    printf("| %7lld | %7d | %5.1f s | %6.0f (%4.0f/s) | %6.0f (%4.0f/s) | %6.0f (%4.0f/s) | %6.0f (%4.0f/s) | "
           "%5.0f (%5.0f/s) | %3zu KB |\n",
           static_cast<long long>(ObjectCount()), count, fill, folder.medianUs, rps(folder), first.medianUs,
           rps(first), mid.medianUs, rps(mid), end.medianUs, rps(end), meta.medianUs, rps(meta),
           first.resultBytes / 1024);
    if (g_search) {
        // Each of these runs has to make the list of matches again, so fewer are made than with
        // the kept list.
        const int anewRepeats = count >= 100000 ? 10 : 20;
        Timing sFirst = TimeSearch(0, repeats, false), sMid = TimeSearch(middle, repeats, false),
               sEnd = TimeSearch(last + 4, repeats, false);
        Timing aFirst = TimeSearch(0, anewRepeats, true), aEnd = TimeSearch(last + 4, anewRepeats, true);
        // The matches are the photos of both folders, count and the 100 of the small one, as the
        // criteria leave out references. The last column repeats the Browse middle page for
        // comparison.
        g_searchRows += Format("| %7lld | %7d | %6.0f | %6.0f | %6.0f | %7.0f | %7.0f | %6.0f |\n",
                               static_cast<long long>(ObjectCount()), count + 100, sFirst.medianUs, sMid.medianUs,
                               sEnd.medianUs, aFirst.medianUs, aEnd.medianUs, mid.medianUs);
    }
    CloseBenchDatabase(dir);
}

}  // namespace

int main(int argc, char **argv) {
    // The final 0 means do not overwrite: a value the caller has already set stays in force.
    setenv("DLNA_LOG_STDERR", "0", 0);
    gulLogLevel = 0;
    // This form takes exactly a file and a container, and returns before any sizes are read.
    if (argc == 4 && strcmp(argv[1], "--db") == 0) {
        printf("Median microseconds per Browse (requests per second on one thread), Filter \"*\", pages of 100.\n\n");
        printf("| objects | children | first page | middle page | last page | BrowseMetadata | answer |\n");
        printf("|---:|---:|---:|---:|---:|---:|---:|\n");
        RunOnCopy(argv[2], static_cast<uint32_t>(strtoul(argv[3], nullptr, 10)));
        return 0;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--search") == 0)
            g_search = true;
        else
            sizes.push_back(atoi(argv[i]));
    }
    // Also applies when --search is the only argument, since it adds no size.
    if (sizes.empty()) sizes = {400, 2000, 20000, 100000};
    printf("Median microseconds per Browse (requests per second on one thread), Filter \"*\", pages of 100.\n\n");
    printf("| objects | large folder | fill | 100-item folder | first page | middle page | last page | "
           "BrowseMetadata | answer |\n");
    printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    // Each database is closed and removed before the next is made, because the handle and the
    // configuration are globals.
    for (int n : sizes) Run(n);
    if (g_search) {
        printf("\nMedian microseconds per Search of the photos (no references) by title, pages of 100 of all\n"
               "matches; kept: the matches' list kept from an earlier request; anew: read again, as after\n"
               "any write. Last column: the Browse middle page of the same database.\n\n");
        printf("| objects | matches | first kept | middle kept | last kept | first anew | last anew | Browse |\n");
        printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n%s", g_searchRows.c_str());
    }
    return 0;
}
