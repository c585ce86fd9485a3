// Role life cycle on a private loopback network: which roles each init
// option starts, the hidden server, unwinding after a failed start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/lifecycle.h"
#include "platform/upnpext/upnpext.h"
#include "dlna_api.h"
#include "controller/dmp_handle.h"
#include "support/netns.h"

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        DlnaApiSetLogLevel(0);
        DlnaApiSetNetworkInterface("127.0.0.1", testsupport::FreeLoopbackPort());
        char tmpl[] = "/tmp/dlna-lifecycle-XXXXXX";
        appDir_ = mkdtemp(tmpl);
        config_ = {0, const_cast<char *>(appDir_.c_str())};
        params_ = {DLNA_STACK_CONFIG, &config_};
    }
    void TearDown() override {
        DlnaApiStackDestroy();
        if (!appDir_.empty()) std::system(("rm -rf " + appDir_).c_str());
    }
    static uint32_t Roles() { return DlnaApiGetRunningModules(); }
    static bool Visible() { return sdk::g_IsDmsVisibleToDmc.load() != 0; }

    std::string appDir_;
    DlnaStackConfig config_{};
    DlnaStackInitParams params_{};
};

TEST_F(LifecycleTest, EveryInitOptionStartsItsRoleSet) {
    struct Row {
        int option;
        int32_t result;
        uint32_t roles;     // running-roles word afterwards
        bool serverVisible;
    } rows[] = {
        {0, 0, 7, true},  {1, 0, 3, true},  {2, 0, 5, true},  {3, 0, 1, true},   {4, 0, 5, false},
        {5, 0, 2, true},  {6, 0, 7, false}, {7, 0, 5, true},  {8, 0, 7, false},  {9, 0, 5, false},
        {10, 0, 7, true}, {11, 1003, 0, true}, {12, 0, 5, true}, {13, 1003, 0, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("option " + std::to_string(r.option));
        gbDmcAutoBrowseDisable = 0;
        EXPECT_EQ(DlnaApiStackInit(static_cast<DlnaInitOption>(r.option), &params_), r.result);
        EXPECT_EQ(Roles(), r.roles);
        EXPECT_EQ(Visible(), r.serverVisible);
        EXPECT_EQ(gbDmcAutoBrowseDisable.load(), r.option == 12 ? 1u : 0u);
        EXPECT_EQ(DlnaApiStackDestroy(), 0);
        EXPECT_EQ(Roles(), 0u);
        EXPECT_TRUE(Visible());
        EXPECT_FALSE(sdk::UpnpIsInitialised());
    }
}

TEST_F(LifecycleTest, HiddenServerFollowsTheController) {
    ASSERT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMC, &params_), 0);
    EXPECT_EQ(Roles(), 5u);
    EXPECT_FALSE(Visible());
    // started as a server, it comes out of hiding
    ASSERT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMS, &params_), 0);
    EXPECT_EQ(Roles(), 5u);
    EXPECT_TRUE(Visible());
    // stopped as a server while the controller runs, it only hides
    EXPECT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMS), 0);
    EXPECT_EQ(Roles(), 5u);
    EXPECT_FALSE(Visible());
    // the controller's stop takes the hidden server with it and finishes the SDK
    EXPECT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMC), 0);
    EXPECT_EQ(Roles(), 0u);
    EXPECT_TRUE(Visible());
    EXPECT_FALSE(sdk::UpnpIsInitialised());
}

TEST_F(LifecycleTest, RepeatedStartsAndStopsAndInvalidModes) {
    EXPECT_EQ(DlnaApiInitModule(static_cast<DlnaInitMode>(3), &params_), 1);
    EXPECT_FALSE(sdk::UpnpIsInitialised());
    EXPECT_EQ(DlnaApiDestroyModule(static_cast<DlnaInitMode>(3)), 0);
    EXPECT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMR), 0);  // not running
    ASSERT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMR, nullptr), 0);
    EXPECT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMR, nullptr), 0);  // already running
    EXPECT_EQ(Roles(), 2u);
    // a quick stop and start leaves one renderer, and the SDK comes back up
    EXPECT_EQ(DlnaApiDestroyModule(DLNA_INIT_MODE_DMR), 0);
    EXPECT_FALSE(sdk::UpnpIsInitialised());
    EXPECT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMR, nullptr), 0);
    EXPECT_EQ(Roles(), 2u);
}

