// A running server's state without the SDK (handle, content database,
// MIME table, server role bit), and a media tree generated with ffmpeg once
// per test program: tagged music with a lyric file, a film with subtitles,
// a photo, a name with "&" and "'", an empty directory, a tree deeper than
// the scan limit, directories the filters skip and files that are no media.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/lifecycle.h"
#include "server/dms_callbacks.h"
#include "server/mime_defaults.h"
#include "support/process.h"
#include "tests/unit/contentdb/fixture.h"

namespace intake_test {

using contentdb_test::One;
using contentdb_test::Query;
using contentdb_test::Row;
using contentdb_test::Rows;
namespace fs = std::filesystem;

// Deepest "lN" directory of deep/ that the scan reaches: the share is
// level 0, deep/ level 1, deep/l1 level 2, ...
constexpr int kDeepestScanned = 9;
constexpr int kDeepLevels = 11;

// Seconds of a stored "HH:MM:SS.cc" duration, -1 for another text.
inline double Seconds(const std::string &duration) {
    int h = 0, m = 0;
    double s = 0;
    return sscanf(duration.c_str(), "%d:%d:%lf", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

inline bool Ffmpeg(const std::vector<std::string> &args) {
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, 60).exitCode == 0;
}

inline void WriteFile(const fs::path &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The generated tree: root() is what a test shares.
class MediaTree {
public:
    static MediaTree &Get() {
        static MediaTree tree;
        return tree;
    }
    bool Ok() const { return ok_; }
    const std::string &Root() const { return root_; }
    std::string Path(const std::string &relative) const { return root_ + "/" + relative; }
    // A fresh directory next to the tree, holding a copy of the tree's
    // relative directories (each under its own name).
    std::string Scratch(const std::string &name, const std::vector<std::string> &copies = {}) const {
        std::string dir = base_ + "/" + name;
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        fs::create_directories(dir);
        for (const std::string &relative : copies)
            fs::copy(Path(relative), dir + "/" + fs::path(relative).filename().string(), fs::copy_options::recursive);
        return dir;
    }
    ~MediaTree() {
        std::error_code ignored;
        if (!base_.empty())
            fs::remove_all(base_, ignored);
    }

private:
    MediaTree() { ok_ = Make(); }

    // Kept out of paths holding "/tmp" or "/temp": no name the built-in
    // filter skips lies in the fixture's own path.
    static std::string Base() {
        for (std::string dir : {std::string("/dev/shm"), fs::current_path().string()}) {
            if (dir.find("/tmp") != std::string::npos || dir.find("/temp") != std::string::npos)
                continue;
            std::string pattern = dir + "/intake-XXXXXX";
            std::vector<char> buf(pattern.begin(), pattern.end());
            buf.push_back('\0');
            if (mkdtemp(buf.data()))
                return buf.data();
        }
        return std::string();
    }

    bool Make() {
        base_ = Base();
        if (base_.empty())
            return false;
        root_ = base_ + "/share";
        for (const char *dir : {"music", "video", "photos", "empty", "misc", ".hidden", "LOST.DIR", "tmp", "temp"})
            fs::create_directories(Path(dir));
        std::string tags[] = {"-metadata", "artist=Artist & Co", "-metadata", "album=Rock 'n' Roll", "-metadata",
                              "genre=Rock"};
        if (!Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", tags[0], tags[1], tags[2], tags[3],
                     tags[4], tags[5], "-c:a", "libmp3lame", "-b:a", "64k", Path("music/song.mp3")}) ||
            !Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-metadata", "artist=Artist & Co",
                     "-metadata", "album=Cartoons", "-metadata", "genre=Rock", "-c:a", "libmp3lame", "-b:a", "64k",
                     Path("music/Tom & Jerry's.mp3")}) ||
            !Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=3", "-c:v", "mpeg4",
                     Path("video/film.mp4")}) ||
            !Ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", Path("photos/pic.jpg")}))
            return false;
        WriteFile(Path("music/song.lrc"), "[00:00.00]la la\n");
        WriteFile(Path("video/film_en_US.srt"), "1\n00:00:00,000 --> 00:00:01,000\nhello\n");
        WriteFile(Path("video/film_zh_CN.srt"), "1\n00:00:00,000 --> 00:00:01,000\nni hao\n");
        std::string deep = Path("deep");
        for (int level = 1; level <= kDeepLevels; ++level) {
            deep += "/l" + std::to_string(level);
            fs::create_directories(deep);
            fs::copy_file(Path("photos/pic.jpg"), deep + "/level" + std::to_string(level) + ".jpg");
        }
        for (const char *dir : {".hidden", "LOST.DIR", "tmp", "temp"})
            fs::copy_file(Path("photos/pic.jpg"), Path(std::string(dir) + "/skipped.jpg"));
        WriteFile(Path("misc/notes.txt"), "no media here\n");
        WriteFile(Path("misc/empty.jpg"), "");
        WriteFile(Path("misc/fake.mp3"), "this is plain text, not audio\n");
        std::string noise(64 * 1024, '\0');
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 2654435761u) >> 13);
        WriteFile(Path("misc/broken.mp4"), noise);
        return mkfifo(Path("misc/pipe.mp3").c_str(), 0644) == 0;
    }

    bool ok_ = false;
    std::string base_, root_;
};

