// The HTTP client against a Python peer and against listeners that never
// answer, all on loopback inside the test's own network namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/upnpext/upnpext.h"
#include "support/netns.h"
#include <upnptools.h>

#include "test_peers.h"

namespace {

using Clock = std::chrono::steady_clock;
using upnpext_test::PythonHttpPeer;

// Uses the steady clock, so a change of the system time can't bend the limits below; fractions of
// a millisecond are cut off.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Returns a value, so it can only use EXPECT: after a parse failure the test is marked failed but
// goes on with the url as it is.
sdk::uri_type Url(const std::string &text) {
    sdk::uri_type url;
    EXPECT_EQ(sdk::http_FixStrUrl(text.c_str(), text.size(), &url), 0) << text;
    return url;
}

std::string LoopbackUrl(unsigned short port, const std::string &path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// One Python peer serves the whole suite, so its start-up is paid for once. Tests reach it through
// the static pointer and must not rely on state that another test left in it.
class SdkHttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The namespace has to be entered before the port is picked and the peer started, or both
        // would belong to the outer network. When it can't be entered, peer stays null.
        if (testsupport::EnterPrivateLoopbackNamespace()) peer = new PythonHttpPeer(testsupport::FreeLoopbackPort());
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        // Checked before the peer, since without a private network there is no peer and the
        // assertion below would report the wrong cause.
        REQUIRE_PRIVATE_NETWORK();
        ASSERT_TRUE(peer && peer->ok()) << "the Python peer did not start";
    }
    static PythonHttpPeer *peer;
};
PythonHttpPeer *SdkHttpClientTest::peer = nullptr;

TEST_F(SdkHttpClientTest, DownloadReadsEveryBodyFraming) {
    // The end of the body is found in three ways: by Content-Length, by the last chunk, and by the
    // peer closing the connection.
    struct Row {
        const char *path;
        const char *body;
        const char *contentType;
    } rows[] = {
        {"/length", "hello with a length", "text/xml"},
        {"/chunked", "first,second,third", ""},
        {"/close", "until the end", ""},
    };
    for (const auto &row : rows) {
        char *document = nullptr;
        size_t length = 0;
        // Prefilled so that the empty string expected in two rows proves the client wrote to the
        // buffer when the reply had no type.
        char contentType[256] = "unchanged";
        ASSERT_EQ(sdk::http_Download(peer->Url(row.path).c_str(), 5, &document, &length, contentType), 0) << row.path;
        // The document is the caller's to release with free; taking ownership before the checks
        // releases it on every way out of the loop body.
        std::unique_ptr<char, decltype(&free)> owned(document, free);
        EXPECT_EQ(std::string(document, length), row.body) << row.path;
        // The terminator lies one past the counted length, so callers may treat the document as a
        // C string.
        EXPECT_EQ(document[length], '\0') << row.path;
        EXPECT_STREQ(contentType, row.contentType) << row.path;
    }
}

TEST_F(SdkHttpClientTest, StatusBodiesAndTheCap) {
    // The two calls report a status differently: a download turns 404 into its own result, while
    // an exchange returns 0 and leaves 404 in statusCode. A 204 counts as success for both
    // although it has no body, and a body over the cap fails both with the same error.
    struct Row {
        const char *path;
        int download;      // http_Download's answer
        int exchange;      // http_RequestAndResponse's answer
        int statusCode;    // when the exchange succeeded
    } rows[] = {
        {"/status/404", 404, 0, 404},
        {"/status/500", 500, 0, 500},
        {"/status/204", 0, 0, 204},
        {"/big-length", UPNP_E_OUTOF_BOUNDS, UPNP_E_OUTOF_BOUNDS, 0},
        {"/big-chunked", UPNP_E_OUTOF_BOUNDS, UPNP_E_OUTOF_BOUNDS, 0},
    };
    for (const auto &row : rows) {
        // Starts as null because several rows fail, and free(nullptr) does nothing if the download
        // left the pointer alone.
        char *document = nullptr;
        size_t length = 0;
        EXPECT_EQ(sdk::http_Download(peer->Url(row.path).c_str(), 10, &document, &length, nullptr), row.download)
            << row.path;
        free(document);
        sdk::http_response response;
        EXPECT_EQ(sdk::http_RequestAndResponse(Url(peer->Url(row.path)), sdk::HTTPMETHOD_GET, "", "", 10, &response),
                  row.exchange)
            << row.path;
        if (row.exchange == 0) {
            EXPECT_EQ(response.statusCode, row.statusCode) << row.path;
        }
    }
}

