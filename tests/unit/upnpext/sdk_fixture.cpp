#include "sdk_fixture.h"

#include <upnptools.h>

#include <string>

#include "support/netns.h"
#include "test_webserver.h"

namespace upnpext_test {

TestDevice::TestDevice(const std::string &name, const std::string &type, const std::string &service)
    : udn("uuid:" + name + "-0000-0000-0000-000000000000"),
      deviceType("urn:schemas-upnp-org:device:" + type + ":1"),
      serviceType("urn:schemas-upnp-org:service:" + service + ":1"),
      serviceId("urn:upnp-org:serviceId:" + service),
      controlURL("/upnp/control/" + name + "/" + service),
      eventURL("/upnp/event/" + name + "/" + service),
      initialEvent("<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\"><e:property><Initial>" + name +
                   "</Initial></e:property></e:propertyset>") {}

std::string TestDevice::Description() const {
    return "<?xml version=\"1.0\"?>\n"
           "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion>"
           "<device><deviceType>" + deviceType + "</deviceType><friendlyName>test " + udn + "</friendlyName>"
           "<manufacturer>tests</manufacturer><modelName>test</modelName><UDN>" + udn + "</UDN>"
           "<serviceList><service><serviceType>" + serviceType + "</serviceType><serviceId>" + serviceId +
           "</serviceId><SCPDURL>/upnp/service/" + udn.substr(5, 8) + "/scpd.xml</SCPDURL>"
           "<controlURL>" + controlURL + "</controlURL><eventSubURL>" + eventURL + "</eventSubURL>"
           "</service></serviceList></device></root>\n";
}

int TestDeviceCallback(Upnp_EventType type, const void *event, void *cookie) {
    auto *device = static_cast<TestDevice *>(cookie);
    if (type == UPNP_CONTROL_ACTION_REQUEST) {
        auto *request = static_cast<UpnpActionRequest *>(const_cast<void *>(event));
        ++device->actions;
        std::string action = UpnpActionRequest_get_ActionName_cstr(request);
        UpnpActionRequest_set_ErrCode(request, UPNP_E_SUCCESS);
        UpnpActionRequest_set_ActionResult(request,
                                           UpnpMakeActionResponse(action.c_str(), device->serviceType.c_str(), 0, nullptr));
    } else if (type == UPNP_EVENT_SUBSCRIPTION_REQUEST) {
        auto *request = static_cast<const UpnpSubscriptionRequest *>(event);
        ++device->subscriptions;
        sdk::UpnpAcceptSubscriptionExt(device->handle, device->udn.c_str(), device->serviceId.c_str(),
                                       device->initialEvent.c_str(), UpnpSubscriptionRequest_get_SID_cstr(request), 1);
    }
    return 0;
}

void SdkTest::SetUp() {
    REQUIRE_PRIVATE_NETWORK();
    port = testsupport::FreeLoopbackPort();
    sdk::SetNetworkInterface("127.0.0.1");
    sdk::SetNetworkPort(port);
    ASSERT_EQ(sdk::UpnpInit(), UPNP_E_SUCCESS);
    ASSERT_EQ(InstallTestWebServer(), UPNP_E_SUCCESS);
}

void SdkTest::TearDown() {
    if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
    devices_.clear();
    sdk::SetNetworkInterface(nullptr);
    sdk::SetNetworkPort(0);
}

TestDevice &SdkTest::AddDevice(const std::string &name, const std::string &type, const std::string &service) {
    return devices_.emplace_back(name, type, service);
}

int SdkTest::Register(TestDevice *device) {
    std::string text = device->Description();
    return sdk::UpnpRegisterRootDevice2(UPNPREG_BUF_DESC, text.c_str(), text.size(), 1, TestDeviceCallback, device,
                                        &device->handle);
}

sdk::Handle_Info SdkTest::Info(int handle, int *type) {
    std::lock_guard<std::mutex> lock(sdk::GlobalHndRWLock);
    sdk::Handle_Info *info = nullptr;
    *type = sdk::GetHandleInfo(handle, &info);
    return info && *type != sdk::HND_INVALID ? *info : sdk::Handle_Info{};
}

std::string SdkTest::ServerRoot() const { return "http://127.0.0.1:" + std::to_string(UpnpGetServerPort()); }

}  // namespace upnpext_test
