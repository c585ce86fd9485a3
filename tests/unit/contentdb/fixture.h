// A content database in a temporary directory of its own, a server handle
// for the writers, and readers of what the file holds.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "contentdb/db.h"
#include "contentdb/statement.h"
#include "contentdb/writers.h"
#include "core/config.h"
#include "server/dms_handle.h"

namespace contentdb_test {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Borrows the bytes of text without copying, so text has to outlive the result and stay unchanged.
// The length is in bytes and counts no terminator.
inline DlnaString Str(const std::string &text) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(text.data())),
                      static_cast<uint32_t>(text.size())};
}

// Rows of a query on the server's connection, columns as text ("NULL").
inline Rows Query(const std::string &sql) {
    Rows rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(DlnaDBConnection(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        // A statement that does not prepare fails the test here, and the caller gets no rows.
        // SQLite leaves stmt null in this case, so there is nothing to finalize.
        ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(DlnaDBConnection());
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // The pointer is null for an SQL NULL and is valid only until the next step, so the
            // text is copied at once.
            const unsigned char *text = sqlite3_column_text(stmt, i);
            row.emplace_back(text ? reinterpret_cast<const char *>(text) : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The first column of the first row. An empty answer gives a marker text, so a comparison with an
// expected value fails instead of reading past the end.
inline std::string One(const std::string &sql) {
    Rows rows = Query(sql);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

// Every table's rows (sorted) and the header's user version: two dumps
// are equal when the file holds the same data.
inline std::string Dump() {
    std::string out = "user_version=" + One("PRAGMA user_version") + "\n";
    for (const Row &table : Query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        Rows rows = Query("SELECT * FROM \"" + table[0] + "\"");
        std::vector<std::string> lines;
        for (const Row &row : rows) {
            std::string line;
            for (const std::string &v : row)
                line += v + "|";
            lines.push_back(line);
        }
        // Sorting makes the dump independent of the order in which SQLite returns the rows.
        std::sort(lines.begin(), lines.end());
        out += "[" + table[0] + "]\n";
        for (const std::string &line : lines)
            out += line + "\n";
    }
    return out;
}

// A photo record whose texts live as long as it does.
struct Photo {
    uint32_t id = 1;
    std::string title = "Beach";
    std::string mime = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG";
    std::string uri = "/media/pics/beach.jpg";
    std::string dateTaken = "2014-05-03";
    std::string thumbnail = "/media/pics/.thumbs/beach.png";
    std::string description = "by the sea";
    std::string date = "2014-05-03";
    std::string album = "Holidays";
    DlnaDmsPhotoMediaInfo info{};

    // Fills the record anew on each call, so texts changed since the last call are picked up. The
    // pointer leads into this object and must not be used after the photo is changed or gone.
    const DlnaDmsPhotoMediaInfo *Info() {
        info = DlnaDmsPhotoMediaInfo{id,          Str(title),     Str(mime),        640, 480, 123456789012LL,
                                     Str(uri),    Str(dateTaken), Str(thumbnail),   Str(description),
                                     Str(date),   Str(album),     24};
        return &info;
    }
};

// One add through the dispatcher with a record item; *out = word 1.
inline uint32_t AddWithItem(uint32_t rule, uint32_t parent, DlnaDBRecordItem *item, uint32_t *out = nullptr) {
    // The dispatcher takes an array of item pointers; here it holds a single one.
    DlnaDBRecordItem *items[] = {item};
    DlnaDBAddRecordsParam request{1, items};
    // The writer reports back through the item itself: the new object's id is read from word 1
    // afterwards, whether or not the add succeeded. The helpers below zero the item first, so an
    // id that was not written reads as 0.
    uint32_t ret = DlnaDBAddRecords(rule, parent, &request);
    if (out)
        *out = item->astWord[1].ulValue;
    return ret;
}

inline uint32_t AddPhoto(uint32_t parent, const char *fileName, Photo *photo, uint32_t *objectId = nullptr) {
    DlnaDBRecordItem item{};
    // For a photo, word 0 holds the file name and word 5 the record, whose texts the caller's
    // photo keeps alive during the call.
    item.astWord[0].pcText = fileName;
    item.astWord[5].pvRecord = photo->Info();
    return AddWithItem(DLNA_DB_RULE_PHOTO_ITEM, parent, &item, objectId);
}

inline uint32_t AddFolder(uint32_t parent, const char *name, uint32_t *objectId = nullptr) {
    DlnaDBRecordItem item{};
    item.astWord[0].pcText = name;
    return AddWithItem(DLNA_DB_RULE_PHOTO_FOLDER, parent, &item, objectId);
}

// A temporary application directory, stack configuration and server handle;
// each test opens the database itself or through OpenNew().
class ContentDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the final name into this buffer, so it has to be a writable array and
        // not a literal.
        char pattern[] = "/tmp/contentdb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/" + DLNA_DB_FILE_NAME;
        // The configuration owns its path as heap memory: the old one is freed and strdup() makes
        // the new one, which TearDown() frees.
        free(g_stDlnaStackConfig.pcAppPath);
        g_stDlnaStackConfig.pcAppPath = strdup(dir_.c_str());
        g_stDlnaStackConfig.DBMode = 1;
        // Zeroed memory starts the counters at 0, among them SystemUpdateID; the fields set below
        // are the ones that need another value.
        pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
        ASSERT_EQ(DlnaDmsAllocChangeLists(pgstDlnaDmsHdl), 0u);
        pgstDlnaDmsHdl->bIsRunning = 1;
        // The default tree uses ids below 100, so a test's first object gets 101. Several tests
        // rely on these numbers.
        pgstDlnaDmsHdl->ulLastObjectId = 100;
        gbSharedDirInvk = 0;
        g_acConnectedPort[0] = '\0';
    }

    void TearDown() override {
        // The hook goes first so that it cannot disturb the closing. The database is closed while
        // the handle still exists, and the change lists are freed before the handle that holds
        // them.
        DlnaDBSetFaultHook(nullptr);
        DlnaDestroyDB();
        DlnaDmsFreeChangeLists(pgstDlnaDmsHdl);
        free(pgstDlnaDmsHdl);
        pgstDlnaDmsHdl = nullptr;
        gbSharedDirInvk = 0;
        free(g_stDlnaStackConfig.pcAppPath);
        g_stDlnaStackConfig.pcAppPath = nullptr;
        g_stDlnaStackConfig.DBMode = 0;
        std::error_code ignored;
        // With an error code given, a directory that cannot be removed neither throws nor fails
        // the test.
        std::filesystem::remove_all(dir_, ignored);
    }

    // Mode 1 creates a new database and mode 0 reuses the file at path_. The result is returned
    // unchecked, so a test can also expect a failure.
    uint32_t Open(uint32_t mode) {
        g_stDlnaStackConfig.DBMode = mode;
        return DlnaCreateDB(path_.c_str(), DLNA_DB_BACKEND_SQLITE);
    }
    // A failure is recorded here, but the assertion leaves only this function, not the test that
    // called it.
    void OpenNew() { ASSERT_EQ(Open(1), 0u); }

    std::string dir_;
    std::string path_;
};

}  // namespace contentdb_test
