#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "dlna_api.h"

namespace {

struct CapturedLine {
    int prio;
    std::string tag;
    std::string line;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        android_log::SetSink([this](int prio, const std::string &tag, const std::string &line) {
            lines.push_back({prio, tag, line});
        });
        char tmpl[] = "/tmp/dlna-logtest-XXXXXX";
        dir = mkdtemp(tmpl);
        getcwd(oldCwd, sizeof oldCwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        savedLevel = gulLogLevel.load();
        savedUpnpLevel = sdk::gulUpnpLogLevel.load();
    }
    void TearDown() override {
        android_log::SetSink(nullptr);
        sdk::gstDlnaCommonSysHdl.pFnDlnaSysLogInd = nullptr;
        gulLogLevel = savedLevel;
        sdk::gulUpnpLogLevel = savedUpnpLevel;
        chdir(oldCwd);
        std::system(("rm -rf " + dir).c_str());
    }
    static std::string Slurp(const std::string &path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Exists(const char *name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }

    std::vector<CapturedLine> lines;
    std::string dir;
    char oldCwd[4096];
    int32_t savedLevel, savedUpnpLevel;
};

TEST_F(LogTest, LineCarriesTagPrefixFunctionAndLine) {
    sdk::gulUpnpLogLevel = 3;
    int line = __LINE__ + 1;
    DLNA_LOGE("boom %d", 7);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].prio, ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[0].tag, "ZEM_DLNA_LOG");
    EXPECT_EQ(lines[0].line, "[ZEMDLNA][TestBody][:" + std::to_string(line) + "]-:boom 7");
}

TEST_F(LogTest, LevelThresholdsPerWord) {
    struct Row {
        int32_t level;
        size_t expected;  // of E, W, I, V written
    } rows[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    for (const Row &r : rows) {
        lines.clear();
        sdk::gulUpnpLogLevel = r.level;
        gulLogLevel = 3 - r.level;  // the other word must not matter
        DLNA_LOGE("e");
        DLNA_LOGW("w");
        DLNA_LOGI("i");
        DLNA_LOGV("v");
        EXPECT_EQ(lines.size(), r.expected) << "level " << r.level;
        lines.clear();
        gulLogLevel = r.level;
        sdk::gulUpnpLogLevel = 3 - r.level;
        DLNA_LLOGE("e");
        DLNA_LLOGW("w");
        DLNA_LLOGI("i");
        DLNA_LLOGV("v");
        EXPECT_EQ(lines.size(), r.expected) << "library level " << r.level;
    }
    lines.clear();
    sdk::gulUpnpLogLevel = 3;
    DLNA_LOGV("v");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].prio, ANDROID_LOG_VERBOSE);
}

TEST_F(LogTest, AppLogFilesFollowTheLibraryLevel) {
    gulLogLevel = 0;
    DlnaLogW("warn %d\n", 1);
    DlnaLogE("err %s\n", "x");
    EXPECT_FALSE(Exists("DlnaLogWarning.txt"));
    ASSERT_TRUE(Exists("DlnaLogError.txt"));
    std::string text = Slurp(dir + "/DlnaLogError.txt");
    // Time:[YYYY-MM-DD HH:MM:SS.uuuuuu +zzzz]<TAB>message
    ASSERT_GE(text.size(), 40u);
    EXPECT_EQ(text.substr(0, 6), "Time:[");
    size_t dot = text.find('.');
    ASSERT_NE(dot, std::string::npos);
    EXPECT_EQ(text[dot + 7], ' ');  // six digits of microseconds
    size_t close = text.find("]\t");
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(text.substr(close + 2), "err x\n");

    gulLogLevel = 3;
    DlnaLogI("a");
    DlnaLogV("b");
    EXPECT_TRUE(Exists("DlnaLogInfo.txt"));
    EXPECT_TRUE(Exists("DlnaLogTrace.txt"));
}

std::vector<std::pair<uint32_t, std::string>> g_sunk;
void Sink(uint32_t level, const char *format, va_list args) {
    char buf[256];
    vsnprintf(buf, sizeof buf, format, args);
    g_sunk.emplace_back(level, buf);
}

TEST_F(LogTest, RegisteredSinkTakesTheMessagesAndNoFileIsMade) {
    gulLogLevel = 3;
    g_sunk.clear();
    ASSERT_EQ(DlnaApiRegisterSysCallback(1, reinterpret_cast<void *>(&Sink)), 0);
    DlnaLogE("e%d", 1);
    DlnaLogW("w%d", 2);
    DlnaLogI("i%d", 3);
    DlnaLogV("v%d", 4);
    ASSERT_EQ(g_sunk.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(g_sunk[i].first, i);
    EXPECT_EQ(g_sunk[3].second, "v4");
    EXPECT_FALSE(Exists("DlnaLogError.txt"));
    EXPECT_FALSE(Exists("DlnaLogTrace.txt"));
}

}  // namespace
