// The web front without roles: the shape check of control bodies, and the
// upload path into a stand-in sink, spoken to over raw sockets on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/web_upload.h"
#include "core/webfront.h"
#include "dlna_api.h"
#include "platform/upnpext/upnpext.h"
#include "support/netns.h"

namespace {

// The body is a std::string because several rows are built by Repeat, and its size is passed on
// beside the data.
struct ShapeCase {
    const char *name;
    std::string body;
    DlnaXmlShape shape;
};

std::string Repeat(const std::string &text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The rows sit on both sides of each limit: 32 nested elements pass and 33 do not, 512 elements
// pass and 513 do not. Attributes share the count with elements: one a with 300 attributes and 250
// b come to 551, although only 251 of them are elements. The 400 siblings pass because each one
// closes before the next opens, so the depth stays at two.
TEST(WebFrontXmlShape, BoundsNestingCountsAndOpenConstructs) {
    const std::string envelope =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<u:Browse xmlns:u=\"urn:x\"><ObjectID>0</ObjectID><Filter>a&gt;b</Filter></u:Browse></s:Body></s:Envelope>";
    const ShapeCase cases[] = {
        {"an envelope", envelope, DlnaXmlShape::Ok},
        {"comment and CDATA", "<a><!-- <b><c> --><![CDATA[<x><y>]]></a>", DlnaXmlShape::Ok},
        {"'>' inside an attribute value", "<a v=\"1>2\" w='<'/>", DlnaXmlShape::Ok},
        {"32 deep", Repeat("<a>", 32) + Repeat("</a>", 32), DlnaXmlShape::Ok},
        {"33 deep", Repeat("<a>", 33) + Repeat("</a>", 33), DlnaXmlShape::TooDeep},
        {"siblings do not nest", "<r>" + Repeat("<a></a>", 400) + "</r>", DlnaXmlShape::Ok},
        {"512 elements", Repeat("<a/>", 512), DlnaXmlShape::Ok},
        {"513 elements", Repeat("<a/>", 513), DlnaXmlShape::TooMany},
        {"attributes count", "<a " + Repeat("x=\"1\" ", 300) + "/>" + Repeat("<b/>", 250), DlnaXmlShape::TooMany},
        {"document type", "<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", DlnaXmlShape::Doctype},
        {"open CDATA", "<a><![CDATA[never ends", DlnaXmlShape::Unterminated},
        {"open comment", "<a><!-- never ends", DlnaXmlShape::Unterminated},
        {"open tag", "<a><b attr=\"x", DlnaXmlShape::Unterminated},
        {"empty", "", DlnaXmlShape::Ok},
    };
    for (const ShapeCase &c : cases)
        EXPECT_EQ(DlnaWebCheckXmlShape(c.body.data(), c.body.size()), c.shape) << c.name;
}

// ---- the upload path ----

struct SinkRecord {
    // Guards the fields below: the front calls the sink while the test thread waits for the
    // outcome or reads it.
    std::mutex mutex;
    // Signalled by Finish; WaitFinished sleeps on it.
    std::condition_variable changed;
    std::string path;
    // Also the offset at which the next write starts, which the pattern check relies on.
    uint64_t bytes = 0;
    // Once false it stays false, so one wrong byte anywhere in an upload is still seen at the end.
    bool patternHeld = true;
    int finishes = 0;
    bool success = false;
    // The number of the write that fails, counted from 1. writes is raised before it is compared,
    // so it never equals -1.
    int failAfterWrites = -1;  // -1: never
    int writes = 0;
    bool refuse = false;
};
// The opener is a plain function and has no object to carry a record, so it and the sinks reach
// the current test's record through this pointer. SetUp sets it and TearDown clears it.
SinkRecord *g_record = nullptr;

// Keeps no data of its own: it checks, counts and drops the bytes, and leaves the results in the
// record, which outlives it.
class StandInSink final : public DlnaWebUploadSink {
public:
    int Write(const char *data, size_t length) override {
        std::lock_guard<std::mutex> lock(g_record->mutex);
        // Each byte depends on its offset in the whole upload, not in this call, so the check
        // holds however the front cuts the data. After 5000 bytes the next must be 'i', as 5000 %
        // 26 is 8. Lost, doubled or swapped data breaks the pattern unless it shifts by a multiple
        // of 26.
        for (size_t i = 0; i < length; ++i)
            if (data[i] != static_cast<char>('a' + (g_record->bytes + i) % 26)) g_record->patternHeld = false;
        // Added after the loop, since the loop uses the old total as the offset of data[0].
        g_record->bytes += length;
        return ++g_record->writes == g_record->failAfterWrites ? -1 : 0;
    }
    void Finish(bool success) override {
        std::lock_guard<std::mutex> lock(g_record->mutex);
        // Counted rather than flagged, so that a second Finish on the same sink shows up.
        ++g_record->finishes;
        g_record->success = success;
        g_record->changed.notify_all();
    }
};

std::unique_ptr<DlnaWebUploadSink> OpenStandIn(const std::string &path) {
    std::lock_guard<std::mutex> lock(g_record->mutex);
    // Recorded before the refusal, so the path is known even when no sink is handed out.
    g_record->path = path;
    if (g_record->refuse) return nullptr;
    return std::make_unique<StandInSink>();
}

// The n bytes that belong at offset from, by the same rule as in Write. Pieces made one after
// another join into one unbroken pattern.
std::string Pattern(uint64_t from, size_t n) {
    std::string text(n, 0);
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + (from + i) % 26);
    return text;
}

class WebFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        // Set before the front can take a request, as the opener and the sinks dereference it
        // unchecked.
        g_record = &record_;
        port_ = testsupport::FreeLoopbackPort();
        // The front and its port are in place before UpnpInit. The first test then expects the
        // front on port_ and the SDK's own server on another port.
        DlnaWebFrontInstall();
        DlnaApiSetNetworkInterface("127.0.0.1", port_);
        ASSERT_EQ(sdk::UpnpInit(), UPNP_E_SUCCESS);
        DlnaWebSetUploadOpener(OpenStandIn);
    }
    void TearDown() override {
        // The SDK goes down before the opener and g_record are cleared; a sink call after that
        // would go through a null pointer. The check covers a SetUp that ended before UpnpInit.
        if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
        sdk::SetWebFront(nullptr);
        DlnaApiSetNetworkInterface(nullptr, 0);
        DlnaWebSetUploadOpener(nullptr);
        g_record = nullptr;
    }

    // The caller owns the descriptor and closes it. A failed connect is reported, but the
    // descriptor is returned all the same.
    int Connect() {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        return fd;
    }
    static bool SendAll(int fd, const std::string &text) {
        size_t done = 0;
        while (done < text.size()) {
            // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error; without it SIGPIPE would end the test program.
            ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // The status of the answer (0 when the connection closed without one),
    // within the deadline.
    static int ReadStatus(int fd, int timeoutMs = 3000) {
        std::string data;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (data.find("\r\n") == std::string::npos) {
            // Worked out anew on each pass, so an answer that trickles in cannot stretch the total
            // wait beyond timeoutMs.
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count());
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return -1;
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return 0;
            data.append(buf, static_cast<size_t>(n));
        }
        // "HTTP/1.1 " is nine characters, so atoi starts on the first digit of the status and
        // stops at the blank after it.
        return data.compare(0, 5, "HTTP/") == 0 ? std::atoi(data.c_str() + 9) : 0;
    }
    // The client may have its status, or have closed, before Finish has run, so the tests wait
    // here before they read the record. The predicate also covers a Finish that came before the
    // wait. It is true from count on, so a surplus call needs its own check.
    bool WaitFinished(int count, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(record_.mutex);
        return record_.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return record_.finishes >= count; });
    }
    // framing holds whole header lines, each with its own CRLF; the CRLF added after it is the
    // empty line that ends the head.
    std::string Head(const std::string &framing, const char *path = "/upnp/service/0/5/item?id=7") {
        return std::string("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n";
    }

    SinkRecord record_;
    unsigned short port_ = 0;
};

