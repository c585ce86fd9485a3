// Several root devices in one process on the stock SDK, and our own SSDP
// NOTIFY sender: real sockets on loopback in the test's own namespace.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/upnpext/upnpext.h"
#include "sdk_fixture.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
using upnpext_test::TestDevice;

class SdkDevicesTest : public upnpext_test::SdkTest {};

// A received SSDP datagram: its first line, its headers (names in upper
// case) and the sender's address.
struct SsdpMessage {
    std::string startLine;
    std::map<std::string, std::string> headers;
    std::string from;
    std::string Get(const std::string &name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

SsdpMessage ParseSsdp(const std::string &text, const std::string &from) {
    SsdpMessage m;
    m.from = from;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t eol = text.find("\r\n", pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 2;
        if (first) {
            m.startLine = line;
            first = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char &c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        m.headers[name] = value;
    }
    return m;
}

// A UDP socket; joined to the SSDP group on loopback for NOTIFYs, or on an
// ephemeral port for the answers to an M-SEARCH.
class SsdpSocket {
public:
    explicit SsdpSocket(bool joinGroup) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(joinGroup ? 1900 : 0);
        addr.sin_addr.s_addr = joinGroup ? htonl(INADDR_ANY) : htonl(INADDR_LOOPBACK);
        ok_ = bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        in_addr loopback{htonl(INADDR_LOOPBACK)};
        if (joinGroup) {
            ip_mreq group{};
            inet_pton(AF_INET, "239.255.255.250", &group.imr_multiaddr);
            group.imr_interface = loopback;
            ok_ = ok_ && setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0;
        } else {
            ok_ = ok_ && setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback) == 0;
        }
    }
    ~SsdpSocket() { close(fd_); }
    bool ok() const { return ok_; }

    void SendToGroup(const std::string &text) {
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_port = htons(1900);
        inet_pton(AF_INET, "239.255.255.250", &group.sin_addr);
        sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr *>(&group), sizeof group);
    }

