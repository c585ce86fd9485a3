// How long sharing, sharing again and unsharing a large directory take:
//
//   dlna_bench_intake [FILES] [DIRS]     (defaults 3000 files in 30 dirs)
//   dlna_bench_intake --dir PATH         (an existing tree, e.g. one of
//                                         bench/sidebyside/mktree.py)
//
// The database goes to /dev/shm, or below $DLNA_BENCH_DIR when set.
//
// Builds a tree of small photos (copies of one JPEG made with ffmpeg; plain
// bytes without ffmpeg, which the probe then rejects quickly) outside any
// path the scanner filters, shares it into a fresh content database with
// the scanner's pacing switched off, and prints one line per phase.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "contentdb/db.h"
#include "core/log.h"
#include "core/config.h"
#include "core/lifecycle.h"
#include "server/dms_handle.h"
#include "server/mime_defaults.h"
#include "server/share_api.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string MakeTree(const std::string &root, int files, int dirs) {
    std::string sample = root + "/sample.jpg";
    std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 '" +
                      sample + "' </dev/null >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        std::ofstream(sample, std::ios::binary) << std::string(2048, 'x');
    std::string share = root + "/share";
    for (int i = 0; i < files; ++i) {
        std::string dir = share + "/d" + std::to_string(i % dirs);
        fs::create_directories(dir);
        fs::copy_file(sample, dir + "/photo" + std::to_string(i) + ".jpg");
    }
    return share;
}

}  // namespace

int main(int argc, char **argv) {
    const bool given = argc > 2 && std::strcmp(argv[1], "--dir") == 0;
    int files = !given && argc > 1 ? std::atoi(argv[1]) : 3000;
    int dirs = !given && argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    gulLogLevel = 0;
    sdk::gulUpnpLogLevel = 0;
    av_log_set_level(AV_LOG_QUIET);
    // The database (and a generated tree) in memory unless told where.
    const char *base = getenv("DLNA_BENCH_DIR");
    std::string where = std::string(base && *base ? base : "/dev/shm") + "/intake-bench-XXXXXX";
    std::vector<char> pattern(where.begin(), where.end());
    pattern.push_back('\0');
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 1;
    }
    std::string root = pattern.data();
    std::string share = given ? argv[2] : MakeTree(root, files, dirs);
    if (given)
        files = static_cast<int>(std::distance(fs::recursive_directory_iterator(share), {}));

    g_stDlnaStackConfig.pcAppPath = strdup(root.c_str());
    g_stDlnaStackConfig.DBMode = 1;
    pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
    DlnaDmsAllocChangeLists(pgstDlnaDmsHdl);
    pgstDlnaDmsHdl->bIsRunning = 1;
    pgstDlnaDmsHdl->ulLastObjectId = 100;
    if (DlnaCreateDB((root + "/" + DLNA_DB_FILE_NAME).c_str(), DLNA_DB_BACKEND_SQLITE) != 0) {
        fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    g_ulCurrentRunningModules = DLNA_INIT_MODE_DMS;
    gbToStopDms = 0;
    DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled);
    DlnaApiSetAddShareDirParams(1000000, 0);

    const uint8_t *path = reinterpret_cast<const uint8_t *>(share.c_str());
    auto start = std::chrono::steady_clock::now();
    int ret = DlnaApiDmsAddSharedDir(path, static_cast<uint32_t>(share.size()));
    printf("share     %6d files: %7.2f s (%d)\n", files, Seconds(start), ret);
    if (given) {  // the tree is the caller's: index it once
        DlnaDestroyDB();
        fs::remove_all(root);
        return ret == 0 ? 0 : 1;
    }
    DlnaDmsDelShareDir(share.c_str());
    start = std::chrono::steady_clock::now();
    ret = DlnaApiDmsAddSharedDir(path, static_cast<uint32_t>(share.size()));
    printf("re-share  %6d files: %7.2f s (%d)\n", files, Seconds(start), ret);
    start = std::chrono::steady_clock::now();
    ret = DlnaApiDmsDelSharedDir(share.c_str(), static_cast<uint32_t>(share.size()));
    printf("unshare   %6d files: %7.2f s (%d), %u LastDel pairs\n", files, Seconds(start), ret,
           pgstDlnaDmsHdl->ulLastDelCount);

    DlnaDestroyDB();
    DlnaDmsFreeAllShareDir();
    DlnaDmsFreeChangeLists(pgstDlnaDmsHdl);
    free(pgstDlnaDmsHdl);
    pgstDlnaDmsHdl = nullptr;
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
