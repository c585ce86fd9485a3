// The media server's upload hooks, read by the web server's write path on
// its own threads while the server installs or clears them.
#include <mutex>

#include "platform/upnpext/upnpext.h"

namespace sdk {

namespace {

std::mutex g_hooksMutex;
UploadStartFn g_uploadStart = nullptr;
UploadFinishFn g_uploadFinish = nullptr;

}  // namespace

void UpnpSetUploadDMSCallback(UploadStartFn start, UploadFinishFn finish) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_uploadStart = start;
    g_uploadFinish = finish;
}

UploadStartFn GetUploadStartCallback() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_uploadStart;
}

UploadFinishFn GetUploadFinishCallback() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_uploadFinish;
}

}  // namespace sdk
