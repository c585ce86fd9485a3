// The stream bridge against a real Unix-domain socket served by a small
// application stand-in: bytes arrive exactly, streams are kept apart,
// refused paths, a socket that is not there, one that never sends, and the
// release of every stream at close.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/stream_bridge.h"

namespace pushed_test {
namespace {

using Clock = std::chrono::steady_clock;

// What the stand-in application serves and answers.
struct App {
    // The four slot functions take this before they touch the other members.
    std::mutex mutex;
    std::string dir;
    // Open looks ids up with the subscript operator, so an unknown id serves an empty stream.
    std::map<uint32_t, std::string> bytesOf;  // media id -> stream content
    bool sendNothing = false;                 // accept, then stay silent
    // When false, Open still names a path, but no socket is bound to it.
    bool listen = true;
    int32_t openResult = 0, readResult = 0, seekResult = 0, closeResult = 0;
    // Handed to the bridge as ulReady; with 0 the open is refused even if openResult reports
    // success.
    uint32_t ready = 1;
    std::string pathOverride;                 // written instead of the socket path
    std::vector<std::string> calls;
    std::vector<std::thread> servers;
    std::vector<int> listeners;
};
// The slots are plain functions without a context argument, so this pointer is how they find the
// App of the running test.
App *g_app = nullptr;

// Runs in a thread of its own and serves a single connection. The bytes are taken by value, so the
// thread does not depend on the map they came from.
void Serve(int listener, std::string bytes, bool silent) {
    // Blocks until the bridge connects. If it never does, the shutdown in TearDown makes accept
    // fail and the thread ends.
    int peer = accept(listener, nullptr, nullptr);
    if (peer < 0) return;
    if (silent) {
        char c;
        (void)!read(peer, &c, 1);  // until the bridge closes its end
    } else {
        size_t done = 0;
        while (done < bytes.size()) {
            // One send may take fewer bytes than offered, hence the loop. Without MSG_NOSIGNAL, a
            // bridge that closes early would raise SIGPIPE and end the whole test process.
            ssize_t n = send(peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    close(peer);
}

int32_t Open(uint32_t instance, DlnaStbStreamMediaInfo *media, DlnaStbStreamSocketInfo *socketInfo, uint32_t) {
    std::lock_guard<std::mutex> lock(g_app->mutex);
    g_app->calls.push_back("open " + std::to_string(instance) + " " + std::to_string(media->ulMediaId) + " " +
                           std::to_string(media->ulStreamKind));
    // The path depends on the instance, so two streams of the same media id get separate sockets.
    std::string path = g_app->dir + "/s" + std::to_string(instance);
    if (!g_app->pathOverride.empty()) {
        // Copied as raw bytes because an override may begin with a NUL or fill the field without
        // any terminator, which snprintf could not produce.
        memcpy(socketInfo->pcSocketPath, g_app->pathOverride.data(),
               std::min<size_t>(g_app->pathOverride.size(), DLNA_STB_STREAM_PATH_LEN));
    } else {
        snprintf(socketInfo->pcSocketPath, DLNA_STB_STREAM_PATH_LEN, "%s", path.c_str());
        if (g_app->listen) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << path;
            // The socket listens before Open returns, so the bridge can connect at once, whether
            // or not the server thread has already reached accept.
            EXPECT_EQ(::listen(fd, 1), 0);
            g_app->listeners.push_back(fd);
            g_app->servers.emplace_back(Serve, fd, g_app->bytesOf[media->ulMediaId], g_app->sendNothing);
        }
    }
    socketInfo->ulReady = g_app->ready;
    return g_app->openResult;
}
int32_t Read(uint32_t instance, uint32_t media, uint32_t) {
    std::lock_guard<std::mutex> lock(g_app->mutex);
    g_app->calls.push_back("read " + std::to_string(instance) + " " + std::to_string(media));
    return g_app->readResult;
}
// The 64-bit offset arrives in two halves: 4294967296 + 9 is recorded as high 1 and low 9.
int32_t Seek(uint32_t instance, uint32_t media, uint32_t high, uint32_t low, int32_t origin, uint32_t) {
    std::lock_guard<std::mutex> lock(g_app->mutex);
    g_app->calls.push_back("seek " + std::to_string(instance) + " " + std::to_string(media) + " " +
                           std::to_string(high) + " " + std::to_string(low) + " " + std::to_string(origin));
    return g_app->seekResult;
}
int32_t Close(uint32_t instance, uint32_t media, uint32_t) {
    std::lock_guard<std::mutex> lock(g_app->mutex);
    g_app->calls.push_back("close " + std::to_string(instance) + " " + std::to_string(media));
    return g_app->closeResult;
}
// Filled by position, so the order open, read, seek, close has to match the members of the struct.
DlnaStreamSlots AppSlots() { return {Open, Read, Seek, Close}; }

class StreamBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it must not be a pointer to a literal.
        char pattern[] = "/tmp/bridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        app_.dir = pattern;
        g_app = &app_;
        saved_ = DlnaStreamBridgeGetWaits();
        // ReadsEndWithinTheirBounds expects a silent application to be given up after 400 ms to 2
        // s. Those bounds fit these values, so change them together.
        DlnaStreamBridgeSetWaits({300, 500});
        DlnaStreamBridgeSetSlotSource(AppSlots);
    }
    void TearDown() override {
        DlnaStreamBridgeSetSlotSource(nullptr);
        DlnaStreamBridgeSetWaits(saved_);
        // The order counts: shutdown wakes threads still waiting in accept, join waits for them to
        // finish, and the descriptors are closed last so that no thread uses a number that has
        // been given out again.
        for (int fd : app_.listeners) shutdown(fd, SHUT_RDWR);
        // A silent server leaves its read when the bridge closes the connection, so a test that
        // forgets to close such a stream would hang here.
        for (std::thread &t : app_.servers) t.join();
        for (int fd : app_.listeners) close(fd);
        g_app = nullptr;
        std::string cmd = "rm -rf '" + app_.dir + "'";
        (void)!system(cmd.c_str());
        EXPECT_EQ(DlnaStreamBridgeOpenCount(), 0u) << "every stream released";
    }
    static int32_t OpenStream(uint32_t instance, uint32_t media, uint32_t kind = 1) {
        char uri[] = "http://box/upnp/service/pvr/12";
        // The record points into a local array, so this works as long as the bridge keeps no
        // pointer to it after the open.
        DlnaDmsMediaStreamInfo info{uri, kind, -1, 0};
        return DlnaOpenStbStream(instance, media, &info, 0);
    }
    // Everything the stream gives until its end.
    static std::string ReadAll(uint32_t instance, uint32_t media) {
        std::string out;
        char buf[65536];
        for (;;) {
            int32_t n = DlnaReadStbStream(instance, media, sizeof buf, buf, 0);
            // An ended stream (0) and an unknown one (-1) both stop the loop, so callers judge by
            // the bytes received.
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    static std::string Pattern(size_t size, int seed) {
        std::string s(size, '\0');
        // The first two terms repeat every 256 bytes; the shift adds one for every 4096. With seed
        // 1, byte 0 is 7 and byte 4096 is 8, so a lost or doubled block of that size changes what
        // follows.
        for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 12)) & 0xFF);
        return s;
    }

