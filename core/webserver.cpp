#include "core/webserver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/config.h"
#include "core/log.h"
#include "core/scpd_texts.h"
#include "core/web_upload.h"

namespace {

// Quirks of the stock SDK's web server that shape these callbacks:
// - a Range request calls seek(offset, SEEK_CUR) and takes any non-zero
//   result as a failure: seek answers 0 on success;
// - a negative read result is taken as a huge size: read answers 0;
// - get-info's content type must never be NULL.

enum class Storage { LocalFile, Memory, Stream, Upload };

struct DlnaWebHandle {
    Storage storage = Storage::LocalFile;
    std::string path;
    int fd = -1;
    // Memory: the text (static, or owned in ownedText), offset and length.
    const char *text = nullptr;
    std::string ownedText;
    uint64_t offset = 0;
    uint64_t length = 0;
    // Streams.
    uint32_t mediaId = 0;
    uint32_t instanceId = 0;
    bool compressedCopy = false;
    // Uploads.
    int32_t objectId = 0;
    uint32_t itemUpdatedId = 0;
    bool writeFailed = false;
    std::shared_ptr<DlnaWebMediaProvider> provider;
};

std::mutex g_providerMutex;
std::shared_ptr<DlnaWebMediaProvider> g_provider;
std::atomic<uint32_t> gInstanceId{1};

std::shared_ptr<DlnaWebMediaProvider> CurrentProvider() {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    return g_provider;
}

bool Contains(const char *path, const char *part) { return std::strstr(path, part) != nullptr; }

// The file of a "/upnp/service/des/<name>" request inside the description
// directory; "" when none is configured or the name would leave it.
std::string DescriptionFilePath(const char *path) {
    std::string dir = DlnaGetDesPath();
    if (dir.empty()) return "";
    const char *name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return "";
    return dir + name;
}

void SetContent(UpnpFileInfo *info, const std::string &contentType, const std::string &fourthField) {
    UpnpFileInfo_set_ContentType(info, contentType.empty() ? "application/octet-stream" : contentType.c_str());
    if (!fourthField.empty()) {
        std::string header = "contentFeatures.dlna.org: " + fourthField + "\r\n";
        UpnpFileInfo_set_ExtraHeaders(info, header.c_str());
    }
}

void SetMemoryInfo(UpnpFileInfo *info, size_t length) {
    UpnpFileInfo_set_FileLength(info, static_cast<off_t>(length));
    UpnpFileInfo_set_ContentType(info, kDlnaXmlContentType);
}

// Length, time and readability of a local file. 0, or -1 when missing or
// not a regular file (a directory, a FIFO or a device serves nothing).
int SetFileInfo(UpnpFileInfo *info, const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        DLNA_LLOGE("stat() call failed for file: %s  ", path.c_str());
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        DLNA_LLOGE("not a regular file: %s", path.c_str());
        return -1;
    }
    if (access(path.c_str(), R_OK) != 0) {
        DLNA_LLOGE("FIle: %s is not accessible ", path.c_str());
        if (errno != EACCES) return -1;
        UpnpFileInfo_set_IsReadable(info, 0);
    }
    UpnpFileInfo_set_FileLength(info, st.st_size);
    UpnpFileInfo_set_LastModified(info, st.st_mtime);
    UpnpFileInfo_set_IsDirectory(info, 0);
    return 0;
}

int GetMediaInfo(const char *path, UpnpFileInfo *info) {
    std::shared_ptr<DlnaWebMediaProvider> provider = CurrentProvider();
    DlnaWebMediaSource source;
    if (!provider || !std::strchr(path, '/') || !Contains(path, "/upnp/service") ||
        provider->Resolve(path, false, &source) != 0) {
        // A path this server does not serve (a 404 for the peer), not a fault.
        DLNA_LLOGI("Metadata Error, unable to find complete path of the file or mime type. Reason could be wrong "
                   "id or id which is not shareable.");
        return -1;
    }
    if (source.kind == DlnaWebMediaSource::Stream) {
        UpnpFileInfo_set_FileLength(info, static_cast<off_t>(source.streamLength));
        UpnpFileInfo_set_LastModified(info, source.lastModified);
    } else if (SetFileInfo(info, source.path) != 0) {
        return -1;
    }
    SetContent(info, source.contentType, source.fourthField);
    return 0;
}