TEST_F(WebFrontTest, TheFrontOwnsTheConfiguredPortAndTheSdkListensBehindIt) {
    EXPECT_EQ(sdk::WebServerPort(), port_);
    EXPECT_NE(UpnpGetServerPort(), port_);
    uint16_t reported = 0;
    char address[32];
    ASSERT_EQ(DlnaApiGetNetworkAddress(address, sizeof address, &reported), 0);
    EXPECT_EQ(reported, port_) << "the application is given the advertised port";
}

TEST_F(WebFrontTest, UploadsStreamIntoTheSinkWhateverTheirSize) {
    // 50331648 bytes, sent below as 48 pieces of 1 MiB so that the test never holds the whole
    // body.
    constexpr uint64_t kSize = 48ull << 20;  // far above the control bound
    int fd = Connect();
    ASSERT_TRUE(SendAll(fd, Head("Content-Length: " + std::to_string(kSize) + "\r\n")));
    for (uint64_t at = 0; at < kSize; at += 1 << 20) ASSERT_TRUE(SendAll(fd, Pattern(at, 1 << 20)));
    EXPECT_EQ(ReadStatus(fd), 200);
    close(fd);
    ASSERT_TRUE(WaitFinished(1));
    std::lock_guard<std::mutex> lock(record_.mutex);
    EXPECT_EQ(record_.path, "/upnp/service/0/5/item?id=7") << "the path with its query";
    EXPECT_EQ(record_.bytes, kSize);
    EXPECT_TRUE(record_.patternHeld);
    EXPECT_EQ(record_.finishes, 1);
    EXPECT_TRUE(record_.success);
}

