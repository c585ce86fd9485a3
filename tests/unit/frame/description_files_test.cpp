// The description-file form of the web server: a "/upnp/service/des/<name>"
// request serves the regular file of that name inside the configured
// directory, and nothing else (no other directory, no subdirectory, no
// FIFO, which must not hold the SDK's thread either).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <upnp.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "core/config.h"
#include "core/webserver.h"
#include "dlna_api.h"

namespace {

namespace fs = std::filesystem;

class DescriptionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/var/tmp/dlna-des-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = root_ + "/des";
        fs::create_directories(dir_ + "/sub");
        Write(dir_ + "/dms.xml", "<root>server</root>");
        Write(root_ + "/outside.xml", "<root>outside</root>");
        ASSERT_EQ(mkfifo((dir_ + "/fifo.xml").c_str(), 0600), 0);
        ASSERT_EQ(DlnaSetGlobalDesPath(dir_.c_str()), 0);
    }
    void TearDown() override {
        DlnaFreeDesPath();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    static void Write(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

    std::string root_, dir_;
};

// What a GET of path serves: its bytes, or "-" when the get-info or the
// open refuses it.
std::string Served(const std::string &path) {
    UpnpFileInfo *info = UpnpFileInfo_new();
    int rc = DlnaWebGetItemInfo(path.c_str(), info, nullptr);
    UpnpFileInfo_delete(info);
    if (rc != 0)
        return "-";
    UpnpWebFileHandle handle = DlnaWebOpen(path.c_str(), UPNP_READ, nullptr);
    if (!handle)
        return "-";
    std::string body;
    char buf[256];
    int n;
    while ((n = DlnaWebRead(handle, buf, sizeof buf, nullptr)) > 0)
        body.append(buf, static_cast<size_t>(n));
    DlnaWebClose(handle, nullptr);
    return body;
}

TEST_F(DescriptionFiles, OnlyRegularFilesOfTheDirectoryAreServed) {
    struct Row {
        const char *path;
        const char *served;  // "-": refused
    } rows[] = {
        {"/upnp/service/des/dms.xml", "<root>server</root>"},
        {"/upnp/service/des/../outside.xml", "-"},  // the last segment names a file of the directory
        {"/upnp/service/des/../../etc/passwd", "-"},
        {"/upnp/service/des/sub", "-"},
        {"/upnp/service/des/", "-"},
        {"/upnp/service/des/..", "-"},
        {"/upnp/service/des/missing.xml", "-"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Served(row.path), row.served) << row.path;
}

TEST_F(DescriptionFiles, AFifoIsRefusedWithoutBlocking) {
    const std::string fifo = dir_ + "/fifo.xml";
    auto served = std::async(std::launch::async, [] { return Served("/upnp/service/des/fifo.xml"); });
    if (served.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        // Let the blocked open go, then fail.
        int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
        FAIL() << "serving a FIFO blocked";
    }
    EXPECT_EQ(served.get(), "-");
}

}  // namespace
