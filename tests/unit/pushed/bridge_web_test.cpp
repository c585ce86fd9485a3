// The stream bridge behind the web server's stream form: a recording's URL
// opens a bridge stream, a seek the application refuses fails the request
// (rather than serving other bytes as the range), and the close releases
// the stream.
#include <sys/socket.h>

#include "core/stream_bridge.h"
#include "core/webserver.h"
#include "server/web_media.h"
#include "tests/unit/intake/intake_fixture.h"
#include "tests/unit/pushed/tv_records.h"

namespace pushed_test {
namespace {

// Pushes one recording and takes it through the web server's open, seek, read and close. The
// bridge functions are registered as the server's media callbacks and the App functions as the
// application behind the bridge, so a request passes both layers and the application's answer has
// to come back through them. This value is what AppSeek returns and the one thing the test varies.
int32_t g_seekResult = 0;

int32_t AppOpen(uint32_t, DlnaStbStreamMediaInfo *, DlnaStbStreamSocketInfo *s, uint32_t) {
    // Nothing listens at this path. The open succeeds all the same, and the missing socket shows
    // at the first read.
    snprintf(s->pcSocketPath, DLNA_STB_STREAM_PATH_LEN, "/nonexistent/stream.sock");
    s->ulReady = 1;
    return 0;
}
int32_t AppSeek(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t) { return g_seekResult; }
int32_t AppClose(uint32_t, uint32_t, uint32_t) { return 0; }

class BridgeBehindWebServer : public intake_test::IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        // The waits belong to the whole process, so TearDown puts the saved ones back for later
        // tests.
        saved_ = DlnaStreamBridgeGetWaits();
        DlnaStreamBridgeSetWaits({200, 200});
        DlnaDmsInstallWebMedia();
        // These four connect the web server to the bridge; the three below connect the bridge to
        // the application.
        DlnaApiRegisterDmsCallback(DLNA_DMS_OPEN_MEDIA_IND, reinterpret_cast<void *>(&DlnaOpenStbStream));
        DlnaApiRegisterDmsCallback(DLNA_DMS_READ_MEDIA_IND, reinterpret_cast<void *>(&DlnaReadStbStream));
        DlnaApiRegisterDmsCallback(DLNA_DMS_SEEK_MEDIA_IND, reinterpret_cast<void *>(&DlnaSeekStbStream));
        DlnaApiRegisterDmsCallback(DLNA_DMS_CLOSE_MEDIA_IND, reinterpret_cast<void *>(&DlnaCloseStbStream));
        DlnaApiRegisterDmsCallback(STREAM_OPEN_IND, reinterpret_cast<void *>(&AppOpen));
        DlnaApiRegisterDmsCallback(STREAM_SEEK_IND, reinterpret_cast<void *>(&AppSeek));
        DlnaApiRegisterDmsCallback(STREAM_CLOSE_IND, reinterpret_cast<void *>(&AppClose));
    }
    void TearDown() override {
        DlnaDmsRemoveWebMedia();
        DlnaStreamBridgeSetWaits(saved_);
        IntakeTest::TearDown();
    }
    DlnaStreamBridgeWaits saved_{};
};

TEST_F(BridgeBehindWebServer, RefusedSeekFailsTheRequest) {
    Pvr pvr;
    ASSERT_EQ(DlnaApiDmsAddMediaFiles(DLNA_DMS_ITEM_TYPE_PVR, 1, pvr.Info()), 0);
    // The URL carries the ObjectId, which is looked up from the recording's application id 300.
    std::string path =
        "/upnp/service/pvr/" + intake_test::One("SELECT ObjectId FROM DLNASingleBoxIDRelationTable WHERE Id = '300'");
    // Both a positive and a negative refusal are tried. Each round opens and closes its own
    // stream, so the open count must go from 1 back to 0 even after a failed seek.
    for (int32_t result : {0, 1, -1}) {
        SCOPED_TRACE(result);
        UpnpWebFileHandle handle = DlnaWebOpen(path.c_str(), UPNP_READ, nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(DlnaStreamBridgeOpenCount(), 1u);
        g_seekResult = result;
        EXPECT_EQ(DlnaWebSeek(handle, 1000, SEEK_CUR, nullptr), result == 0 ? 0 : -1);
        char buf[16];
        EXPECT_EQ(DlnaWebRead(handle, buf, sizeof buf, nullptr), 0) << "no socket behind the path: an empty end";
        EXPECT_EQ(DlnaWebClose(handle, nullptr), 0);
        EXPECT_EQ(DlnaStreamBridgeOpenCount(), 0u);
    }
}

}  // namespace
}  // namespace pushed_test
