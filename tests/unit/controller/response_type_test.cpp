// The response classifier over all its rows.
#include <gtest/gtest.h>

#include <string>

#include "controller/dmc_response.h"
#include "support/ixml_tree.h"

namespace {

// Feeds small SOAP answers to DlnaDmcGetActionResType and compares the response codes. Envelope
// builds the XML text, and Classify parses it and passes the document on together with the service
// type that was called. Three inputs thus decide a result: the element name, the namespace it is
// answered in and the called service. The first test lets the last two agree for each known
// response, and the second makes them differ or uses names that have no code.
const std::string kPrefix = "urn:schemas-upnp-org:service:";
// These are built from kPrefix, so they must stay below it: objects in one source file are
// initialised in the order they are defined.
const std::string CDS = kPrefix + "ContentDirectory:1", AVT = kPrefix + "AVTransport:1",
                  RCS = kPrefix + "RenderingControl:1", CMS = kPrefix + "ConnectionManager:1",
                  SRS = kPrefix + "ScheduledRecording:2", RUIC = kPrefix + "RemoteUIClient:1",
                  RCU = kPrefix + "RUIRCUClient:1", KEY = kPrefix + "X-DVQ_RemoteControl:1";

// The namespace is bound to the prefix u on the response element itself, so a test can vary it
// without touching the SOAP envelope around it.
std::string Envelope(const std::string &element, const std::string &ns) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><u:" + element +
           " xmlns:u=\"" + ns + "\"><Out>1</Out></u:" + element + "></s:Body></s:Envelope>";
}

// A parse failure is recorded but does not stop the call: the classifier then gets a null
// document, for which it answers DLNA_DMC_RES_UNKNOWN. The document is freed on return, which is
// fine because only a number leaves this function.
uint32_t Classify(const std::string &element, const std::string &ns, const std::string &called) {
    auto doc = testsupport::ParseXml(Envelope(element, ns).c_str());
    EXPECT_TRUE(doc);
    return DlnaDmcGetActionResType(doc.get(), called.c_str());
}

// Each row uses its service both as the answer's namespace and as the called type. The codes run
// from 0 to 46 with 1 left out, which makes the 46 rows that the static_assert counts. A new
// response code needs a row here and a new count there.
TEST(ResponseType, EveryRowInTheServiceItBelongsTo) {
    const struct {
        const char *element;
        const std::string &service;
        uint32_t code;
    } kRows[] = {
        {"BrowseResponse", CDS, 0},
        {"CreateRecordScheduleResponse", SRS, 38},
        {"DeleteRecordScheduleResponse", SRS, 40},
        {"BrowseRecordSchedulesResponse", SRS, 39},
        {"GetRecordScheduleCapabilitiesResponse", SRS, 42},
        {"GetDiskSpaceResponse", SRS, 43},
        {"DisableRecordScheduleResponse", SRS, 44},
        {"EnableRecordScheduleResponse", SRS, 45},
        {"SetAVTransportURIResponse", AVT, 2},
        {"SetNextAVTransportURIResponse", AVT, 14},
        {"PlayResponse", AVT, 3},
        {"StopResponse", AVT, 4},
        {"GetTransportInfoResponse", AVT, 5},
        {"PauseResponse", AVT, 6},
        {"GetProtocolInfoResponse", CMS, 7},
        {"SetVolumeResponse", RCS, 8},
        {"SetMuteResponse", RCS, 9},
        {"GetVolumeResponse", RCS, 10},
        {"GetMuteResponse", RCS, 11},
        {"SeekResponse", AVT, 12},
        {"GetPositionInfoResponse", AVT, 13},
        {"SearchResponse", CDS, 15},
        {"GetFeatureListResponse", CDS, 37},
        {"CreateObjectResponse", CDS, 16},
        {"DestroyObjectResponse", CDS, 17},
        {"MoveObjectResponse", CDS, 18},
        {"ImportResourceResponse", CDS, 19},
        {"ExportResourceResponse", CDS, 20},
        {"StopTransferResourceResponse", CDS, 21},
        {"GetTransferProgressResponse", CDS, 22},
        {"X_AddContainerResponse", CDS, 24},
        {"X_DeleteContainerResponse", CDS, 29},
        {"X_UpdateContainerResponse", CDS, 30},
        {"X_UpdateItemResponse", CDS, 31},
        {"QueryChannelUsabilityResponse", CDS, 32},
        {"GetDeviceProfileResponse", RUIC, 25},
        {"DisConnectResponse", RUIC, 26},
        {"ConnectResponse", RUIC, 27},
        {"SendKeyEventResponse", RCU, 34},
        {"SendTextEventResponse", RCU, 33},
        {"GetTextValueResponse", RCU, 35},
        {"GetCursorStatusResponse", RCU, 36},
        {"GetKorvexIdResponse", AVT, 28},
        {"X_DVQ_RemoteKeyResponse", KEY, 41},
        {"GetSearchCapabilitiesResponse", CDS, 46},
        {"SetTransformsResponse", RCS, 23},
    };
    static_assert(sizeof kRows / sizeof kRows[0] == 46, "every row");
    for (const auto &row : kRows)
        EXPECT_EQ(Classify(row.element, row.service, row.service), row.code) << row.element;
}

TEST(ResponseType, NamespaceVersionsPrefixesAndMisses) {
    const uint32_t kNone = DLNA_DMC_RES_UNKNOWN;
    // The version at the end of a service type does not matter: an answer in ContentDirectory:3 to
    // a call on ContentDirectory:1 still gives 0. The service itself must agree with the called
    // one, even for GetDeviceProfile, which two services offer: called on RUIRCUClient it gives 25
    // only when answered in that namespace.
    const struct {
        const char *label;
        std::string element, ns, called;
        uint32_t code;
    } kCases[] = {
        {"another version of the called service", "BrowseResponse", kPrefix + "ContentDirectory:3", CDS, 0},
        {"called version 2, answered in version 1", "PlayResponse", AVT, kPrefix + "AVTransport:2", 3},
        {"response of another service than the one called", "BrowseResponse", CDS, AVT, kNone},
        {"right name, namespace of another service", "PlayResponse", RCS, AVT, kNone},
        {"GetDeviceProfile called on RUIRCUClient", "GetDeviceProfileResponse", RCU, RCU, 25},
        {"GetDeviceProfile called on RUIRCUClient, answered as RemoteUIClient", "GetDeviceProfileResponse", RUIC,
         RCU, kNone},
        {"GetSearchCapabilities of ContentDirectory:2", "GetSearchCapabilitiesResponse",
         kPrefix + "ContentDirectory:2", kPrefix + "ContentDirectory:2", 46},
        {"no known element", "FrobnicateResponse", CDS, CDS, kNone},
        {"an action, not its response", "Browse", CDS, CDS, kNone},
    };
    for (const auto &c : kCases) EXPECT_EQ(Classify(c.element, c.ns, c.called), c.code) << c.label;
    // Without a document the result is the unknown code, so a caller need not test for null first.
    EXPECT_EQ(DlnaDmcGetActionResType(nullptr, CDS.c_str()), kNone);
}

}  // namespace
