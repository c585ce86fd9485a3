// Request paths of the web server (with their query), as a peer's GET
// names them: the server's path forms and ids, and the web server's
// get-info and open with no media provider (descriptions, SCPDs, refusals).
#include <upnp.h>

#include <string>

#include "core/webserver.h"
#include "server/web_media.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string path(reinterpret_cast<const char *>(data), size);
    const char *p = path.c_str();
    DlnaDmsWebPathId(p, 0);
    DlnaDmsWebPathId(p, 1);
    UpnpFileInfo *info = UpnpFileInfo_new();
    DlnaWebGetItemInfo(p, info, nullptr);
    UpnpFileInfo_delete(info);
    if (UpnpWebFileHandle handle = DlnaWebOpen(p, UPNP_READ, nullptr)) {
        char buf[512];
        DlnaWebRead(handle, buf, sizeof buf, nullptr);
        DlnaWebClose(handle, nullptr);
    }
    return 0;
}