TEST_F(LifecycleTest, FailedRoleStartUnwindsAndTheNextStartSucceeds) {
    // A description directory without the renderer's file: the renderer,
    // first in the start order, cannot start.
    std::string desc = appDir_ + "/desc";
    ASSERT_EQ(mkdir(desc.c_str(), 0755), 0);
    ASSERT_EQ(DlnaApiSetConfig(DLNA_CONFIG_DESCRIPTION_PATH, desc.c_str()), 0);
    EXPECT_NE(DlnaApiStackInit(DLNA_INIT_OPTION_DMR_DMS_DMC, &params_), 0);
    EXPECT_EQ(Roles(), 0u);
    EXPECT_FALSE(sdk::UpnpIsInitialised());
    // the directory went with the last role: the built-in descriptions serve now
    EXPECT_TRUE(DlnaGetDesPath().empty());
    EXPECT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMR_DMS_DMC, &params_), 0);
    EXPECT_EQ(Roles(), 7u);
}

// A cache configuration is accepted once per process, and the same one
// again with every later start: a stack started with it starts again.
TEST_F(LifecycleTest, TheSameCacheConfigurationServesEveryStart) {
    std::string cacheDir = appDir_ + "/cache";
    DlnaCacheConfig cache{1u << 20, const_cast<char *>(cacheDir.c_str()), static_cast<uint32_t>(cacheDir.size())};
    if (gbUseCache.load()) cache = g_stCacheConfig;  // set by an earlier test of this process
    DlnaStackInitParams cacheParams{DLNA_CACHE_CONFIG, &cache};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        ASSERT_EQ(DlnaApiSetStackInitParams(&params_), 0);  // the application directory
        EXPECT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMS, &cacheParams), 0);
        EXPECT_EQ(Roles(), 1u);
        EXPECT_EQ(DlnaApiStackDestroy(), 0);
    }
    std::string other = cacheDir + "-other";
    DlnaCacheConfig different{cache.ulCacheSpace, const_cast<char *>(other.c_str()), cache.ulPathLen};
    DlnaStackInitParams differentParams{DLNA_CACHE_CONFIG, &different};
    EXPECT_EQ(DlnaApiSetStackInitParams(&differentParams), 1) << "a different one is still refused";
    EXPECT_STREQ(g_stCacheConfig.pcCacheDbPath, cache.pcCacheDbPath);
}

TEST_F(LifecycleTest, UnchangedAddressKeepsEveryRole) {
    ASSERT_EQ(DlnaApiStackInit(DLNA_INIT_OPTION_DMR_DMS, &params_), 0);
    uint32_t before = 0xdead;
    EXPECT_EQ(UpnpCommonIpChange(&before), 0);
    EXPECT_EQ(before, 0xdeadu);  // not written: nothing changed
    EXPECT_EQ(Roles(), 3u);
}

}  // namespace

namespace {

// The player-side control point holds an SDK client but no role bit: when
// the last role stops the SDK (and its client) goes, so it stops with it
// and the next start registers anew.
TEST_F(LifecycleTest, ThePlayerSideControlPointStopsWithTheSdk) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(DlnaApiInitModule(DLNA_INIT_MODE_DMC, &params_), 0);
        ASSERT_EQ(DlnaDmpInit(), 0);
        EXPECT_TRUE(DlnaDmpIsRunning());
        ASSERT_EQ(DlnaApiStackDestroy(), 0);
        EXPECT_FALSE(sdk::UpnpIsInitialised());
        EXPECT_FALSE(DlnaDmpIsRunning()) << "its client went with the SDK";
    }
    EXPECT_EQ(DlnaDmpDeInit(), 0);
}

}  // namespace