TEST_F(SdkHttpClientTest, HostHeaderNamesTheServerAndItsPort) {
    sdk::http_response response;
    ASSERT_EQ(sdk::http_RequestAndResponse(Url(peer->Url("/host")), sdk::HTTPMETHOD_GET, "", "", 5, &response), 0);
    // The port is part of the expected value because the peer doesn't listen on the default HTTP
    // port.
    EXPECT_EQ(response.body, "127.0.0.1:" + std::to_string(peer->port()));
}

TEST_F(SdkHttpClientTest, HeadGivesHeadersWithoutWaitingForABody) {
    sdk::http_response response;
    // The reply to HEAD announces 19 bytes that never follow. A client that waited for them would
    // run into the 5 second timeout, far beyond the 1000 ms allowed here.
    auto start = Clock::now();
    ASSERT_EQ(sdk::http_RequestAndResponse(Url(peer->Url("/length")), sdk::HTTPMETHOD_HEAD, "", "", 5, &response), 0);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(response.statusCode, 200);
    ASSERT_NE(response.Header("content-length"), nullptr) << "headers are found case-insensitively";
    // The length of "hello with a length", the body that GET returns for the same path.
    EXPECT_EQ(*response.Header("Content-Length"), "19");
    EXPECT_TRUE(response.body.empty());

    sdk::http_response proxied;
    int sinkCalls = 0;
    // State travels through ctx instead of a capture, which keeps the lambda convertible to a
    // plain function pointer.
    auto sink = [](void *ctx, const char *, size_t) {
        ++*static_cast<int *>(ctx);
        return true;
    };
    // The second argument selects HEAD when true; the streamed GET test passes false.
    ASSERT_EQ(sdk::http_OpenHttpGetOrHeadProxy(Url(peer->Url("/length")), true, sink, &sinkCalls, 5, &proxied), 0);
    EXPECT_EQ(proxied.statusCode, 200);
    EXPECT_EQ(sinkCalls, 0);
}

TEST_F(SdkHttpClientTest, PostSendsItsBodyWithItsLength) {
    // The peer echoes the body and reports the length it received, so a loss in either direction
    // shows up.
    const std::string body(100000, 'p');
    sdk::http_response response;
    ASSERT_EQ(sdk::http_RequestAndResponse(Url(peer->Url("/echo")), sdk::HTTPMETHOD_POST,
                                           "Content-Type: application/octet-stream\r\n", body, 5, &response),
              0);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, body);
    ASSERT_NE(response.Header("X-Got-Length"), nullptr);
    EXPECT_EQ(*response.Header("X-Got-Length"), "100000");
}

// Hands out its text in pieces of at most `piece` bytes.
struct PieceSource {
    std::string text;
    size_t piece;
    size_t offset = 0;
    bool failAtEnd = false;
    static ssize_t Read(void *ctx, char *buf, size_t len) {
        auto *s = static_cast<PieceSource *>(ctx);
        // The end is tested first, so failAtEnd reports its error only after the whole text was
        // handed out, when part of the request may already be sent.
        if (s->offset == s->text.size()) return s->failAtEnd ? -1 : 0;
        // The smallest of buffer room, piece size and remaining text, so neither the buffer nor
        // the text is overrun.
        size_t n = std::min({len, s->piece, s->text.size() - s->offset});
        memcpy(buf, s->text.data() + s->offset, n);
        s->offset += n;
        return static_cast<ssize_t>(n);
    }
};

