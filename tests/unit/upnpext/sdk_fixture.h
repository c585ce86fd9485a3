// The SDK brought up through the layer on 127.0.0.1 inside the test's own
// namespace, with the test web server; and root devices to register.
#pragma once

#include <gtest/gtest.h>
#include <upnp.h>

#include <atomic>
#include <list>
#include <string>

#include "platform/upnpext/upnpext.h"

namespace upnpext_test {

// One root device with one service; every path is its own.
struct TestDevice {
    std::string udn;
    std::string deviceType;
    std::string serviceType;
    std::string serviceId;
    std::string controlURL;
    std::string eventURL;
    UpnpDevice_Handle handle = -1;
    std::atomic<int> actions{0};
    std::atomic<int> subscriptions{0};
    // Text property set accepted with each subscription (isText = 1).
    std::string initialEvent;

    TestDevice(const std::string &name, const std::string &type, const std::string &service);
    std::string Description() const;
};

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A device that lives until the SDK has finished: the SDK's threads
    // read its texts through the callback's cookie up to then.
    TestDevice &AddDevice(const std::string &name, const std::string &type, const std::string &service);
    // Registers through the layer (buffer description, base URL set).
    int Register(TestDevice *device);
    // What the layer's registry says of a device handle (under its lock).
    sdk::Handle_Info Info(int handle, int *type);
    std::string ServerRoot() const;
    unsigned short port = 0;

private:
    std::list<TestDevice> devices_;
};

// The device callback used for every TestDevice: answers every action
// with an empty response, accepts every subscription with initialEvent.
int TestDeviceCallback(Upnp_EventType type, const void *event, void *cookie);

}  // namespace upnpext_test
