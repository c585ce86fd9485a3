/*
 * Connects libupnp's virtual-directory callbacks to in-memory content. A request is first
 * described by GetInfo, then Open allocates an OpenFile that serves as the handle for Read and
 * Seek until Close deletes it. Ordinary files read from their own text and position, while the
 * endless stream generates its bytes and keeps no position. InstallTestWebServer registers all of
 * this.
 */
#include "test_webserver.h"

#include <upnp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/upnpext/upnpext.h"

namespace upnpext_test {

namespace {

struct OpenFile {
    std::string text;
    size_t position = 0;
    bool endless = false;
};

int GetInfo(const char *path, UpnpFileInfo *info, const void *) {
    std::string text;
    if (sdk::GetDescriptionForPath(path, &text)) {
        UpnpFileInfo_set_FileLength(info, static_cast<off_t>(text.size()));
        UpnpFileInfo_set_ContentType(info, "text/xml");
    } else if (strcmp(path, kEndlessStreamPath) == 0) {
        // An endless body has no length to announce, so it is sent chunked.
        UpnpFileInfo_set_FileLength(info, UPNP_USING_CHUNKED);
        UpnpFileInfo_set_ContentType(info, "application/octet-stream");
    } else {
        return -1;
    }
    UpnpFileInfo_set_IsDirectory(info, 0);
    UpnpFileInfo_set_IsReadable(info, 1);
    UpnpFileInfo_set_LastModified(info, 0);
    return 0;
}

// The text is fetched into the handle, so later reads don't look the description up again. Writing
// modes and unknown paths yield a null handle, with nothing left allocated.
UpnpWebFileHandle Open(const char *path, enum UpnpOpenFileMode mode, const void *) {
    if (mode != UPNP_READ) return nullptr;
    auto *file = new OpenFile;
    if (strcmp(path, kEndlessStreamPath) == 0) {
        file->endless = true;
    } else if (!sdk::GetDescriptionForPath(path, &file->text)) {
        delete file;
        return nullptr;
    }
    return file;
}

int Read(UpnpWebFileHandle handle, char *buf, size_t length, const void *) {
    // Returning 0 means end of file. Without this check the endless stream would never end, and a
    // transfer could go on during the SDK's finish.
    if (sdk::UpnpIsFinishing()) return 0;
    auto *file = static_cast<OpenFile *>(handle);
    if (file->endless) {
        // At most 16384 bytes every 5 ms limits the stream to roughly 3 MB per second, so it
        // doesn't spin at full speed.
        size_t n = length < 16384 ? length : 16384;
        memset(buf, 'e', n);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return static_cast<int>(n);
    }
    // Position never exceeds the size, so the subtraction can't wrap. A 10-byte text read 4 bytes
    // at a time gives 4, 4, 2 and then 0.
    size_t n = std::min(length, file->text.size() - file->position);
    memcpy(buf, file->text.data() + file->position, n);
    file->position += n;
    return static_cast<int>(n);
}

int Write(UpnpWebFileHandle, char *, size_t, const void *) { return -1; }

int Seek(UpnpWebFileHandle handle, off_t offset, int origin, const void *) {
    auto *file = static_cast<OpenFile *>(handle);
    off_t base = origin == SEEK_CUR ? static_cast<off_t>(file->position)
                 : origin == SEEK_END ? static_cast<off_t>(file->text.size()) : 0;
    off_t target = base + offset;
    // The end itself is a valid target, but nothing beyond it, which keeps the remaining length in
    // Read from going negative. In a 100-byte text, SEEK_END with -10 leads to 90. The endless
    // stream has an empty text, so only target 0 is accepted.
    if (target < 0 || target > static_cast<off_t>(file->text.size())) return -1;
    file->position = static_cast<size_t>(target);
    return 0;
}

int Close(UpnpWebFileHandle handle, const void *) {
    delete static_cast<OpenFile *>(handle);
    return 0;
}

}  // namespace

int InstallTestWebServer() {
    // Each step runs only if the ones before it succeeded, so the first error is the one returned.
    // Steps already done are not undone.
    int ret = UpnpEnableWebserver(1);
    if (ret == UPNP_E_SUCCESS) ret = UpnpSetWebServerRootDir("/upnp");
    if (ret == UPNP_E_SUCCESS) ret = UpnpVirtualDir_set_GetInfoCallback(GetInfo);
    if (ret == UPNP_E_SUCCESS) ret = UpnpVirtualDir_set_OpenCallback(Open);
    if (ret == UPNP_E_SUCCESS) ret = UpnpVirtualDir_set_ReadCallback(Read);
    if (ret == UPNP_E_SUCCESS) ret = UpnpVirtualDir_set_WriteCallback(Write);
    if (ret == UPNP_E_SUCCESS) ret = UpnpVirtualDir_set_SeekCallback(Seek);
    if (ret == UPNP_E_SUCCESS) ret = UpnpVirtualDir_set_CloseCallback(Close);
    if (ret == UPNP_E_SUCCESS) ret = UpnpAddVirtualDir("/upnp/service", nullptr, nullptr);
    return ret;
}

}  // namespace upnpext_test
