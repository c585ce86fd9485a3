// What the server's tests share: a server handle without an SDK device,
// requests driven through the server's dispatch, and a recorder in the
// SDK's place that keeps every event and accepted subscription as a
// subscriber would read it.
#pragma once

#include <gtest/gtest.h>
#include <ixml.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/dms_callbacks.h"
#include "server/dms_device.h"
#include "server/dms_eventing.h"
#include "server/dms_handle.h"
#include "support/action_request.h"
#include "support/ixml_tree.h"
#include "support/netns.h"

namespace servertest {

using Args = std::vector<std::pair<std::string, std::string>>;
using Vars = std::vector<std::pair<std::string, std::string>>;
using Clock = std::chrono::steady_clock;

inline constexpr const char kUdn[] = "uuid:bb5e21ce-2222-11b2-f918-000000000000";

using testsupport::XmlEscape;

// The action element as the SDK hands it over, values escaped as a peer
// sends them.
inline std::string ActionXml(const char *serviceType, const std::string &action, const Args &args) {
    return testsupport::ActionXml(serviceType, action, args);
}

inline const char *ServiceTypeOf(const char *serviceId) {
    if (!std::strcmp(serviceId, kDlnaDmsCdsServiceId)) return kDlnaDmsCdsServiceType;
    if (!std::strcmp(serviceId, kDlnaDmsCmsServiceId)) return kDlnaDmsCmsServiceType;
    if (!std::strcmp(serviceId, kDlnaDmsSrsServiceId)) return kDlnaDmsSrsServiceType;
    return "urn:schemas-upnp-org:service:Unknown:1";
}

inline std::unique_ptr<testsupport::ActionRequest> Dispatch(const char *serviceId, const char *action, const Args &args) {
    auto request = std::make_unique<testsupport::ActionRequest>(
        serviceId, action, ActionXml(ServiceTypeOf(serviceId), action, args).c_str());
    EXPECT_TRUE(request->parsed()) << action;
    DlnaDmsHandleActionRequest(request->get());
    return request;
}

// The (name, text) pairs of a property set, in document order.
inline Vars PropertiesOf(IXML_Document *propertySet) {
    Vars out;
    IXML_Node *root = testsupport::RootElement(propertySet);
    for (IXML_Node *property : testsupport::ChildElements(root))
        for (IXML_Node *variable : testsupport::ChildElements(property))
            out.emplace_back(testsupport::LocalNameOf(variable), testsupport::TextOf(variable));
    return out;
}

// Every event and accepted subscription, printed and parsed back as a
// subscriber sees it.
struct Sent {
    Clock::time_point at;
    std::string serviceId;
    std::string udn;
    Vars vars;
};

class Recorder {
public:
    static Recorder &Get() {
        static Recorder recorder;
        return recorder;
    }
    void Install() {
        Clear();
        DlnaDmsSetEventSender(&kSender);
    }
    static void Uninstall() { DlnaDmsSetEventSender(nullptr); }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
        accepted_.clear();
    }
    std::vector<Sent> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<Sent> Accepted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return accepted_;
    }
    int acceptResult = 0;

private:
    static Sent Record(const char *udn, const char *serviceId, IXML_Document *propertySet) {
        // Printed and parsed again, as it goes over the wire.
        DOMString text = ixmlPrintDocument(propertySet);
        testsupport::IxmlDoc parsed = testsupport::ParseXml(text);
        ixmlFreeDOMString(text);
        EXPECT_NE(parsed, nullptr);
        return Sent{Clock::now(), serviceId, udn, parsed ? PropertiesOf(parsed.get()) : Vars{}};
    }
    static int Notify(UpnpDevice_Handle, const char *udn, const char *serviceId, IXML_Document *propertySet) {
        Sent sent = Record(udn, serviceId, propertySet);
        std::lock_guard<std::mutex> lock(Get().mutex_);
        Get().events_.push_back(std::move(sent));
        return UPNP_E_SUCCESS;
    }
    static int Accept(UpnpDevice_Handle, const char *udn, const char *serviceId, IXML_Document *propertySet,
                      const char *) {
        Sent sent = Record(udn, serviceId, propertySet);
        std::lock_guard<std::mutex> lock(Get().mutex_);
        Get().accepted_.push_back(std::move(sent));
        return Get().acceptResult;
    }
    static constexpr DlnaDmsEventSender kSender{Notify, Accept};

    std::mutex mutex_;
    std::vector<Sent> events_;
    std::vector<Sent> accepted_;
};

// A running server's handle without an SDK device or database.
class ServerHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        ASSERT_EQ(pgstDlnaDmsHdl, nullptr);
        pgstDlnaDmsHdl = static_cast<DlnaDmsHdl *>(calloc(1, sizeof(DlnaDmsHdl)));
        ASSERT_EQ(DlnaDmsAllocChangeLists(pgstDlnaDmsHdl), 0u);
        pgstDlnaDmsHdl->pcUDN = strdup(kUdn);
        pgstDlnaDmsHdl->bIsRunning = 1;
        pgstDlnaDmsHdl->bSharingEnabled = 1;
        Recorder::Get().Install();
        Recorder::Get().acceptResult = 0;
    }
    void TearDown() override {
        Recorder::Uninstall();
        DlnaDmsClearCallbacks();
        std::lock_guard<std::recursive_mutex> lock(gMetaDataMutex);
        DlnaDmsFreeAllTransferIdList();
        DlnaDmsFreeChangeLists(pgstDlnaDmsHdl);
        free(pgstDlnaDmsHdl->pcUDN);
        free(pgstDlnaDmsHdl);
        pgstDlnaDmsHdl = nullptr;
    }
    static DlnaDmsHdl &H() { return *pgstDlnaDmsHdl; }
};

// A server started through the role life cycle with the real SDK on a
// private loopback network, its application directory a fresh one.
class ServerOnLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        DlnaApiSetLogLevel(0);
        DlnaApiSetNetworkInterface("127.0.0.1", testsupport::FreeLoopbackPort());
        char pattern[] = "/tmp/dlna-server-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        appDir_ = pattern;
    }
    void TearDown() override {
        DlnaApiStackDestroy();
        std::error_code ignored;
        if (!appDir_.empty())
            std::filesystem::remove_all(appDir_, ignored);
    }
    int32_t StartServer(uint32_t dbMode = 0) {
        config_ = {dbMode, const_cast<char *>(appDir_.c_str())};
        params_ = {DLNA_STACK_CONFIG, &config_};
        return DlnaApiInitModule(DLNA_INIT_MODE_DMS, &params_);
    }

    std::string appDir_;
    DlnaStackConfig config_{};
    DlnaStackInitParams params_{};
};

}  // namespace servertest
