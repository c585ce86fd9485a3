// Minimal virtual-directory callbacks for the SDK tests: they serve the
// layer's in-memory descriptions (GetDescriptionForPath) and one endless
// stream, and end every read once the SDK's finish is prepared, as the
// stack's own web server does.
#pragma once

namespace upnpext_test {

constexpr const char *kEndlessStreamPath = "/upnp/service/endless";

// Enables the SDK's web server with these callbacks and the virtual
// directory "/upnp/service". 0 or the SDK's error.
int InstallTestWebServer();

}  // namespace upnpext_test