TEST_F(WebFrontTest, ChunkedUploadsArriveWhole) {
    int fd = Connect();
    std::string body;
    uint64_t at = 0;
    for (size_t piece : {5000u, 1u, 70000u}) {
        char size[16];
        // Chunk sizes are hexadecimal: 5000 goes out as 1388, 1 as 1 and 70000 as 11170. The
        // pieces range from a single byte to more than 64 KiB, and the pattern runs on across
        // their borders.
        snprintf(size, sizeof size, "%zx\r\n", piece);
        body += size + Pattern(at, piece) + "\r\n";
        at += piece;
    }
    body += "0\r\n\r\n";
    ASSERT_TRUE(SendAll(fd, Head("Transfer-Encoding: chunked\r\n") + body));
    EXPECT_EQ(ReadStatus(fd), 200);
    close(fd);
    ASSERT_TRUE(WaitFinished(1));
    std::lock_guard<std::mutex> lock(record_.mutex);
    // at has grown to 75001, the payload alone; size lines and CRLFs must not reach the sink.
    EXPECT_EQ(record_.bytes, at);
    EXPECT_TRUE(record_.patternHeld);
    EXPECT_TRUE(record_.success);
}

TEST_F(WebFrontTest, APeerLeavingMidUploadFinishesTheSinkAsFailed) {
    int fd = Connect();
    ASSERT_TRUE(SendAll(fd, Head("Content-Length: 10000000\r\n") + Pattern(0, 100000)));
    // Gives the front time to read the head and open the sink. Without an open sink there would be
    // no Finish to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(fd);
    ASSERT_TRUE(WaitFinished(1));
    std::lock_guard<std::mutex> lock(record_.mutex);
    EXPECT_EQ(record_.finishes, 1);
    EXPECT_FALSE(record_.success);
}