TEST_F(SdkHttpClientTest, StreamedPostsWithAndWithoutAKnownLength) {
    std::string text;
    // Gives 20 + 270 + 3600 + 20000 = 23890 bytes, which takes at least 31 reads in pieces of 777.
    for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ",";
    // A contentLength of -1 means unknown and makes the client send chunks. The last two rows
    // announce 23900 and 23880 bytes for a text of 23890: a source that doesn't match its
    // announced length is a read error, in both directions.
    struct Row {
        const char *name;
        int64_t contentLength;
        bool failAtEnd;
        int result;
        const char *chunked;
    } rows[] = {
        {"known length", static_cast<int64_t>(text.size()), false, 0, "0"},
        {"unknown length goes chunked", -1, false, 0, "1"},
        {"source fails", -1, true, UPNP_E_FILE_READ_ERROR, nullptr},
        {"source shorter than announced", static_cast<int64_t>(text.size()) + 10, false, UPNP_E_FILE_READ_ERROR, nullptr},
        {"source longer than announced", static_cast<int64_t>(text.size()) - 10, false, UPNP_E_FILE_READ_ERROR, nullptr},
    };
    for (const auto &row : rows) {
        // Built anew for each row, because the previous request has moved the offset.
        PieceSource source{text, 777};
        source.failAtEnd = row.failAtEnd;
        sdk::http_response response;
        int ret = sdk::http_PostStream(Url(peer->Url("/echo")), "", row.contentLength, PieceSource::Read, &source, 5,
                                       &response);
        EXPECT_EQ(ret, row.result) << row.name;
        // The failing rows have no reply to compare.
        if (ret != 0) continue;
        EXPECT_EQ(response.statusCode, 200) << row.name;
        EXPECT_EQ(response.body, text) << row.name;
        ASSERT_NE(response.Header("X-Got-Chunked"), nullptr) << row.name;
        EXPECT_EQ(*response.Header("X-Got-Chunked"), row.chunked) << row.name;
    }
}

TEST_F(SdkHttpClientTest, StreamedGetPassesTheBodyToTheSinkAndStopsWhenItSaysSo) {
    std::string received;
    auto collect = [](void *ctx, const char *data, size_t len) {
        static_cast<std::string *>(ctx)->append(data, len);
        return true;
    };
    sdk::http_response response;
    ASSERT_EQ(sdk::http_OpenHttpGetOrHeadProxy(Url(peer->Url("/chunked")), false, collect, &received, 5, &response), 0);
    EXPECT_EQ(received, "first,second,third");
    // A streamed body goes to the sink alone and isn't also collected in the response.
    EXPECT_TRUE(response.body.empty());

    size_t bytes = 0;
    // Returns false as soon as 1048576 bytes have been seen, which asks the client to stop and
    // makes it return UPNP_E_CANCELED.
    auto stopAfterAMegabyte = [](void *ctx, const char *, size_t len) {
        auto *total = static_cast<size_t *>(ctx);
        *total += len;
        return *total < 1024 * 1024;
    };
    EXPECT_EQ(sdk::http_OpenHttpGetOrHeadProxy(Url(peer->Url("/big-chunked")), false, stopAfterAMegabyte, &bytes, 5,
                                               &response),
              UPNP_E_CANCELED);
    // The last piece may carry the total past the megabyte, so the limit leaves room for it while
    // still catching a client that reads on.
    EXPECT_LT(bytes, 3u * 1024 * 1024);
}

TEST_F(SdkHttpClientTest, SilentPeersCostNoMoreThanTheTimeout) {
    upnpext_test::SilentListener silent;
    upnpext_test::FullBacklogListener unanswered;
    // The lower limits show that the client really waited, the upper ones that it didn't wait
    // again. The dribbling peer keeps sending, so a timeout restarted at each read would not end
    // it; the limit has to cover the whole exchange.
    struct Row {
        const char *name;
        std::string url;
        int timeoutSecs;
        long long atLeastMs, atMostMs;
    } rows[] = {
        {"accepts and never answers", LoopbackUrl(silent.port(), "/x"), 1, 900, 2000},
        {"never completes the connection", LoopbackUrl(unanswered.port(), "/x"), 1, 900, 2000},
        {"dribbles its head", peer->Url("/dribble"), 2, 1900, 3000},
    };
    for (const auto &row : rows) {
        sdk::http_response response;
        auto start = Clock::now();
        EXPECT_EQ(sdk::http_RequestAndResponse(Url(row.url), sdk::HTTPMETHOD_GET, "", "", row.timeoutSecs, &response),
                  UPNP_E_TIMEDOUT)
            << row.name;
        long long took = MsSince(start);
        EXPECT_GE(took, row.atLeastMs) << row.name;
        EXPECT_LE(took, row.atMostMs) << row.name;
    }
}