    // Collects messages until done(messages) or the time is up.
    template <typename Done>
    std::vector<SsdpMessage> Collect(std::chrono::milliseconds limit, Done done) {
        std::vector<SsdpMessage> messages;
        const auto deadline = Clock::now() + limit;
        while (!done(messages)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n <= 0) continue;
            char address[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
            messages.push_back(ParseSsdp(std::string(buf, static_cast<size_t>(n)), address));
        }
        return messages;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

// USNs of the devices that answer an M-SEARCH for ssdp:all within 3 s.
std::set<std::string> SearchAll() {
    SsdpSocket socket(false);
    EXPECT_TRUE(socket.ok());
    socket.SendToGroup(
        "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\nST: ssdp:all\r\n\r\n");
    std::set<std::string> usns;
    for (const auto &m : socket.Collect(std::chrono::milliseconds(2500), [](const auto &) { return false; }))
        if (m.startLine.find("200") != std::string::npos) usns.insert(m.Get("USN"));
    return usns;
}

bool AnyUsnOf(const std::set<std::string> &usns, const std::string &udn) {
    for (const auto &usn : usns)
        if (usn.compare(0, udn.size(), udn) == 0) return true;
    return false;
}

// Posts an action with curl; the HTTP status.
int SoapAction(const std::string &controlURL, const TestDevice &device, const char *action) {
    return testsupport::PostSoap(controlURL, device.serviceType, action,
                                 testsupport::SoapEnvelope(device.serviceType, action, {}))
        .httpStatus;
}

// The description served at url, or "" with the failure.
std::string Fetch(const std::string &url, int *result) {
    char *document = nullptr;
    size_t length = 0;
    *result = sdk::http_Download(url.c_str(), 5, &document, &length, nullptr);
    std::string text = *result == 0 ? std::string(document, length) : "";
    free(document);
    return text;
}

TEST_F(SdkDevicesTest, TwoRootDevicesServeTheirOwnDescriptionsAndTheSurvivorKeepsAnswering) {
    TestDevice server("aaaa1111", "MediaServer", "ConnectionManager");
    TestDevice renderer("bbbb2222", "MediaRenderer", "ConnectionManager");
    ASSERT_EQ(Register(&server), UPNP_E_SUCCESS);
    ASSERT_EQ(Register(&renderer), UPNP_E_SUCCESS);

    int type = 0;
    sdk::Handle_Info serverInfo = Info(server.handle, &type);
    ASSERT_EQ(type, sdk::HND_DEVICE);
    sdk::Handle_Info rendererInfo = Info(renderer.handle, &type);
    ASSERT_EQ(type, sdk::HND_DEVICE);
    EXPECT_EQ(serverInfo.udn, server.udn);
    EXPECT_EQ(rendererInfo.deviceType, renderer.deviceType);
    ASSERT_EQ(rendererInfo.services.size(), 1u);
    EXPECT_EQ(rendererInfo.services[0].serviceId, renderer.serviceId);
    EXPECT_EQ(rendererInfo.services[0].controlURL, renderer.controlURL);
    EXPECT_NE(serverInfo.descriptionURL, rendererInfo.descriptionURL);
    const std::string prefix = ServerRoot() + sdk::kDescriptionPathPrefix;
    for (const auto *info : {&serverInfo, &rendererInfo})
        EXPECT_EQ(info->descriptionURL.compare(0, prefix.size(), prefix), 0) << info->descriptionURL;

    // Each LOCATION serves its own device, with the base URL of the server.
    struct Row {
        const sdk::Handle_Info *info;
        const TestDevice *own;
        const TestDevice *other;
    } rows[] = {{&serverInfo, &server, &renderer}, {&rendererInfo, &renderer, &server}};
    for (const auto &row : rows) {
        int result = -1;
        std::string text = Fetch(row.info->descriptionURL, &result);
        ASSERT_EQ(result, 0) << row.info->descriptionURL;
        EXPECT_NE(text.find(row.own->udn), std::string::npos) << row.info->descriptionURL;
        EXPECT_EQ(text.find(row.other->udn), std::string::npos) << row.info->descriptionURL;
        EXPECT_NE(text.find("<URLBase>" + ServerRoot() + "/</URLBase>"), std::string::npos) << text;
    }

    EXPECT_EQ(SoapAction(ServerRoot() + server.controlURL, server, "GetProtocolInfo"), 200);
    EXPECT_EQ(SoapAction(ServerRoot() + renderer.controlURL, renderer, "GetProtocolInfo"), 200);
    EXPECT_EQ(server.actions, 1);
    EXPECT_EQ(renderer.actions, 1);

    ASSERT_EQ(sdk::UpnpUnRegisterRootDevice(server.handle), UPNP_E_SUCCESS);
    Info(server.handle, &type);
    EXPECT_EQ(type, sdk::HND_INVALID);
    int result = 0;
    Fetch(serverInfo.descriptionURL, &result);
    EXPECT_EQ(result, 404) << "the unregistered device's description is still served";
    Fetch(rendererInfo.descriptionURL, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SoapAction(ServerRoot() + renderer.controlURL, renderer, "GetProtocolInfo"), 200)
        << "the remaining device no longer answers SOAP";
    EXPECT_EQ(renderer.actions, 2);

    std::set<std::string> usns = SearchAll();
    EXPECT_TRUE(AnyUsnOf(usns, renderer.udn)) << "the remaining device no longer answers M-SEARCH";
    EXPECT_FALSE(AnyUsnOf(usns, server.udn)) << "the unregistered device still answers M-SEARCH";

    ASSERT_EQ(sdk::UpnpUnRegisterRootDevice(renderer.handle), UPNP_E_SUCCESS);
    EXPECT_FALSE(AnyUsnOf(SearchAll(), renderer.udn));
}

TEST_F(SdkDevicesTest, AliveAndByeByeCarryEveryTargetWithTheGivenMaxAge) {
    SsdpSocket listener(true);
    ASSERT_TRUE(listener.ok());
    TestDevice device("cccc3333", "MediaServer", "ContentDirectory");
    ASSERT_EQ(Register(&device), UPNP_E_SUCCESS);
    int type = 0;
    const sdk::Handle_Info info = Info(device.handle, &type);
    const std::map<std::string, std::string> expectedUsn = {
        {"upnp:rootdevice", device.udn + "::upnp:rootdevice"},
        {device.udn, device.udn},
        {device.deviceType, device.udn + "::" + device.deviceType},
        {device.serviceType, device.udn + "::" + device.serviceType},
    };

    struct Row {
        int mode;
        const char *nts;
    } rows[] = {{1, "ssdp:alive"}, {-1, "ssdp:byebye"}};
    for (const auto &row : rows) {
        ASSERT_EQ(sdk::AdvertiseAndReply(row.mode, device.handle, 0, nullptr, nullptr, nullptr, nullptr, 1234), 0);
        std::map<std::string, SsdpMessage> byNt;
        listener.Collect(std::chrono::milliseconds(3000), [&](const std::vector<SsdpMessage> &all) {
            for (const auto &m : all)
                if (m.startLine == "NOTIFY * HTTP/1.1" && m.Get("NTS") == row.nts &&
                    m.Get("USN").compare(0, device.udn.size(), device.udn) == 0)
                    byNt[m.Get("NT")] = m;
            return byNt.size() >= expectedUsn.size();
        });
        ASSERT_EQ(byNt.size(), expectedUsn.size()) << row.nts;
        for (const auto &expected : expectedUsn) {
            const SsdpMessage &m = byNt[expected.first];
            EXPECT_EQ(m.Get("USN"), expected.second) << row.nts << " " << expected.first;
            EXPECT_EQ(m.Get("HOST"), "239.255.255.250:1900") << row.nts;
            EXPECT_EQ(m.from, "127.0.0.1") << "sent from the SDK's address";
            if (row.mode == 1) {
                EXPECT_EQ(m.Get("CACHE-CONTROL"), "max-age=1234") << expected.first;
                EXPECT_EQ(m.Get("LOCATION"), info.descriptionURL) << expected.first;
                EXPECT_FALSE(m.Get("SERVER").empty()) << expected.first;
            } else {
                EXPECT_EQ(m.Get("LOCATION"), "") << "bye-bye names no location";
            }
        }
    }
    EXPECT_EQ(sdk::AdvertiseAndReply(1, device.handle + 1000, 0, nullptr, nullptr, nullptr, nullptr, 1800),
              UPNP_E_INVALID_HANDLE);
    EXPECT_EQ(sdk::AdvertiseAndReply(0, device.handle, 0, nullptr, nullptr, nullptr, nullptr, 1800),
              UPNP_E_INVALID_PARAM);
}

TEST_F(SdkDevicesTest, RegistrationRefusesWhatIsNotADeviceDescription) {
    TestDevice device("dddd4444", "MediaServer", "ContentDirectory");
    const std::string good = device.Description();
    struct Row {
        const char *name;
        Upnp_DescType type;
        std::string text;
    } rows[] = {
        {"not XML", UPNPREG_BUF_DESC, "<root><device>"},
        {"no device", UPNPREG_BUF_DESC, "<root xmlns=\"urn:schemas-upnp-org:device-1-0\"/>"},
        {"no UDN", UPNPREG_BUF_DESC, "<root><device><deviceType>x</deviceType></device></root>"},
        {"a URL instead of a buffer", UPNPREG_URL_DESC, "http://127.0.0.1/x.xml"},
    };
    for (const auto &row : rows) {
        UpnpDevice_Handle handle = -1;
        EXPECT_NE(sdk::UpnpRegisterRootDevice2(row.type, row.text.c_str(), row.text.size(), 1,
                                               upnpext_test::TestDeviceCallback, &device, &handle),
                  UPNP_E_SUCCESS)
            << row.name;
    }
    EXPECT_EQ(Register(&device), UPNP_E_SUCCESS) << "a refusal leaves nothing behind";
}

// UDA 1.0 descriptions often carry URLBase: it is replaced by the SDK's own
// (the old element was once freed twice here, killing the process).
TEST_F(SdkDevicesTest, AnOwnUrlBaseIsReplacedByTheServersOne) {
    TestDevice device("eeee5555", "MediaServer", "ConnectionManager");
    std::string text = device.Description();
    const std::string root = "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">";
    text.insert(text.find(root) + root.size(), "<URLBase>http://192.0.2.7:1234/</URLBase>");
    ASSERT_EQ(sdk::UpnpRegisterRootDevice2(UPNPREG_BUF_DESC, text.c_str(), text.size(), 1,
                                           upnpext_test::TestDeviceCallback, &device, &device.handle),
              UPNP_E_SUCCESS);
    int type = 0;
    sdk::Handle_Info info = Info(device.handle, &type);
    ASSERT_EQ(type, sdk::HND_DEVICE);
    int result = -1;
    std::string served = Fetch(info.descriptionURL, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(served.find("192.0.2.7"), std::string::npos) << served;
    const std::string base = "<URLBase>" + ServerRoot() + "/</URLBase>";
    ASSERT_NE(served.find(base), std::string::npos) << served;
    EXPECT_EQ(served.find("<URLBase>", served.find(base) + 1), std::string::npos) << "one URLBase";
    EXPECT_EQ(sdk::UpnpUnRegisterRootDevice(device.handle), UPNP_E_SUCCESS);
}

TEST_F(SdkDevicesTest, ClientHandlesAreRecorded) {
    UpnpClient_Handle client = -1;
    ASSERT_EQ(sdk::UpnpRegisterClient(upnpext_test::TestDeviceCallback, nullptr, &client), UPNP_E_SUCCESS);
    int type = -5;
    Info(client, &type);
    EXPECT_EQ(type, sdk::HND_CLIENT);
    ASSERT_EQ(sdk::UpnpUnRegisterClient(client), UPNP_E_SUCCESS);
    Info(client, &type);
    EXPECT_EQ(type, sdk::HND_INVALID);
}

}  // namespace