TEST_F(WebFrontTest, ARefusedOrFailingSinkIsAnswered500AndFinishedOnce) {
    {
        // The lock ends with this block. OpenStandIn takes the same mutex, which is not recursive,
        // so holding it during the request would block the opener.
        std::lock_guard<std::mutex> lock(record_.mutex);
        record_.refuse = true;
    }
    int fd = Connect();
    ASSERT_TRUE(SendAll(fd, Head("Content-Length: 10\r\n") + "0123456789"));
    EXPECT_EQ(ReadStatus(fd), 500) << "refused at open";
    close(fd);
    {
        std::lock_guard<std::mutex> lock(record_.mutex);
        record_.refuse = false;
        // Makes the first write fail. The refused request opened no sink, so writes is still 0
        // here and the sink of the next request makes write number 1.
        record_.failAfterWrites = 1;
    }
    fd = Connect();
    ASSERT_TRUE(SendAll(fd, Head("Content-Length: 300000\r\n")));
    // The result of SendAll is ignored, because the front may close the connection after the
    // failed write while data is still on its way.
    for (uint64_t at = 0; at < 300000; at += 100000) SendAll(fd, Pattern(at, 100000));
    EXPECT_EQ(ReadStatus(fd), 500) << "a failed write";
    close(fd);
    ASSERT_TRUE(WaitFinished(1));
    // WaitFinished returns at the first Finish. The pause leaves time for a wrong second one,
    // which would raise finishes to 2. The refused upload adds none, as it had no sink.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(record_.mutex);
    EXPECT_EQ(record_.finishes, 1);
    EXPECT_FALSE(record_.success);
}

TEST_F(WebFrontTest, AControlBodyPastTheBoundIsRefusedWhileItArrives) {
    int fd = Connect();
    ASSERT_TRUE(SendAll(fd, "POST /upnp/service/ContentDirectory/cds_control HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "SOAPACTION: \"urn:schemas-upnp-org:service:ContentDirectory:1#Browse\"\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n"));
    // 8000 is the chunk size in hex, 32768 bytes, the same as the 0x8000 letters behind it.
    const std::string chunk = "8000\r\n" + std::string(0x8000, 'a') + "\r\n";
    // The clock starts before the sending. The loop below stops only after a chunk that began at
    // or under the bound, so the body ends up larger than the bound. Its SendAll results are
    // ignored, since the front may hang up partway.
    auto start = std::chrono::steady_clock::now();
    // Past the bound, and no end chunk.
    for (size_t sent = 0; sent <= kDlnaWebMaxControlBody; sent += 0x8000) SendAll(fd, chunk);
    int status = ReadStatus(fd);
    // libmicrohttpd 0.9.75 cannot answer before a body it has begun to
    // read ends: the connection is closed (a later version may say 413).
    EXPECT_TRUE(status == 413 || status == 0) << "refused before the body ends: " << status;
    // Shorter than the 3 seconds ReadStatus may wait, so a front that sat waiting for the end of
    // the body would fail here as well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    close(fd);
}

}  // namespace

namespace {

TEST_F(WebFrontTest, ControlBodiesHeldAtOnceAreBounded) {
    // Declares the largest body a single request may have, so each request can claim a full share
    // of what the front will hold.
    const std::string head = "POST /upnp/service/ContentDirectory/cds_control HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "SOAPACTION: \"urn:schemas-upnp-org:service:ContentDirectory:1#Browse\"\r\n"
                             "Content-Length: " + std::to_string(kDlnaWebMaxControlBody) + "\r\n\r\n";
    // How many full-sized bodies fit at once, rounded down; one more must be turned away.
    const size_t fit = kDlnaWebMaxHeldBodies / kDlnaWebMaxControlBody;
    std::vector<int> waiting;
    for (size_t i = 0; i < fit; ++i) {
        waiting.push_back(Connect());
        // Only the first few bytes of the declared body go out. The request stays incomplete and
        // its share stays taken while the connection is open.
        ASSERT_TRUE(SendAll(waiting.back(), head + "<s:Envelope>"));
    }
    // Each of those bodies is counted once its head has been read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int one = Connect();
    // The head is enough: the refusal rests on the declared length, before any byte of the body.
    ASSERT_TRUE(SendAll(one, head));
    EXPECT_EQ(ReadStatus(one), 503) << "the front holds no more";
    close(one);
    // Hanging up must give that share back. The pause after it lets the front notice the closed
    // connection before the next try.
    close(waiting.back());
    waiting.pop_back();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int again = Connect();
    ASSERT_TRUE(SendAll(again, head));
    // Here the timeout is the success: a full front would answer 503 at once, while one that
    // accepted the request stays silent until the body comes.
    EXPECT_EQ(ReadStatus(again, 500), -1) << "room again: the front waits for this body";
    close(again);
    for (int fd : waiting) close(fd);
}

}  // namespace