// A SOAP action through the bounded client: what the SDK's send gives back
// for each way it ends, and a silent control URL costs the bound only.
TEST_F(SdkHttpClientTest, BoundedSoapActionEndsLikeTheSdksOwn) {
    upnpext_test::SilentListener silent;
    const char *kType = "urn:schemas-upnp-org:service:AVTransport:1";
    // The action name picks the peer's answer, since three rows share one URL. A fault comes back
    // as its own positive code, here 718, while transport and parse failures are the SDK's error
    // constants.
    struct Row {
        const char *action;
        std::string url;
        int result;
        const char *root;  // the response document's root element, when 0
    } rows[] = {
        {"Play", peer->Url("/soap"), 0, "u:PlayResponse"},
        {"Fail", peer->Url("/soap"), 718, nullptr},
        {"Bare", peer->Url("/soap"), UPNP_E_BAD_RESPONSE, nullptr},
        {"Play", LoopbackUrl(silent.port(), "/soap"), UPNP_E_TIMEDOUT, nullptr},
    };
    for (const auto &row : rows) {
        IXML_Document *action = UpnpMakeAction(row.action, kType, 0, nullptr);
        ASSERT_NE(action, nullptr);
        // Null beforehand, so the failing rows can check that no document is handed out.
        IXML_Document *response = nullptr;
        auto start = Clock::now();
        EXPECT_EQ(sdk::UpnpSendActionBounded(row.url.c_str(), kType, action, 1, &response), row.result) << row.action;
        EXPECT_LE(MsSince(start), 2000) << row.action;
        // The send doesn't take over the action document, so it is freed here for every outcome,
        // before the row branches.
        ixmlDocument_free(action);
        if (!row.root) {
            EXPECT_EQ(response, nullptr) << row.action;
            continue;
        }
        ASSERT_NE(response, nullptr);
        IXML_Node *root = ixmlNode_getFirstChild(reinterpret_cast<IXML_Node *>(response));
        EXPECT_STREQ(ixmlNode_getNodeName(root), row.root);
        // The printed text is allocated by ixml and stays in use by the check below and its
        // failure message, so it is freed only after them.
        DOMString text = ixmlPrintNode(root);
        // Printing escapes the quotes around the header's value, so the search is for &quot; and
        // not for a plain quote.
        const std::string got = std::string("<Got>&quot;") + kType + "#Play&quot;</Got>";  // the SOAPACTION header
        EXPECT_NE(std::string(text).find(got), std::string::npos) << text;
        ixmlFreeDOMString(text);
        ixmlDocument_free(response);
    }
}

TEST_F(SdkHttpClientTest, AClosedPortFailsAtOnce) {
    // Nothing listens on this port, so loopback refuses the connection immediately; the 500 ms
    // limit is far below the timeout of 30 seconds that is passed in.
    unsigned short closed = testsupport::FreeLoopbackPort();
    auto start = Clock::now();
    char *document = nullptr;
    size_t length = 0;
    EXPECT_EQ(sdk::http_Download(LoopbackUrl(closed, "/").c_str(), 30, &document, &length, nullptr),
              UPNP_E_SOCKET_CONNECT);
    EXPECT_LT(MsSince(start), 500);
    // Text that doesn't parse is turned down with an error of its own, distinct from a failed
    // connection.
    EXPECT_EQ(sdk::http_Download("not a url", 30, &document, &length, nullptr), UPNP_E_INVALID_URL);
}

TEST_F(SdkHttpClientTest, HandBuiltUrlsThatWouldBreakTheRequestAreNotSent) {
    // Each row starts from a URL that works and replaces only host and pathquery, so the refusal
    // can be due to nothing else.
    sdk::uri_type good = Url(peer->Url("/length"));
    // These values bypass http_FixStrUrl, so the client has to check them itself. A line end in
    // the path would finish the request line early and let the rest pass as a header.
    struct Row {
        const char *name;
        std::string host, pathquery;
    } rows[] = {
        {"header injected through the path", good.host, "/x HTTP/1.1\r\nX-Evil: 1\r\n"},
        {"line end in the host", "127.0.0.1\r\nX-Evil: 1", "/"},
        {"empty path", good.host, ""},
        {"relative path", good.host, "x"},
        {"empty host", "", "/"},
    };
    for (const auto &row : rows) {
        sdk::uri_type url = good;
        url.host = row.host;
        url.pathquery = row.pathquery;
        sdk::http_response response;
        EXPECT_EQ(sdk::http_RequestAndResponse(url, sdk::HTTPMETHOD_GET, "", "", 5, &response), UPNP_E_INVALID_PARAM)
            << row.name;
        EXPECT_EQ(sdk::http_OpenHttpGetOrHeadProxy(url, true, nullptr, nullptr, 5, &response), UPNP_E_INVALID_PARAM)
            << row.name;
        // The probe builds a request from the same fields, so it must refuse them too.
        EXPECT_EQ(sdk::HttpUpnpCheckDevIsConnect(url), UPNP_E_INVALID_PARAM) << row.name;
    }
}

}  // namespace
