// Subscriptions to the server's services: the initial event of each, and
// the subscriptions it refuses.
#include "core/config.h"
#include "server_fixture.h"

namespace servertest {
namespace {

class Subscriptions : public ServerHandleTest {
protected:
    // Protocol info goes first, while the base fixture's state is still there; this runs after
    // each test, also those that never set any.
    void TearDown() override {
        DlnaDmsFreeProtocolInfo();
        ServerHandleTest::TearDown();
    }
    // The subscription's result and what was accepted with it.
    int32_t Subscribe(const char *serviceId, const char *udn = kUdn) {
        // The request belongs to this helper: the handler only borrows it, and it is deleted once
        // the result has been saved.
        UpnpSubscriptionRequest *request = UpnpSubscriptionRequest_new();
        UpnpSubscriptionRequest_strcpy_ServiceId(request, serviceId);
        UpnpSubscriptionRequest_strcpy_UDN(request, udn);
        UpnpSubscriptionRequest_strcpy_SID(request, "uuid:0f0e0d0c-0000-0000-0000-000000000001");
        int32_t result = DlnaDmsHandleSubscribeRequest(request);
        UpnpSubscriptionRequest_delete(request);
        return result;
    }
};

// What the application's subscription slot answers.
struct Decision {
    // Counts how often the slot ran, which tells a refusal by the application from one made before
    // it was asked.
    int calls = 0;
    std::string serviceId;
    int32_t result = 0;
    DlnaParamsList list{nullptr, nullptr, 0};
};
Decision gDecision;

// Copies only the list's two pointers and its count, so the arrays behind gDecision.list must stay
// alive until the handler has returned. The third parameter is ignored.
int32_t Decide(const char *serviceId, DlnaParamsList *initial, uint32_t) {
    gDecision.calls++;
    gDecision.serviceId = serviceId;
    *initial = gDecision.list;
    return gDecision.result;
}

TEST_F(Subscriptions, EachServiceGetsItsInitialVariables) {
    // Values with characters that XML escapes come back as they are.
    const char *source = "http-get:*:video/mp4:DLNA.ORG_PN=A&B<C>,http-get:*:audio/mpeg:*";
    ASSERT_EQ(DlnaApiSetDmsProtocolInfo(source), 0);
    // Above 2147483647 on purpose: printed as a signed 32-bit number it would come out as
    // -294967296 and the first row would fail.
    H().SystemUpdateID = 4000000000u;
    H().StateUpdateID = 7;
    const struct {
        const char *serviceId;
        Vars initial;
    } rows[] = {
        {kDlnaDmsCdsServiceId, {{"SystemUpdateID", "4000000000"}}},
        {kDlnaDmsCmsServiceId, {{"SourceProtocolInfo", source}, {"CurrentConnectionIDs", "0"}, {"SinkProtocolInfo", ""}}},
        {kDlnaDmsSrsServiceId, {{"StateUpdateID", "7"}}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.serviceId);
        // The recorder keeps what earlier rows left, so without this the count of one below would
        // hold for the first row only.
        Recorder::Get().Clear();
        EXPECT_EQ(Subscribe(r.serviceId), 0);
        std::vector<Sent> accepted = Recorder::Get().Accepted();
        // Stops the test here when nothing was accepted, because accepted[0] is read next.
        ASSERT_EQ(accepted.size(), 1u);
        EXPECT_EQ(accepted[0].serviceId, r.serviceId);
        EXPECT_EQ(accepted[0].udn, kUdn);
        EXPECT_EQ(accepted[0].vars, r.initial);
    }
}

TEST_F(Subscriptions, RefusedSubscriptionsAreNotAccepted) {
    EXPECT_EQ(Subscribe(kDlnaDmsCdsServiceId, "uuid:bb5e21ce-1111-11b2-f918-000000000000"), 1) << "foreign UDN";
    H().bIsRunning = 0;
    EXPECT_EQ(Subscribe(kDlnaDmsCdsServiceId), 1) << "stopped server";
    // Running again, so that the next refusal can come only from the SDK's answer and not from the
    // stopped server.
    H().bIsRunning = 1;
    // The recorder still notes a call that it answers with an error, which is why one entry is
    // expected at the end although all three subscriptions return 1.
    Recorder::Get().acceptResult = UPNP_E_INVALID_SID;
    EXPECT_EQ(Subscribe(kDlnaDmsSrsServiceId), 1) << "the SDK refuses";
    // Only the last one reached the SDK.
    EXPECT_EQ(Recorder::Get().Accepted().size(), 1u);
}

TEST_F(Subscriptions, OtherServicesAreTheApplicationsToDecide) {
    const char *vendor = "urn:korvex-com:serviceId:X_Vendor";
    // Nobody decides: not accepted, and not a failure of the server.
    EXPECT_EQ(Subscribe(vendor), 0);
    // Zero alone doesn't show whether a subscription was accepted, so the recorder is asked as
    // well.
    EXPECT_TRUE(Recorder::Get().Accepted().empty());

    // The cast to void * hides the signature from the compiler; Decide has to match what the
    // server calls by hand.
    ASSERT_EQ(DlnaApiRegisterDmsCallback(DLNA_DMS_HANDLE_SUBSCRIBE_IND, reinterpret_cast<void *>(&Decide)), 0);
    char *names[] = {const_cast<char *>("Mode"), const_cast<char *>("Note")};
    char *values[] = {const_cast<char *>("on"), const_cast<char *>("a<b")};
    // gDecision is global, so it is reset before use; names and values are locals that live until
    // the test ends, past the last call of the slot.
    gDecision = Decision{};
    gDecision.list = DlnaParamsList{names, values, 2};
    EXPECT_EQ(Subscribe(vendor), 0);
    EXPECT_EQ(gDecision.serviceId, vendor);
    std::vector<Sent> accepted = Recorder::Get().Accepted();
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].vars, (Vars{{"Mode", "on"}, {"Note", "a<b"}}));

    // The list is still the valid one from above, so the result alone causes this refusal.
    gDecision.result = 1;
    EXPECT_EQ(Subscribe(vendor), 1) << "refused by the application";
    gDecision.result = 0;
    // The result is back to 0 and the count is 2 with no values array, so here the list alone
    // causes the failure.
    gDecision.list = DlnaParamsList{names, nullptr, 2};
    EXPECT_EQ(Subscribe(vendor), 1) << "a list that is not valid";
    EXPECT_EQ(Recorder::Get().Accepted().size(), 1u);
    // Accepted, refused and invalid list make three; the first subscription came before the slot
    // was registered.
    EXPECT_EQ(gDecision.calls, 3);
}

}  // namespace
}  // namespace servertest
