/*
 * Calls the stack's configuration functions and then reads the process-wide variables they write.
 * Most tests walk a table of inputs, each with its return value and the value stored afterwards,
 * so it shows whether a refused input left the old setting alone. These variables outlive a test,
 * so a shared fixture restores them after each one, clears the fake system properties and collects
 * the log lines for tests that check messages. The cache configuration is not restored, since it
 * can be set once per process, and its test copes with either state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/lifecycle.h"
#include "core/log.h"
#include "platform/android/properties.h"

namespace {

// Every test starts from the load-time settings and leaves them so.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        android_log::SetSink([this](int, const std::string &, const std::string &line) {
            // The sink and Logged share this lock, so a line logged from another thread cannot
            // change the vector while it is being searched.
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.push_back(line);
        });
        android_props::Clear();
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the object does; a
        // later log line would otherwise write into a destroyed vector.
        android_log::SetSink(nullptr);
        android_props::Clear();
        gulLogLevel = 3;
        sdk::gulUpnpLogLevel = 3;
        DlnaFreeDeviceName();
        std::free(sdk::g_pcUpnpProductType);
        // The text was just freed. Left as it was, the global would point at dead memory in the
        // next test.
        sdk::g_pcUpnpProductType = nullptr;
        DlnaFreeDesPath();
        DlnaClearStackConfig();
        sdk::giWebServiceBufSize = 32768;
        g_iCompressSize = 0;
        gAutoNotifyDuration = 300;
        gbDmcAutoBrowseDisable = 0;
        DlnaSetDmpServerListDump(nullptr);
    }
    // Finds the text anywhere inside a line, among the lines logged since this test's SetUp.
    bool Logged(const std::string &text) {
        std::lock_guard<std::mutex> lock(linesMutex);
        for (const std::string &line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::mutex linesMutex;
    std::vector<std::string> lines;
};

TEST_F(ConfigTest, SetConfigRangesAndTypes) {
    // Type 0 accepts 32768 to 1048576, both ends included, and returns 1000 outside that range.
    // Type 1 refuses nothing: a negative value such as -5 is stored as 0. An unknown type such as
    // 7 returns 0 and changes neither variable.
    struct Row {
        uint32_t type;
        int32_t value;
        int32_t ret;
        int32_t bufSize;   // giWebServiceBufSize afterwards
        int32_t compress;  // g_iCompressSize afterwards
    } rows[] = {
        {0, 32767, 1000, 32768, 0},       {0, 32768, 0, 32768, 0},  {0, 65536, 0, 65536, 0},
        {0, 1048576, 0, 1048576, 0},      {0, 1048577, 1000, 32768, 0}, {0, -32768, 1000, 32768, 0},
        {1, 4096, 0, 32768, 4096},        {1, 0, 0, 32768, 0},      {1, -5, 0, 32768, 0},
        {1, INT32_MAX, 0, 32768, INT32_MAX}, {7, 65536, 0, 32768, 0},
    };
    for (const Row &r : rows) {
        // Both variables go back to their defaults before each row; otherwise the 65536 of one row
        // would still be there in the next.
        sdk::giWebServiceBufSize = 32768;
        g_iCompressSize = 0;
        EXPECT_EQ(DlnaApiSetConfig(r.type, r.value), r.ret) << "type " << r.type << " value " << r.value;
        EXPECT_EQ(sdk::giWebServiceBufSize.load(), r.bufSize) << "type " << r.type << " value " << r.value;
        EXPECT_EQ(g_iCompressSize.load(), r.compress) << "type " << r.type << " value " << r.value;
    }
    EXPECT_EQ(DlnaApiSetConfig(DLNA_CONFIG_DESCRIPTION_PATH, "/data/des"), 0);
    EXPECT_EQ(DlnaGetDesPath(), "/data/des/");
    // The cast selects the text form of the call. The null path is refused with 1 and the
    // directory set before it stays.
    EXPECT_EQ(DlnaApiSetConfig(DLNA_CONFIG_DESCRIPTION_PATH, static_cast<const char *>(nullptr)), 1);
    EXPECT_EQ(DlnaGetDesPath(), "/data/des/");
}

TEST_F(ConfigTest, DescriptionDirectoryGetsOneFinalSlash) {
    // A slash is added only when the last character is not one already. So the empty path becomes
    // "/", and "/a//" keeps both of its slashes.
    struct Row {
        const char *given;
        const char *stored;
    } rows[] = {{"/data/des", "/data/des/"}, {"/data/des/", "/data/des/"}, {"", "/"},
                {"/", "/"},                  {"rel", "rel/"},              {"/a//", "/a//"}};
    for (const Row &r : rows) {
        EXPECT_EQ(DlnaSetGlobalDesPath(r.given), 0) << r.given;
        EXPECT_EQ(DlnaGetDesPath(), r.stored) << "given \"" << r.given << "\"";
    }
    EXPECT_EQ(DlnaSetGlobalDesPath(nullptr), 1);
    EXPECT_EQ(DlnaGetDesPath(), "/a//");
    DlnaFreeDesPath();
    EXPECT_EQ(DlnaGetDesPath(), "");
    // After the release the getter returns an empty string, although the pointer behind it is
    // null.
    EXPECT_EQ(g_psDlnaDesPath, nullptr);
}

TEST_F(ConfigTest, AutoNotifyDurationRange) {
    // The rows build on each other, with no reset between them. 299 is refused and leaves the
    // initial 300, while 1801, 0 and UINT32_MAX leave the 1800 stored by the row before them.
    // Changing the order changes the expected values.
    struct Row {
        uint32_t seconds;
        int32_t ret;
        uint32_t stored;
    } rows[] = {{299, 1, 300}, {300, 0, 300}, {1000, 0, 1000}, {1800, 0, 1800}, {1801, 1, 1800},
                {0, 1, 1800},  {UINT32_MAX, 1, 1800}};
    for (const Row &r : rows) {
        EXPECT_EQ(DlnaApiSetAutoNotifyDuration(r.seconds), r.ret) << r.seconds;
        EXPECT_EQ(gAutoNotifyDuration.load(), r.stored) << r.seconds;
    }
}

TEST_F(ConfigTest, StackConfigurationIsCopiedAndReplaced) {
    EXPECT_EQ(DlnaApiSetStackInitParams(nullptr), 1);
    char appPath[] = "/data/app";
    DlnaStackConfig config{2, appPath};
    DlnaStackInitParams params{DLNA_STACK_CONFIG, &config};
    // This type is refused with 1, unlike the unknown type 7 further down, which is ignored and
    // returns 0.
    DlnaStackInitParams badType{0x0FFFFFFF, &config};
    DlnaStackInitParams noData{DLNA_STACK_CONFIG, nullptr};
    EXPECT_EQ(DlnaApiSetStackInitParams(&badType), 1);
    EXPECT_EQ(DlnaApiSetStackInitParams(&noData), 1);
    DlnaStackConfig noPath{1, nullptr};
    DlnaStackInitParams noPathParams{DLNA_STACK_CONFIG, &noPath};
    EXPECT_EQ(DlnaApiSetStackInitParams(&noPathParams), 1);
    // None of the refused calls above has stored anything, not even the mode of the record that
    // lacks a path.
    EXPECT_EQ(g_stDlnaStackConfig.pcAppPath, nullptr);

    ASSERT_EQ(DlnaApiSetStackInitParams(&params), 0);
    EXPECT_TRUE(Logged("APP Path is : /data/app and DBMode is : 2"));
    // The new text needs 9 bytes with its terminator and the array has 10, so it fits.
    std::strcpy(appPath, "/changed");  // the stack holds its own copy
    EXPECT_STREQ(g_stDlnaStackConfig.pcAppPath, "/data/app");
    EXPECT_EQ(g_stDlnaStackConfig.DBMode, 2u);

    char otherPath[] = "/data/other";
    DlnaStackConfig other{5, otherPath};
    DlnaStackInitParams otherParams{DLNA_STACK_CONFIG, &other};
    ASSERT_EQ(DlnaApiSetStackInitParams(&otherParams), 0);
    EXPECT_STREQ(g_stDlnaStackConfig.pcAppPath, "/data/other");
    EXPECT_EQ(g_stDlnaStackConfig.DBMode, 5u);

    // A refused one keeps what is stored.
    EXPECT_EQ(DlnaApiSetStackInitParams(&noPathParams), 1);
    EXPECT_STREQ(g_stDlnaStackConfig.pcAppPath, "/data/other");

    // An unknown type is ignored as a success.
    DlnaStackInitParams unknown{7, &config};
    EXPECT_EQ(DlnaApiSetStackInitParams(&unknown), 0);
    EXPECT_TRUE(Logged("current not support config"));
    EXPECT_STREQ(g_stDlnaStackConfig.pcAppPath, "/data/other");

    DlnaClearStackConfig();
    EXPECT_EQ(g_stDlnaStackConfig.pcAppPath, nullptr);
    EXPECT_EQ(g_stDlnaStackConfig.DBMode, 0u);
}

// A cache configuration is accepted once per process: the first part runs
// only while no other test of this binary has set one.
TEST_F(ConfigTest, CacheConfigurationIsAcceptedOnceAndKept) {
    if (gbUseCache.load() == 0) {
        DlnaCacheConfig noPath{100, nullptr, 0};
        DlnaStackInitParams noPathParams{DLNA_CACHE_CONFIG, &noPath};
        EXPECT_EQ(DlnaApiSetStackInitParams(&noPathParams), 1);
        EXPECT_EQ(gbUseCache.load(), 0u);

        char path[] = "/data/cache/db";
        // The length given is 11 although the path has 14 characters. The whole path is stored, so
        // the copy does not stop at that number.
        DlnaCacheConfig first{1u << 20, path, 11};
        DlnaStackInitParams firstParams{DLNA_CACHE_CONFIG, &first};
        ASSERT_EQ(DlnaApiSetStackInitParams(&firstParams), 0);
        EXPECT_EQ(gbUseCache.load(), 1u);
        EXPECT_STREQ(g_stCacheConfig.pcCacheDbPath, "/data/cache/db");
        // A different address shows that the stack holds its own copy and not the local array,
        // which ends with this block.
        EXPECT_NE(g_stCacheConfig.pcCacheDbPath, path);
    }
    DlnaCacheConfig kept = g_stCacheConfig;
    // The record above copies just the pointer, so the text is saved separately. Comparing
    // addresses alone would miss a path overwritten in place. The pointer is set by now, because a
    // cache configuration has been accepted either here or earlier.
    std::string keptPath = kept.pcCacheDbPath;

    char otherPath[] = "/elsewhere";
    DlnaCacheConfig second{5, otherPath, 4};
    DlnaStackInitParams secondParams{DLNA_CACHE_CONFIG, &second};
    EXPECT_EQ(DlnaApiSetStackInitParams(&secondParams), 1);
    EXPECT_EQ(gbUseCache.load(), 1u);
    EXPECT_EQ(g_stCacheConfig.ulCacheSpace, kept.ulCacheSpace);
    EXPECT_EQ(g_stCacheConfig.pcCacheDbPath, kept.pcCacheDbPath);
    EXPECT_EQ(keptPath, g_stCacheConfig.pcCacheDbPath);
    EXPECT_EQ(g_stCacheConfig.ulPathLen, kept.ulPathLen);
}

TEST_F(ConfigTest, ProductTypeOutsideZeroToFiveIsRefusedKeepingTheStoredOne) {
    // The position in this array is the numeric product type, so the order must match the enum: 2
    // is "stb".
    const char *names[] = {"other", "phone", "stb", "pad", "pc", "qm520t"};
    for (int32_t t = 0; t <= 5; ++t) {
        ASSERT_EQ(DlnaApiSetProductType(static_cast<DlnaProductType>(t)), 0) << t;
        EXPECT_STREQ(sdk::g_pcUpnpProductType, names[t]) << t;
    }
    // The loop ends on type 5, so a known type is stored again before the refused values are tried
    // against it.
    ASSERT_EQ(DlnaApiSetProductType(DLNA_PRODUCT_TYPE_STB), 0);
    for (int32_t bad : {6, 7, 100, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(DlnaApiSetProductType(static_cast<DlnaProductType>(bad)), 1) << bad;
        EXPECT_STREQ(sdk::g_pcUpnpProductType, "stb") << bad;
    }
    EXPECT_TRUE(Logged("Invalid product type has been passed - -1"));
}

TEST_F(ConfigTest, DeviceNameIsCopiedAndASameNameIsANoOp) {
    EXPECT_EQ(DlnaApiSetDeviceName(nullptr), 1);
    // This relies on TearDown having released the name left by an earlier test.
    EXPECT_EQ(sdk::g_pcUpnpDeviceName, nullptr);
    char name[] = "Living room";
    ASSERT_EQ(DlnaApiSetDeviceName(name), 0);
    char *stored = sdk::g_pcUpnpDeviceName;
    EXPECT_STREQ(stored, "Living room");
    EXPECT_NE(stored, name);
    ASSERT_EQ(DlnaApiSetDeviceName("Living room"), 0);
    EXPECT_EQ(sdk::g_pcUpnpDeviceName, stored);  // not even copied again
    // An empty name is a valid value and replaces the stored one, unlike null, which is refused.
    ASSERT_EQ(DlnaApiSetDeviceName(""), 0);
    EXPECT_STREQ(sdk::g_pcUpnpDeviceName, "");
    DlnaFreeDeviceName();
    EXPECT_EQ(sdk::g_pcUpnpDeviceName, nullptr);
}

TEST_F(ConfigTest, LogLevelSetsBothWordsAndRefusesAboveThree) {
    for (uint32_t level = 0; level <= 3; ++level) {
        DlnaApiSetLogLevel(level);
        EXPECT_EQ(gulLogLevel.load(), static_cast<int32_t>(level));
        EXPECT_EQ(sdk::gulUpnpLogLevel.load(), static_cast<int32_t>(level));
    }
    // Level 1 is neither the lowest nor the highest, so a bad value that was cut to 3 or reset to
    // 0 would show up below.
    DlnaApiSetLogLevel(1);
    for (uint32_t bad : {4u, 100u, UINT32_MAX}) {
        DlnaApiSetLogLevel(bad);
        EXPECT_EQ(gulLogLevel.load(), 1) << bad;
        EXPECT_EQ(sdk::gulUpnpLogLevel.load(), 1) << bad;
    }
    EXPECT_TRUE(Logged("Invalid input parameter, enLevel = 4"));
}

TEST_F(ConfigTest, FullLogModeNeedsBothProperties) {
    struct Row {
        const char *trace;  // nullptr = unset
        const char *build;
        uint32_t asked;
        int32_t level;
    } rows[] = {
        {"1", "eng", 0, 3},       {"1", "eng", 7, 3},  // forced before the range check
        {"1", "user", 0, 0},      {"0", "eng", 0, 0},       {nullptr, "eng", 1, 1},
        {"1", nullptr, 2, 2},     {"10", "eng", 0, 0},      {"1", "engineering", 0, 0},
    };
    for (const Row &r : rows) {
        android_props::Clear();
        if (r.trace) android_props::Set("persist.mc.trace.enable", r.trace);
        if (r.build) android_props::Set("ro.build.type", r.build);
        gulLogLevel = 2;
        sdk::gulUpnpLogLevel = 2;
        DlnaApiSetLogLevel(r.asked);
        std::string what = std::string(r.trace ? r.trace : "-") + "/" + (r.build ? r.build : "-") + " asked " +
                           std::to_string(r.asked);
        EXPECT_EQ(gulLogLevel.load(), r.level) << what;
        EXPECT_EQ(sdk::gulUpnpLogLevel.load(), r.level) << what;
    }
    android_props::Set("persist.mc.trace.enable", "1");
    android_props::Set("ro.build.type", "eng");
    DlnaApiSetLogLevel(3);
    EXPECT_TRUE(Logged("FULL LOG MODE, enLevel = 3"));
}

std::atomic<int> g_dumps{0};
void CountDump() { ++g_dumps; }

TEST_F(ConfigTest, DebugControlDumpsTheServerListOnlyWhileRolesRun) {
    // The hook is a plain function pointer, so the count is kept in a global that the test sets to
    // zero itself.
    DlnaSetDmpServerListDump(&CountDump);
    g_dumps = 0;
    ASSERT_EQ(g_ulCurrentRunningModules.load(), 0u);
    DlnaMtApiDebugControl(2);
    EXPECT_EQ(g_dumps.load(), 0);
    EXPECT_TRUE(Logged("Stack is not initialzed"));

    // The bit is set directly, without starting a role, since the call under test looks at this
    // word.
    g_ulCurrentRunningModules = DLNA_INIT_MODE_DMC;  // as if the controller ran
    struct Row {
        uint32_t level;
        // Levels 2 and 3 each dump once; 0 and 1 do not dump, and neither do values above 3.
        int dumps;
    } rows[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {UINT32_MAX, 0}};
    for (const Row &r : rows) {
        g_dumps = 0;
        DlnaMtApiDebugControl(r.level);
        EXPECT_EQ(g_dumps.load(), r.dumps) << "level " << r.level;
    }
    EXPECT_TRUE(Logged("DlnaMtApiDebugControl: Incorrect Level: 4"));
    DlnaSetDmpServerListDump(nullptr);
    DlnaMtApiDebugControl(3);  // no dump installed: nothing to call
    // The fixture does not restore this word, so it is cleared here; other tests in this binary
    // may expect no role to be running.
    g_ulCurrentRunningModules = 0;
}

int32_t SdkInd() { return 0; }

TEST_F(ConfigTest, SmallSettersAndFixedAnswers) {
    EXPECT_STREQ(DlnaApiGetVersion(), "Nimbra K7.4.113 2.0 20140430");
    EXPECT_EQ(DlnaApiIpChange(), 1);
    EXPECT_EQ(DlnaApiSetDmcAutoBrowseDisable(1), 0);
    EXPECT_EQ(gbDmcAutoBrowseDisable.load(), 1u);
    EXPECT_EQ(DlnaApiSetDmcAutoBrowseDisable(0), 0);
    EXPECT_EQ(gbDmcAutoBrowseDisable.load(), 0u);

    EXPECT_EQ(DlnaApiRegisterSysCallback(DLNA_SYS_SDK_IND, nullptr), 1);
    // The function is valid here, so the refusal comes from the callback type 2 alone.
    EXPECT_EQ(DlnaApiRegisterSysCallback(2, reinterpret_cast<void *>(&SdkInd)), 1);
    ASSERT_EQ(DlnaApiRegisterSysCallback(DLNA_SYS_SDK_IND, reinterpret_cast<void *>(&SdkInd)), 0);
    EXPECT_EQ(sdk::gstDlnaCommonSysHdl.pFnDlnaSysSdkInd, &SdkInd);
    // TearDown leaves this pointer alone, so the test takes its own function out again.
    sdk::gstDlnaCommonSysHdl.pFnDlnaSysSdkInd = nullptr;
}

}  // namespace