// Items the scan of the whole tree adds: title -> directory (relative).
inline std::map<std::string, std::string> ExpectedItems() {
    std::map<std::string, std::string> items{{"song.mp3", "music"},   {"Tom & Jerry's.mp3", "music"},
                                             {"fake.mp3", "misc"},    {"film.mp4", "video"},
                                             {"broken.mp4", "misc"},  {"pic.jpg", "photos"}};
    std::string deep = "deep";
    for (int level = 1; level <= kDeepestScanned; ++level) {
        deep += "/l" + std::to_string(level);
        items["level" + std::to_string(level) + ".jpg"] = deep;
    }
    return items;
}

// A database, a running server handle with its role bit, and the built-in
// MIME table, as after a server start.
class IntakeTest : public contentdb_test::ContentDbTest {
protected:
    void SetUp() override {
        contentdb_test::ContentDbTest::SetUp();
        OpenNew();
        pgstDlnaDmsHdl->bSharingEnabled = 1;
        savedRoles_ = g_ulCurrentRunningModules.load();
        g_ulCurrentRunningModules = savedRoles_ | DLNA_INIT_MODE_DMS;
        ASSERT_EQ(DlnaApiSetDmsMimeTypeList(gstDlnaDmsMimeTypeListDefault, kDlnaDmsDefaultMimeRowsInstalled), 0);
        gbToStopDms = 0;
        DlnaDmsClearCallbacks();
    }
    void TearDown() override {
        DlnaDmsClearCallbacks();
        DlnaDmsFreeAllShareDir();
        DlnaDmsFreeMimeTypeList();
        g_ulCurrentRunningModules = savedRoles_;
        gbToStopDms = 1;
        contentdb_test::ContentDbTest::TearDown();
    }

    static const MediaTree &Tree() {
        const MediaTree &tree = MediaTree::Get();
        EXPECT_TRUE(tree.Ok()) << "the media fixture could not be generated with ffmpeg";
        return tree;
    }
    static int32_t Share(const std::string &dir) {
        return DlnaApiDmsAddSharedDir(reinterpret_cast<const uint8_t *>(dir.c_str()),
                                      static_cast<uint32_t>(dir.size()));
    }
    static int32_t Unshare(const std::string &dir) {
        return DlnaApiDmsDelSharedDir(dir.c_str(), static_cast<uint32_t>(dir.size()));
    }

    // ObjectIds of the items (no references, no containers) titled title.
    static Rows ItemsTitled(const std::string &title) {
        char *sql = sqlite3_mprintf(
            "SELECT o.ObjectId FROM DLNAObjectTable o JOIN DLNAObjectBasePropertiesTable b ON b.ObjectId = "
            "o.ObjectId WHERE b.Title = %Q AND b.Class NOT LIKE 'object.container%%'",
            title.c_str());
        Rows rows = Query(sql);
        sqlite3_free(sql);
        return rows;
    }
    // The titles from File_System down to an object's parent, joined by "/".
    static std::string FolderPath(const std::string &objectId) {
        std::string path;
        std::string id = One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " + objectId);
        while (id != "7" && id != "<no row>" && id != "-1") {
            path = "/" + One("SELECT Title FROM DLNAObjectBasePropertiesTable WHERE ObjectId = " + id) + path;
            id = One("SELECT ParentId FROM DLNAObjectTable WHERE ObjectId = " + id);
        }
        return id == "7" ? path : "<not below File_System>";
    }
    // The container below category (21, 22, 23) titled title: its ChildCount
    // and the ReferenceIDs of its children.
    static Rows CategoryChildren(int category, const std::string &title) {
        char *sql = sqlite3_mprintf(
            "SELECT k.ReferenceID FROM DLNAObjectTable c JOIN DLNAObjectBasePropertiesTable b ON b.ObjectId = "
            "c.ObjectId JOIN DLNAObjectTable k ON k.ParentId = c.ObjectId WHERE c.ParentId = %d AND b.Title = %Q "
            "ORDER BY k.ReferenceID",
            category, title.c_str());
        Rows rows = Query(sql);
        sqlite3_free(sql);
        return rows;
    }
    static Row Counters(const std::string &container) {
        Rows rows = Query("SELECT ChildCount, TotalDeletedChildCount FROM DLNAContainerALLTable WHERE ObjectId = " +
                          container);
        return rows.empty() ? Row{} : rows[0];
    }

private:
    uint32_t savedRoles_ = 0;
};

}  // namespace intake_test
