// Reachability probe for heart-beats: the peer must accept a connection
// and start an HTTP answer to a HEAD of the URL, all within a few seconds.
// Any status counts; a device that answers at all is alive.
#include <string>

#include "platform/upnpext/http_conn.h"
#include "platform/upnpext/http_message.h"
#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

constexpr auto kProbeConnect = std::chrono::seconds(2);
constexpr auto kProbeTotal = std::chrono::seconds(4);

}  // namespace

int HttpUpnpCheckDevIsConnect(const uri_type &url) {
    if (!internal::ValidRequestUrl(url)) return UPNP_E_INVALID_PARAM;
    const auto start = internal::HttpClock::now();
    internal::HttpConnection conn;
    int ret = conn.Connect(url, start + kProbeConnect);
    if (ret != UPNP_E_SUCCESS) return ret;
    std::string request = "HEAD " + url.pathquery + " HTTP/1.1\r\nHost: " + internal::HostHeaderValue(url) +
                          "\r\nConnection: close\r\n\r\n";
    ret = conn.SendAll(request.data(), request.size(), start + kProbeTotal);
    if (ret != UPNP_E_SUCCESS) return ret;
    http_response response;
    return internal::ReadResponseHead(conn, start + kProbeTotal, &response);
}

}  // namespace sdk
