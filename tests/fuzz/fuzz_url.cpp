// The URL fixer: every URL a peer hands over (LOCATION, controlURL,
// CALLBACK, resource URLs) goes through it before use.
#include <string>

#include "platform/upnpext/http_conn.h"
#include "platform/upnpext/upnpext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sdk::uri_type url;
    if (sdk::http_FixStrUrl(reinterpret_cast<const char *>(data), size, &url) != UPNP_E_SUCCESS) return 0;
    // What a request is built from must be sound once the fixer took it.
    if (sdk::internal::ValidRequestUrl(url)) {
        std::string host = sdk::internal::HostHeaderValue(url);
        if (host.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    }
    return 0;
}