    App app_;
    DlnaStreamBridgeWaits saved_{};
};

TEST_F(StreamBridge, BytesArriveExactlyAndStreamsAreKeptApart) {
    // The size is 48 buffers of 65536 bytes and 17 more, so the end of the stream does not fall on
    // a buffer boundary.
    app_.bytesOf[5] = Pattern(3 * 1024 * 1024 + 17, 1);
    ASSERT_EQ(OpenStream(1, 5), 0);
    ASSERT_EQ(OpenStream(2, 5), 0) << "same media id, another instance";
    EXPECT_EQ(DlnaSeekStbStream(2, 5, (int64_t{1} << 32) + 9, SEEK_SET, 0), 0);
    EXPECT_EQ(ReadAll(1, 5), app_.bytesOf[5]);
    EXPECT_EQ(ReadAll(2, 5), app_.bytesOf[5]);
    EXPECT_EQ(DlnaCloseStbStream(1, 5, 0), 0);
    EXPECT_EQ(DlnaCloseStbStream(1, 5, 0), 1) << "closed twice";
    EXPECT_EQ(DlnaCloseStbStream(2, 5, 0), 0);
    // Each stream has a single read call although ReadAll reads many times: the slot starts the
    // stream and the bytes come from the socket. The second close reaches the application too, yet
    // returns 1.
    EXPECT_EQ(app_.calls, (std::vector<std::string>{"open 1 5 1", "open 2 5 1", "seek 2 5 1 9 0", "read 1 5",
                                                    "read 2 5", "close 1 5", "close 1 5", "close 2 5"}));
}

TEST_F(StreamBridge, UnknownStreamsAndRefusedOpens) {
    char buf[16];
    EXPECT_EQ(DlnaReadStbStream(9, 9, sizeof buf, buf, 0), -1) << "never opened";
    const struct {
        const char *name;
        void (*set)(App *);
    } refused[] = {
        {"the slot fails", [](App *a) { a->openResult = 1; }},
        {"the ready word stays 0", [](App *a) { a->ready = 0; }},
        {"an empty path", [](App *a) { a->pathOverride = std::string(1, '\0'); }},
        {"a path of 108 characters", [](App *a) { a->pathOverride = "/" + std::string(107, 'p'); }},
        {"an unterminated path", [](App *a) { a->pathOverride = std::string(DLNA_STB_STREAM_PATH_LEN, 'p'); }},
    };
    // Each case gets an App of its own, so one defect cannot carry over to the next. With listen
    // off it owns no thread or socket, and g_app must leave it before it goes out of scope.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        App fresh;
        fresh.dir = app_.dir;
        fresh.listen = false;
        r.set(&fresh);
        g_app = &fresh;
        EXPECT_EQ(OpenStream(3, 3), 1);
        g_app = &app_;
        EXPECT_EQ(DlnaStreamBridgeOpenCount(), 0u);
    }
    // A Unix socket address on Linux has 108 bytes for the path, so 107 characters and the
    // terminator just fit. The open succeeds with nothing listening there, because connecting is
    // left to the first read.
    app_.pathOverride = "/" + std::string(DLNA_STB_STREAM_PATH_MAX - 1, 'p');
    EXPECT_EQ(OpenStream(4, 4), 0) << "107 characters fit a socket address";
    EXPECT_EQ(DlnaCloseStbStream(4, 4, 0), 0);
    DlnaStreamBridgeSetSlotSource(nullptr);
    EXPECT_EQ(OpenStream(5, 5), 1) << "no server slots";
}