DlnaWebHandle *OpenMemory(const char *path, const char *text, size_t length) {
    auto *handle = new DlnaWebHandle;
    handle->storage = Storage::Memory;
    handle->path = path;
    handle->text = text;
    handle->length = length;
    return handle;
}

DlnaWebHandle *OpenLocalFile(const std::string &path) {
    // Non-blocking, so that a FIFO put in a file's place cannot hold the
    // SDK's thread in open(); only a regular file is served.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        DLNA_LLOGE("open System call failed to open the file %s in either of the "
                   "O_RDONLY/O_NONBLOCK/O_SYNC/O_NDELAY Mode",
                   path.c_str());
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        DLNA_LLOGE("not a regular file: %s", path.c_str());
        close(fd);
        return nullptr;
    }
    auto *handle = new DlnaWebHandle;
    handle->storage = Storage::LocalFile;
    handle->path = path;
    handle->fd = fd;
    return handle;
}

DlnaWebHandle *OpenMedia(const char *path) {
    if (!std::strchr(path, '/')) {
        DLNA_LLOGE("Filepath (%s) is not valid. Must have '/' ", path);
        return nullptr;
    }
    if (!Contains(path, "/upnp/service")) {
        DLNA_LLOGE("wrong url, must contain %s  in url", "/upnp/service");
        return nullptr;
    }
    std::shared_ptr<DlnaWebMediaProvider> provider = CurrentProvider();
    DlnaWebMediaSource source;
    if (!provider || provider->Resolve(path, true, &source) != 0) {
        DLNA_LLOGI("Metadata Error, unable to find complete path of the file ");
        return nullptr;
    }
    if (source.kind == DlnaWebMediaSource::Stream) {
        auto *handle = new DlnaWebHandle;
        handle->storage = Storage::Stream;
        handle->path = source.path;
        handle->mediaId = source.mediaId;
        handle->instanceId = gInstanceId.fetch_add(1);
        handle->provider = provider;
        if (provider->OpenStream(handle->instanceId, source) != 0) {
            delete handle;
            return nullptr;
        }
        return handle;
    }
    DlnaWebHandle *handle = OpenLocalFile(source.path);
    if (handle) {
        handle->compressedCopy = source.compressedCopy;
        handle->provider = provider;
    } else if (source.compressedCopy) {
        provider->ReleaseCompressedCopy(source.path);
    }
    return handle;
}

// An HTTP POST into the web server: the media server's upload hook names
// the file that receives the body.
DlnaWebHandle *OpenUpload(const char *path) {
    sdk::UploadStartFn start = sdk::GetUploadStartCallback();
    if (!start) return nullptr;
    char *filePath = nullptr;
    int32_t objectId = 0;
    uint32_t itemUpdatedId = 0;
    if (start(path, &filePath, &objectId, &itemUpdatedId) != 0 || !filePath) {
        std::free(filePath);
        return nullptr;
    }
    int fd = open(filePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        DLNA_LLOGE("cannot open upload file %s", filePath);
        std::free(filePath);
        if (sdk::UploadFinishFn finish = sdk::GetUploadFinishCallback()) finish(objectId, itemUpdatedId, 0);
        return nullptr;
    }
    auto *handle = new DlnaWebHandle;
    handle->storage = Storage::Upload;
    handle->path = filePath;
    handle->fd = fd;
    handle->objectId = objectId;
    handle->itemUpdatedId = itemUpdatedId;
    std::free(filePath);
    return handle;
}

int SeekMemory(DlnaWebHandle *handle, off_t offset, int origin) {
    int64_t target;
    switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(handle->offset) + offset; break;
    case SEEK_END:
        if (offset != 0) {
            DLNA_LLOGE("Cannot seek to end of File:%s Error:%s", handle->path.c_str(), std::strerror(EINVAL));
            return -1;
        }
        target = static_cast<int64_t>(handle->length);
        break;
    default: DLNA_LLOGE("Seek Mode %d is invalid one", origin); return -1;
    }
    if (target < 0 || static_cast<uint64_t>(target) > handle->length) {
        DLNA_LLOGE("Seek failure for file:%s: Error:%s", handle->path.c_str(), std::strerror(EINVAL));
        return -1;
    }
    handle->offset = static_cast<uint64_t>(target);
    return 0;
}

}  // namespace

