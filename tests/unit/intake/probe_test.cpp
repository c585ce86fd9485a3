// The FFmpeg probe: what it reads from good files, and that broken,
// truncated, hostile or odd files neither crash nor stall it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "server/media_probe.h"
#include "support/netns.h"
#include "tests/unit/intake/intake_fixture.h"

namespace intake_test {
namespace {

// Probes give up when the server stops: run them as in a running server.
class Probe : public ::testing::Test {
protected:
    void SetUp() override { gbToStopDms = 0; }
    void TearDown() override { gbToStopDms = 1; }
};

// Returns the elapsed time in whole milliseconds and hands the probe's return code back through
// rc, so a caller can check both from one call. The steady clock keeps a change of the system time
// out of the measurement.
int64_t ProbeMs(const std::string &path, uint32_t kind, DlnaDmsProbeResult *out, int32_t *rc) {
    auto start = std::chrono::steady_clock::now();
    *rc = DlnaDmsGetMetadataExtendForDB(path.c_str(), kind, out);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(Probe, WhatGoodFilesTell) {
    const MediaTree &tree = MediaTree::Get();
    if (!tree.Ok())
        GTEST_SKIP() << "no media fixture";
    // One result serves all three probes. The empty artist expected of the film and the empty
    // duration of the photo therefore also show that a probe clears what the one before it stored,
    // here "Artist & Co" and "00:00:03.00".
    DlnaDmsProbeResult r;
    ASSERT_EQ(DlnaDmsGetMetadataExtendForDB(tree.Path("music/song.mp3").c_str(), DLNA_DMS_PROBE_MUSIC, &r), 0);
    EXPECT_EQ(r.artist, "Artist & Co");
    EXPECT_EQ(r.album, "Rock 'n' Roll");
    EXPECT_EQ(r.genre, "Rock");
    EXPECT_NEAR(Seconds(r.duration), 2.0, 0.15);
    ASSERT_EQ(DlnaDmsGetMetadataExtendForDB(tree.Path("video/film.mp4").c_str(), DLNA_DMS_PROBE_VIDEO, &r), 0);
    EXPECT_EQ(r.width, 320u);
    EXPECT_EQ(r.height, 240u);
    EXPECT_EQ(r.duration, "00:00:03.00");
    EXPECT_EQ(r.artist, "");
    ASSERT_EQ(DlnaDmsGetMetadataExtendForDB(tree.Path("photos/pic.jpg").c_str(), DLNA_DMS_PROBE_PHOTO, &r), 0);
    EXPECT_EQ(r.width, 64u);
    EXPECT_EQ(r.height, 48u);
    EXPECT_EQ(r.duration, "") << "photos have none";

    // The argument is in microseconds: 3723450000 is 3723.45 seconds, that is 3600 + 120 + 3.45,
    // hence 01:02:03.45. Hours do not wrap into days: 360000 seconds give 100 hours and a third
    // digit.
    EXPECT_EQ(DlnaDmsFormatDuration(3723450000LL), "01:02:03.45");
    EXPECT_EQ(DlnaDmsFormatDuration(0), "00:00:00.00");
    EXPECT_EQ(DlnaDmsFormatDuration(360000LL * 1000000), "100:00:00.00");
}

TEST_F(Probe, BadFilesEndQuicklyWithNothing) {
    const MediaTree &tree = MediaTree::Get();
    if (!tree.Ok())
        GTEST_SKIP() << "no media fixture";
    const std::string scratch = tree.Scratch("probe");
    std::ifstream film(tree.Path("video/film.mp4"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(film)), std::istreambuf_iterator<char>());
    WriteFile(scratch + "/truncated.mp4", bytes.substr(0, bytes.size() / 3));
    WriteFile(scratch + "/head.mp4", bytes.substr(0, 64));
    WriteFile(scratch + "/empty.mp3", "");
    // A large file of noise: the probe reads a bounded head of it.
    std::string noise(40 * 1024 * 1024, '\0');
    // Sets the first byte of each 4096-byte block to the low eight bits of the block's number and
    // leaves the rest zero; block 257 gets 1 again.
    for (size_t i = 0; i < noise.size(); i += 4096)
        noise[i] = static_cast<char>(i >> 12);
    WriteFile(scratch + "/huge.ts", noise);
    const struct {
        std::string path;
        uint32_t kind;
    } cases[] = {{tree.Path("misc/broken.mp4"), DLNA_DMS_PROBE_VIDEO}, {tree.Path("misc/fake.mp3"), DLNA_DMS_PROBE_MUSIC},
                 {scratch + "/truncated.mp4", DLNA_DMS_PROBE_VIDEO},    {scratch + "/head.mp4", DLNA_DMS_PROBE_VIDEO},
                 {scratch + "/empty.mp3", DLNA_DMS_PROBE_MUSIC},        {scratch + "/huge.ts", DLNA_DMS_PROBE_VIDEO},
                 {scratch, DLNA_DMS_PROBE_PHOTO},                       {scratch + "/missing.jpg", DLNA_DMS_PROBE_PHOTO}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        DlnaDmsProbeResult r;
        int32_t rc = 0;
        EXPECT_LT(ProbeMs(c.path, c.kind, &r, &rc), 3000);
        EXPECT_EQ(r.artist, "");
        // A return code of 0 is allowed, as a damaged file may still be recognised. Only a failed
        // probe has to leave duration and width empty, while the time limit and the empty artist
        // hold for every case.
        if (rc != 0) {
            EXPECT_EQ(r.duration, "");
            EXPECT_EQ(r.width, 0u);
        }
    }
    DlnaDmsProbeResult r;
    EXPECT_NE(DlnaDmsGetMetadataExtendForDB(nullptr, DLNA_DMS_PROBE_MUSIC, &r), 0);
    EXPECT_NE(DlnaDmsGetMetadataExtendForDB(tree.Path("music/song.mp3").c_str(), 7, &r), 0);
    // A stopping server does not wait for probes.
    gbToStopDms = 1;
    // The same song and kind succeed in WhatGoodFilesTell, so the failure here comes from the
    // flag.
    EXPECT_NE(DlnaDmsGetMetadataExtendForDB(tree.Path("music/song.mp3").c_str(), DLNA_DMS_PROBE_MUSIC, &r), 0);
    EXPECT_EQ(r.duration, "");
}

TEST_F(Probe, TagsThatAreNotCleanText) {
    const MediaTree &tree = MediaTree::Get();
    if (!tree.Ok())
        GTEST_SKIP() << "no media fixture";
    const std::string scratch = tree.Scratch("tags");
    const std::string song = scratch + "/odd.mp3";
    // Latin-1 bytes in the artist (no UTF-8), a control character in the album.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-metadata", "artist=Caf\xe9 \xff", "-metadata",
                        "album=Side\x01 A", "-c:a", "libmp3lame", "-id3v2_version", "4", song}));
    DlnaDmsProbeResult r;
    ASSERT_EQ(DlnaDmsGetMetadataExtendForDB(song.c_str(), DLNA_DMS_PROBE_MUSIC, &r), 0);
    // 0xE9 opens a multi-byte sequence in UTF-8 but a space follows, and 0xFF never occurs in it.
    // The artist is dropped whole instead of being repaired, whereas the album loses just its 0x01
    // byte.
    EXPECT_EQ(r.artist, "");
    EXPECT_EQ(r.album, "Side A");
    EXPECT_NEAR(Seconds(r.duration), 1.0, 0.15) << "the file is still described";
}

