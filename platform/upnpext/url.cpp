// Absolute http URLs taken from peers: scheme, host, port and the path with
// its query. Anything that could change the request line or headers
// (controls, spaces, user info) is refused.
#include <cctype>
#include <string>

#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

bool SafeUrlChar(unsigned char c) { return c > 0x20 && c < 0x7f; }

bool ValidHostName(const std::string &host) {
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!isalnum(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

bool ValidIPv6Literal(const std::string &host) {
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!isxdigit(c) && c != ':' && c != '.') return false;
    return true;
}

bool ParsePort(const std::string &text, unsigned short *port) {
    if (text.empty()) return true;  // "host:" keeps the default
    if (text.size() > 5) return false;
    unsigned value = 0;
    for (unsigned char c : text) {
        if (!isdigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value == 0 || value > 65535) return false;
    *port = static_cast<unsigned short>(value);
    return true;
}

// "host", "host:port", "[v6]" or "[v6]:port".
bool ParseAuthority(const std::string &authority, uri_type *url) {
    if (authority.find('@') != std::string::npos) return false;
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        url->host = authority.substr(1, close - 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        if (!rest.empty()) portText = rest.substr(1);
        if (!ValidIPv6Literal(url->host)) return false;
    } else {
        size_t colon = authority.find(':');
        url->host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
        if (!ValidHostName(url->host)) return false;
    }
    url->port = 80;
    return ParsePort(portText, &url->port);
}

}  // namespace

int http_FixStrUrl(const char *text, size_t length, uri_type *url) {
    if (!text || !url) return UPNP_E_INVALID_PARAM;
    std::string whole(text, length);
    for (unsigned char c : whole)
        if (!SafeUrlChar(c)) return UPNP_E_INVALID_URL;
    static const char kScheme[] = "http://";
    const size_t schemeLength = sizeof kScheme - 1;
    if (whole.size() <= schemeLength) return UPNP_E_INVALID_URL;
    for (size_t i = 0; i < schemeLength; ++i)
        if (tolower(static_cast<unsigned char>(whole[i])) != kScheme[i]) return UPNP_E_INVALID_URL;
    size_t pathStart = whole.find_first_of("/?#", schemeLength);
    std::string authority = whole.substr(schemeLength, pathStart - schemeLength);
    uri_type parsed;
    if (!ParseAuthority(authority, &parsed)) return UPNP_E_INVALID_URL;
    parsed.scheme = "http";
    std::string rest = pathStart == std::string::npos ? "" : whole.substr(pathStart);
    rest = rest.substr(0, rest.find('#'));  // a fragment is never sent
    if (rest.empty() || rest[0] != '/') rest = "/" + rest;
    parsed.pathquery = rest;
    parsed.text = whole;
    *url = std::move(parsed);
    return UPNP_E_SUCCESS;
}

}  // namespace sdk