void DlnaWebSetMediaProvider(std::shared_ptr<DlnaWebMediaProvider> provider) {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_provider = std::move(provider);
}

DlnaWebBody DlnaWebDescribe(UpnpWebFileHandle fileHandle) {
    auto *handle = static_cast<DlnaWebHandle *>(fileHandle);
    DlnaWebBody body;
    if (!handle) return body;
    switch (handle->storage) {
    case Storage::LocalFile:
        body.kind = DlnaWebBody::File;
        body.fd = handle->fd;
        break;
    case Storage::Memory:
        body.kind = DlnaWebBody::Memory;
        body.text = handle->text;
        body.length = handle->length;
        break;
    default: break;
    }
    return body;
}

int DlnaWebGetItemInfo(const char *path, UpnpFileInfo *info, const void *) {
    if (!path || !info) {
        DLNA_LLOGE("Invalid Paremeters (NULL) has been passed pcFileName=%s, pstFileInfo=%p", path ? path : "",
                   static_cast<void *>(info));
        return -1;
    }
    UpnpFileInfo_set_LastModified(info, 0);
    UpnpFileInfo_set_IsDirectory(info, 0);
    UpnpFileInfo_set_IsReadable(info, 1);

    std::string description;
    if (sdk::GetDescriptionForPath(path, &description)) {
        SetMemoryInfo(info, description.size());
        return 0;
    }
    if (const DlnaScpdEntry *scpd = DlnaFindScpd(path)) {
        SetMemoryInfo(info, scpd->length);
        return 0;
    }
    if (Contains(path, "/upnp/service/des")) {
        std::string file = DescriptionFilePath(path);
        if (file.empty() || SetFileInfo(info, file) != 0) return -1;
        UpnpFileInfo_set_ContentType(info, kDlnaXmlContentType);
        return 0;
    }
    return GetMediaInfo(path, info);
}

UpnpWebFileHandle DlnaWebOpen(const char *path, enum UpnpOpenFileMode mode, const void *) {
    if (!path) {
        DLNA_LLOGE("Invalid Parameters hasbeen passed pcFileName=%p, enMode=%d", static_cast<const void *>(path),
                   static_cast<int>(mode));
        return nullptr;
    }
    if (mode == UPNP_WRITE) return OpenUpload(path);
    if (mode != UPNP_READ) return nullptr;

    std::string description;
    if (sdk::GetDescriptionForPath(path, &description)) {
        DlnaWebHandle *handle = OpenMemory(path, nullptr, description.size());
        handle->ownedText = std::move(description);
        handle->text = handle->ownedText.data();
        return handle;
    }
    if (Contains(path, "/upnp/service/des")) {
        std::string file = DescriptionFilePath(path);
        return file.empty() ? nullptr : OpenLocalFile(file);
    }
    if (const DlnaScpdEntry *scpd = DlnaFindScpd(path)) return OpenMemory(path, scpd->text, scpd->length);
    return OpenMedia(path);
}

int DlnaWebRead(UpnpWebFileHandle fileHandle, char *buf, size_t length, const void *) {
    auto *handle = static_cast<DlnaWebHandle *>(fileHandle);
    if (!handle || !buf || length == 0) {
        DLNA_LLOGE("Invalid Parameters hasbeen passed pvHdl=%p, cBuf=%p, ulBufLen=%zu", fileHandle,
                   static_cast<void *>(buf), length);
        return 0;
    }
    // Open transfers end once the SDK is about to finish.
    if (sdk::UpnpIsFinishing()) return 0;
    switch (handle->storage) {
    case Storage::LocalFile: {
        ssize_t n = read(handle->fd, buf, length);
        return n < 0 ? 0 : static_cast<int>(n);
    }
    case Storage::Memory: {
        uint64_t left = handle->length - handle->offset;
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, length));
        std::memcpy(buf, handle->text + handle->offset, n);
        handle->offset += n;
        return static_cast<int>(n);
    }
    case Storage::Stream: {
        int n = handle->provider->ReadStream(handle->instanceId, handle->mediaId, buf, length);
        return n < 0 ? 0 : n;
    }
    default: DLNA_LLOGE("Invalid Storage type %d!!!", static_cast<int>(handle->storage)); return 0;
    }
}

