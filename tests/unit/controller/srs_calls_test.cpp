// The controller's ScheduledRecording calls without a network: the delete
// record's check, the request documents, and the checks made before
// anything is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controller/dmc_srs.h"
#include "core/lifecycle.h"
#include "dlna_api.h"

namespace {

// The record borrows the characters instead of copying them, and its length leaves out the
// terminator, so Text("7") has length 1. The const is cast away just to fit the field type: a
// literal passed here must not be written through.
DlnaString Text(const char *s) {
    return DlnaString{reinterpret_cast<unsigned char *>(const_cast<char *>(s)), static_cast<uint32_t>(std::strlen(s))};
}

TEST(SrsCalls, DeleteRecordCheck) {
    int32_t fine[] = {0, 9}, ten[] = {10}, negative[] = {-1};
    DlnaString types[] = {Text("a")}, emptyType[] = {DlnaString{nullptr, 0}};
    struct Row {
        const char *what;
        DlnaScheduleDelInfo info;
        int32_t expected;
    };
    // In info the state array comes first with its count, then the type array with its count. The
    // row of 11 states passes an array that holds two, so the count has to be refused before an
    // element is read.
    const Row rows[] = {
        {"nothing", {nullptr, 0, nullptr, 0}, 0},
        {"states 0 and 9, one type", {fine, 2, types, 1}, 0},
        {"a state of 10", {ten, 1, nullptr, 0}, 1},
        {"a negative state", {negative, 1, nullptr, 0}, 1},
        {"11 states", {fine, 11, nullptr, 0}, 1},
        {"states without array", {nullptr, 1, nullptr, 0}, 1},
        {"types without array", {nullptr, 0, nullptr, 1}, 1},
        {"a type without text", {nullptr, 0, emptyType, 1}, 1},
    };
    for (const Row &r : rows) EXPECT_EQ(DlnaValidateDelInfo(&r.info), r.expected) << r.what;
    EXPECT_EQ(DlnaValidateDelInfo(nullptr), 1);
}

TEST(SrsCalls, RequestDocumentsEscapeAndRefuseMissingTexts) {
    DlnaStrBuffPtr buf(DlnaAllocStrBuff());
    DlnaChannelScheduleRecordInfo channel{Text("A & <B>"), 0, 12, Text("2026-12-29T20:00:00"), Text("P00:30:00")};
    ASSERT_EQ(DlnaTransformChannelScheduleRecordInfoToXML(&channel, buf.get()), 0);
    // The text is copied out here because the same buffer is handed to the later calls.
    std::string doc = DlnaStrBuffGetBuff(buf.get());
    EXPECT_NE(doc.find("<title>A &amp; &lt;B&gt;</title>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<scheduledChannelID type=\"DIGITAL\">12</scheduledChannelID>"), std::string::npos) << doc;
    channel.ulSignalType = 2;
    EXPECT_EQ(DlnaTransformChannelScheduleRecordInfoToXML(&channel, buf.get()), 1);
    // The signal type leaves the refused 2 before the duration is emptied, so the next 1 is not
    // owed to that value.
    channel.ulSignalType = 1;
    channel.stDuration = DlnaString{nullptr, 0};
    EXPECT_EQ(DlnaTransformChannelScheduleRecordInfoToXML(&channel, buf.get()), 1);
    DlnaEPGScheduleRecordInfo epg{DlnaString{nullptr, 0}, 4};
    EXPECT_EQ(DlnaTransformEPGScheduleRecordInfoToXML(&epg, buf.get()), 1);
    DlnaPVRScheduleRecordInfo pvr{DlnaString{nullptr, 0}};
    EXPECT_EQ(DlnaTransformPVRScheduleRecordInfoToXML(&pvr, buf.get()), 1);
    EXPECT_EQ(DlnaTransformPVRScheduleRecordInfoToXML(nullptr, buf.get()), 1);
}

TEST(SrsCalls, ChecksBeforeTheNetwork) {
    // The 1004 rows hold only while the controller role is not running, so the test stops here if
    // its bit is set.
    ASSERT_EQ(g_ulCurrentRunningModules.load() & DLNA_INIT_MODE_DMC, 0u);
    DlnaString id = Text("7"), empty{nullptr, 0}, out{};
    DlnaEPGScheduleRecordInfo epg{Text("t"), 1};
    uint32_t n = 0;
    DlnaScheduleCapabilitiesInfo caps{};
    DlnaDiskSpaceInfo space{};
    struct Row {
        const char *call;
        int32_t result, expected;
    };
    // The calls run while this table is being built, and the loop below merely compares. Two rows
    // show the order of the checks: a missing out gives 1 and an empty id gives 1000, although the
    // role is not running in either case.
    const Row rows[] = {
        {"Create without out: before the role", DlnaApiDmcCreateRecordSchedule(1, 1, &epg, nullptr), 1},
        {"Create", DlnaApiDmcCreateRecordSchedule(1, 1, &epg, &out), 1004},
        {"Delete", DlnaApiDmcDeleteRecordSchedule(1, 0, &id), 1004},
        {"Browse", DlnaApiDmcBrowseRecordSchedules(1, &id, 0, 0, &id, &out, &n, &n), 1004},
        {"Capabilities", DlnaApiDmcGetRecordScheduleCapabilities(1, &n, &caps), 1004},
        {"DiskSpace", DlnaApiDmcGetDiskSpace(1, &space), 1004},
        {"Enable without id: before the role", DlnaApiDmcEnableRecordSchedule(1, &empty), 1000},
        {"Disable", DlnaApiDmcDisableRecordSchedule(1, &id), 1004},
    };
    for (const Row &r : rows) EXPECT_EQ(r.result, r.expected) << r.call;
}

}  // namespace