// FFmpeg can pick a format by content rather than by file name, so a playlist named clip.mp4 could
// make it fetch the segment listed inside. A local listener plays the server and must see no
// connection.
TEST_F(Probe, APlaylistInDisguiseFetchesNothing) {
    REQUIRE_PRIVATE_NETWORK();
    const MediaTree &tree = MediaTree::Get();
    if (!tree.Ok())
        GTEST_SKIP() << "no media fixture";
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(testsupport::FreeLoopbackPort());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // No accept is needed: the kernel completes a connection into the backlog, and poll then
    // reports the listener readable.
    ASSERT_EQ(listen(listener, 4), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/segment.ts";
    const std::string scratch = tree.Scratch("playlist");
    WriteFile(scratch + "/clip.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + url + "\n#EXT-X-ENDLIST\n");

    DlnaDmsProbeResult r;
    int32_t rc = 0;
    EXPECT_LT(ProbeMs(scratch + "/clip.mp4", DLNA_DMS_PROBE_VIDEO, &r, &rc), 3000);
    pollfd pfd{listener, POLLIN, 0};
    // Zero means that the 200 ms passed without a connection; one left waiting by the probe would
    // give 1 at once.
    EXPECT_EQ(poll(&pfd, 1, 200), 0) << "the probe connected to " << url;
    close(listener);
}

}  // namespace
}  // namespace intake_test