TEST_F(StreamBridge, ReadsEndWithinTheirBounds) {
    // Nothing listens on the path: the first read ends the response empty.
    app_.listen = false;
    ASSERT_EQ(OpenStream(1, 1), 0);
    char buf[1024];
    auto start = Clock::now();
    EXPECT_EQ(DlnaReadStbStream(1, 1, sizeof buf, buf, 0), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(DlnaCloseStbStream(1, 1, 0), 0);

    // The application accepts and never writes.
    app_.listen = true;
    app_.sendNothing = true;
    ASSERT_EQ(OpenStream(2, 2), 0);
    // Taken after the open, so the read alone is timed.
    start = Clock::now();
    EXPECT_EQ(DlnaReadStbStream(2, 2, sizeof buf, buf, 0), 0);
    auto waited = Clock::now() - start;
    // The lower bound proves that the read waited for data instead of failing at once.
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_EQ(DlnaCloseStbStream(2, 2, 0), 0);

    // The application refuses to start the stream.
    app_.sendNothing = false;
    app_.readResult = 1;
    ASSERT_EQ(OpenStream(3, 3), 0);
    // A refused start looks like an empty stream (0), unlike a stream that was never opened (-1).
    EXPECT_EQ(DlnaReadStbStream(3, 3, sizeof buf, buf, 0), 0);
    EXPECT_EQ(DlnaCloseStbStream(3, 3, 0), 0);
}

TEST_F(StreamBridge, FailingSeekAndCloseSlots) {
    app_.bytesOf[1] = "abc";
    ASSERT_EQ(OpenStream(1, 1), 0);
    app_.seekResult = 1;
    EXPECT_EQ(DlnaSeekStbStream(1, 1, 10, SEEK_SET, 0), 1);
    // The refused seek did not break the stream: it still delivers its bytes in full.
    EXPECT_EQ(ReadAll(1, 1), "abc");
    // A failing close is reported, and the stream is released all the same.
    app_.closeResult = 1;
    EXPECT_EQ(DlnaCloseStbStream(1, 1, 0), 1);
    EXPECT_EQ(DlnaStreamBridgeOpenCount(), 0u);
    char buf[4];
    // After the close the stream is as unknown as one never opened, although the slot reported a
    // failure.
    EXPECT_EQ(DlnaReadStbStream(1, 1, sizeof buf, buf, 0), -1);
}

}  // namespace
}  // namespace pushed_test
