// The built-in service descriptions (SCPD texts) of the library's eight
// services. The web server serves them from memory at their exact paths;
// the control points parse them for the library's own services.
#pragma once

#include <cstddef>

struct DlnaScpdEntry {
    const char *path;       // exact request path, e.g. "/upnp/service/cds.xml"
    const char *serviceId;  // full serviceId of the service it describes
    const char *text;       // NUL-terminated, static
    size_t length;          // strlen(text), fixed at build time
};

// Entry whose path equals path exactly (case-sensitive, no query), or nullptr.
const DlnaScpdEntry *DlnaFindScpd(const char *path);

// Entry of the service with that full serviceId ("urn:upnp-org:serviceId:AVTransport"),
// or nullptr. The server's and the renderer's ConnectionManager share one text.
const DlnaScpdEntry *DlnaFindScpdByServiceId(const char *serviceId);

// All entries, for iteration: *count gets their number.
const DlnaScpdEntry *DlnaScpdEntries(size_t *count);