int DlnaWebWrite(UpnpWebFileHandle fileHandle, char *buf, size_t length, const void *) {
    auto *handle = static_cast<DlnaWebHandle *>(fileHandle);
    if (!handle || handle->storage != Storage::Upload) {
        DLNA_LLOGE("DlnaWebWrite is currently not supported!!!! ");
        return 0;
    }
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(handle->fd, buf + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            handle->writeFailed = true;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int DlnaWebSeek(UpnpWebFileHandle fileHandle, off_t offset, int origin, const void *) {
    auto *handle = static_cast<DlnaWebHandle *>(fileHandle);
    if (!handle) {
        DLNA_LLOGE("UpnpWeb File Handle hasbeen passed as NULL");
        return -1;
    }
    switch (handle->storage) {
    case Storage::LocalFile: return lseek(handle->fd, offset, origin) < 0 ? -1 : 0;
    case Storage::Memory: return SeekMemory(handle, offset, origin);
    case Storage::Stream:
        return handle->provider->SeekStream(handle->instanceId, handle->mediaId, offset, origin) < 0 ? -1 : 0;
    default: return -1;
    }
}

int DlnaWebClose(UpnpWebFileHandle fileHandle, const void *) {
    auto *handle = static_cast<DlnaWebHandle *>(fileHandle);
    if (!handle) return -1;
    switch (handle->storage) {
    case Storage::LocalFile:
        close(handle->fd);
        if (handle->compressedCopy && handle->provider) handle->provider->ReleaseCompressedCopy(handle->path);
        break;
    case Storage::Stream: handle->provider->CloseStream(handle->instanceId, handle->mediaId); break;
    case Storage::Upload: {
        bool ok = close(handle->fd) == 0 && !handle->writeFailed;
        if (sdk::UploadFinishFn finish = sdk::GetUploadFinishCallback())
            finish(handle->objectId, handle->itemUpdatedId, ok ? 1 : 0);
        break;
    }
    case Storage::Memory: break;
    }
    delete handle;
    return 0;
}

namespace {

// The default upload sink: the virtual directory's write path, whose
// close reports the outcome to the server's finish hook.
class FileUploadSink final : public DlnaWebUploadSink {
public:
    explicit FileUploadSink(DlnaWebHandle *handle) : handle_(handle) {}
    ~FileUploadSink() override { Finish(false); }
    int Write(const char *data, size_t length) override {
        if (!handle_) return -1;
        return DlnaWebWrite(handle_, const_cast<char *>(data), length, nullptr) == static_cast<int>(length) ? 0 : -1;
    }
    void Finish(bool success) override {
        if (!handle_) return;
        if (!success) handle_->writeFailed = true;
        DlnaWebClose(handle_, nullptr);
        handle_ = nullptr;
    }

private:
    DlnaWebHandle *handle_;
};

std::atomic<DlnaWebUploadOpener> g_uploadOpener{nullptr};

}  // namespace

std::unique_ptr<DlnaWebUploadSink> DlnaWebOpenUploadFile(const std::string &pathWithQuery) {
    DlnaWebHandle *handle = OpenUpload(pathWithQuery.c_str());
    if (!handle) return nullptr;
    return std::make_unique<FileUploadSink>(handle);
}

void DlnaWebSetUploadOpener(DlnaWebUploadOpener opener) { g_uploadOpener = opener; }

std::unique_ptr<DlnaWebUploadSink> DlnaWebOpenUpload(const std::string &pathWithQuery) {
    DlnaWebUploadOpener opener = g_uploadOpener;
    return opener ? opener(pathWithQuery) : DlnaWebOpenUploadFile(pathWithQuery);
}
