// What an application sees of the shared library itself (not the internal
// archive the other tests link): the data objects it is meant to use.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "dlna_api.h"

namespace {

TEST(SharedLibrary, TheBuiltInMimeTableIsExportedWithItsEndRow) {
    void *library = dlopen(DLNA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto *table = static_cast<const DlnaDmsMimeType *>(dlsym(library, "gstDlnaDmsMimeTypeListDefault"));
    ASSERT_NE(table, nullptr) << "an application cannot install the whole built-in table";
    uint32_t rows = 0;
    while (table[rows].pcExtension) ++rows;
    EXPECT_EQ(rows, DLNA_DMS_MIME_DEFAULT_ROWS);
    EXPECT_EQ(table[rows].pcProtocolInfo, nullptr);
    using Setter = int32_t (*)(const DlnaDmsMimeType *, uint32_t);
    auto set = reinterpret_cast<Setter>(dlsym(library, "DlnaApiSetDmsMimeTypeList"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set(table, rows), 0);
    if (auto free = reinterpret_cast<void (*)()>(dlsym(library, "DlnaDmsFreeMimeTypeList"))) free();
    dlclose(library);
}

}  // namespace
