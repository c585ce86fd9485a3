// What the benchmarks share: closing the database they filled.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "contentdb/db.h"
#include "server/dms_handle.h"

// Closes the content database with the server handle the benchmark made
// for it, and removes its directory.
inline void CloseBenchDatabase(const std::string &dir) {
    DlnaDestroyDB();
    DlnaDmsFreeChangeLists(pgstDlnaDmsHdl);
    free(pgstDlnaDmsHdl);
    pgstDlnaDmsHdl = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
