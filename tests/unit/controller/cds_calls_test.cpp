// The controller's ContentDirectory calls without a network: the checks
// each makes before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lifecycle.h"
#include "dlna_api.h"

namespace {

TEST(CdsCalls, ArgumentAndRoleChecks) {
    // The controller role must not be running, or the calls below that expect 1004 would get past
    // the role check.
    ASSERT_EQ(g_ulCurrentRunningModules.load() & DLNA_INIT_MODE_DMC, 0u);
    // DlnaString holds a writable unsigned char pointer, hence the casts. The buffer is a string
    // literal, so nothing may write through it.
    DlnaString text{reinterpret_cast<unsigned char *>(const_cast<char *>("0")), 1}, out{};
    uint32_t n = 0, id = 0;
    int32_t code = 0;
    DlnaTVMediaInfo media{1, 0, 0, 0};
    const uint32_t ids[] = {7, 8, 9};
    struct Row {
        const char *call;
        int32_t result, expected;
    };
    // The calls run while this table is built. The role is missing in every row, so 1000 for a bad
    // argument means that arguments are checked before the role. Rows marked "role first" show the
    // reverse: GetTransferProgress gets null pointers and still answers 1004.
    const Row rows[] = {
        {"Browse device 0", DlnaApiDmcBrowse(0, &text, 0, 0, &text, &text, &text, &out, &n, &n, &n), 1000},
        {"Browse without UpdateID", DlnaApiDmcBrowse(1, &text, 0, 0, &text, &text, &text, &out, &n, &n, nullptr), 1000},
        {"Browse", DlnaApiDmcBrowse(1, &text, 0, 0, &text, &text, &text, &out, &n, &n, &n), 1004},
        {"Search without criteria", DlnaApiDmcSearch(1, &text, 0, 0, &text, nullptr, &text, &out, &n, &n, &n), 1000},
        {"GetSearchCapabilities without out", DlnaApiDmcGetSearchCapabilities(1, nullptr), 1000},
        {"CreateObject without Result", DlnaApiDmcCreateObject(1, &text, &text, &out, nullptr), 1000},
        {"CreateObject", DlnaApiDmcCreateObject(1, &text, &text, &out, &out), 1004},
        {"DestroyObject without id", DlnaApiDmcDestroyObject(1, nullptr), 1000},
        {"MoveObject without out", DlnaApiDmcMoveObject(1, &text, &text, nullptr), 1000},
        {"MoveObject", DlnaApiDmcMoveObject(1, &text, &text, &out), 1004},
        {"GetTransferProgress: role first", DlnaApiDmcGetTransferProgress(1, 1, nullptr, nullptr, nullptr), 1004},
        {"ExportResource: role first", DlnaApiDmcExportResource(1, nullptr, &text, &id), 1004},
        {"ImportResource", DlnaApiDmcImportResource(1, &text, &text, &id), 1004},
        {"StopTransferResource", DlnaApiDmcStopTransferResource(1, 1), 1004},
        {"AddContainer: role first", DlnaApiDmcAddContainer(1, nullptr), 1004},
        {"UpdateItem: role first", DlnaApiDmcUpdateItem(1, "a", ids, 3, 1), 1004},
        {"QueryTunerUsability without status", DlnaApiDmcQueryTunerUsability(1, 0, &media, nullptr, &code), 1000},
        {"QueryTunerUsability", DlnaApiDmcQueryTunerUsability(1, 0, &media, &n, &code), 1004},
    };
    for (const Row &r : rows) EXPECT_EQ(r.result, r.expected) << r.call;
    // A null response is accepted and gives a null value.
    EXPECT_EQ(DlnaGetValFromResponse(nullptr, "x"), nullptr);
}

}  // namespace
