/*
 * Connects the web server's media callbacks to streams that an application serves on Unix-domain
 * sockets. Opening asks the application for a socket path and records an unconnected stream. The
 * first read tells the application to start serving, connects, and takes data, and later reads go
 * straight to the socket. Closing tells the application and unlinks the record. The list mutex
 * guards only the list, while each record's own lock serialises its reads, so a slow read never
 * holds up other streams. Shared ownership keeps a descriptor open until the last user lets go.
 */
#include "core/stream_bridge.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/log.h"

namespace {

// One open stream, known by the web server's instance id and the
// application's media id. The descriptor is closed with the last
// reference, so a close never pulls it from under a read in progress.
struct DlnaStreamInfo {
    uint32_t instanceId = 0;
    uint32_t mediaId = 0;
    int fd = -1;
    char socketPath[DLNA_STB_STREAM_PATH_LEN] = {};
    // Read and set only under io. It stays false after a failed attempt, so the next read asks the
    // application and connects again.
    bool connected = false;
    std::mutex io;  // one read at a time

    ~DlnaStreamInfo() {
        if (fd >= 0)
            close(fd);
    }
};
using StreamPtr = std::shared_ptr<DlnaStreamInfo>;

std::mutex gStreamListMutex;
std::vector<StreamPtr> gstStreamInfoList;
// Loaded afresh on every callback, so a newly installed source takes effect at the next call.
std::atomic<DlnaStreamSlotsSource> gSlotSource{nullptr};
std::atomic<int> gConnectMs{2000};
std::atomic<int> gReadMs{15000};

// With no source installed all four slots are null, and each caller gives a null slot its own
// meaning: open and the first read fail, seek and close carry on.
DlnaStreamSlots Slots() {
    DlnaStreamSlotsSource source = gSlotSource.load();
    return source ? source() : DlnaStreamSlots{};
}

// Hands back a counted reference, so the caller can go on using the stream after the list lock is
// released, even if another thread closes it meanwhile. Equal ids can be listed twice, and the
// oldest record wins.
StreamPtr Find(uint32_t instanceId, uint32_t mediaId) {
    std::lock_guard<std::mutex> lock(gStreamListMutex);
    for (const StreamPtr &s : gstStreamInfoList)
        if (s->instanceId == instanceId && s->mediaId == mediaId)
            return s;
    return nullptr;
}

StreamPtr Unlink(uint32_t instanceId, uint32_t mediaId) {
    std::lock_guard<std::mutex> lock(gStreamListMutex);
    for (auto it = gstStreamInfoList.begin(); it != gstStreamInfoList.end(); ++it) {
        if ((*it)->instanceId == instanceId && (*it)->mediaId == mediaId) {
            // Copied before the erase, which destroys the list's own reference. If it is the last
            // one, the descriptor is closed when the caller drops it, outside the list lock.
            StreamPtr s = *it;
            gstStreamInfoList.erase(it);
            return s;
        }
    }
    return nullptr;
}

// Never negative, because poll takes a negative timeout as "wait forever". Fractions are cut, so
// 0.6 ms left counts as 0, which callers treat as expired.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Connects the non-blocking socket within the connect bound. A socket
// that is not there yet or refuses is tried again until then.
bool Connect(DlnaStreamInfo &s) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, s.socketPath, strlen(s.socketPath) + 1);  // checked to fit at open
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gConnectMs.load());
    for (;;) {
        // EISCONN counts as success: an earlier attempt on the same descriptor may have completed
        // in the meantime.
        if (connect(s.fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 || errno == EISCONN)
            return true;
        int err = errno;
        if (err == EINTR)
            continue;
        if (err == EINPROGRESS) {
            pollfd p{s.fd, POLLOUT, 0};
            int soErr = 0;
            socklen_t len = sizeof soErr;
            // A pending connect also turns writable when it fails, so SO_ERROR has to be fetched
            // to learn the outcome.
            if (poll(&p, 1, MsLeft(deadline)) == 1 && getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &soErr, &len) == 0 &&
                soErr == 0)
                return true;
            err = soErr ? soErr : ETIMEDOUT;
        }
        if ((err != EAGAIN && err != ECONNREFUSED && err != ENOENT) || MsLeft(deadline) == 0) {
            DLNA_LOGE("connect to server socket errno=%d", err);
            return false;
        }
        // Pauses between attempts without overrunning the deadline: with 7 ms left it sleeps 7 ms,
        // not 20.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, MsLeft(deadline))));
    }
}

// Reads what arrives within the read bound: the count, 0 at the end, on
// a failure or when nothing came in time.
int32_t ReadSome(DlnaStreamInfo &s, char *buf, uint32_t length) {
    // Keeps the count within the signed 32-bit return type: a request for 3,000,000,000 bytes is
    // cut to 2,147,483,647.
    size_t want = std::min<size_t>(length, INT32_MAX);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gReadMs.load());
    for (;;) {
        // Tried before any waiting, so data already queued is returned at once even with a read
        // bound of 0. The deadline is set once per call, so interrupted waits do not extend it.
        ssize_t n = recv(s.fd, buf, want, 0);
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            DLNA_LOGE("read from stream socket %s failed, errno=%d", s.socketPath, errno);
            return 0;
        }
        pollfd p{s.fd, POLLIN, 0};
        int left = MsLeft(deadline);
        int ready = left > 0 ? poll(&p, 1, left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            DLNA_LOGE("no data on stream socket %s within %d ms", s.socketPath, gReadMs.load());
            return 0;
        }
    }
}

}  // namespace

void DlnaStreamBridgeSetSlotSource(DlnaStreamSlotsSource source) { gSlotSource.store(source); }

DlnaStreamBridgeWaits DlnaStreamBridgeGetWaits() { return {gConnectMs.load(), gReadMs.load()}; }

void DlnaStreamBridgeSetWaits(DlnaStreamBridgeWaits waits) {
    gConnectMs.store(waits.connectMs);
    gReadMs.store(waits.readMs);
}

size_t DlnaStreamBridgeOpenCount() {
    std::lock_guard<std::mutex> lock(gStreamListMutex);
    return gstStreamInfoList.size();
}

extern "C" int32_t DlnaOpenStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, DlnaDmsMediaStreamInfo *pstMedia,
                                     uint32_t) {
    DlnaStreamSlots slots = Slots();
    char path[DLNA_STB_STREAM_PATH_LEN] = {};
    // Without media details the application sees kind 0 and the reserved values -1 and 0.
    DlnaStbStreamMediaInfo media{ulMediaId, pstMedia ? pstMedia->ulStreamKind : 0,
                                 pstMedia ? pstMedia->iReserved1 : -1, pstMedia ? pstMedia->iReserved2 : 0};
    DlnaStbStreamSocketInfo socketInfo{path, 0};
    // The application writes the path into the local buffer through socketInfo and must also set
    // ulReady. Success with ulReady still 0 is refused.
    int32_t rc = slots.open ? slots.open(ulInstanceId, &media, &socketInfo, 0) : 1;
    if (rc != 0 || socketInfo.ulReady == 0) {
        DLNA_LOGE("dlnaOpenStbStream Indication to the application failed. With an error Code--:%d", rc);
        return 1;
    }
    // A path that is not terminated, empty, or longer than a socket
    // address holds is refused: cut, it would name another socket.
    size_t length = strnlen(path, sizeof path);
    if (length == 0 || length > DLNA_STB_STREAM_PATH_MAX) {
        DLNA_LOGE("stream socket path of %zu bytes does not fit a socket address (at most %d)", length,
                  DLNA_STB_STREAM_PATH_MAX);
        return 1;
    }
    auto stream = std::make_shared<DlnaStreamInfo>();
    // Non-blocking, so that connect and recv return at once and poll can apply the bounds. No
    // connection is made until the first read.
    stream->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (stream->fd < 0) {
        DLNA_LOGE("create socket failed.");
        return 1;
    }
    stream->instanceId = ulInstanceId;
    stream->mediaId = ulMediaId;
    memcpy(stream->socketPath, path, length + 1);
    // Taken only once the record is complete, so no other thread can find a half-filled one, and
    // the application's slot above runs without the lock.
    std::lock_guard<std::mutex> lock(gStreamListMutex);
    gstStreamInfoList.push_back(std::move(stream));
    return 0;
}

extern "C" int32_t DlnaReadStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t ulLen, char *pcBuf,
                                     uint32_t) {
    // An unknown stream answers -1, whereas a missing buffer, a refusal, a timeout and the end of
    // data all answer 0.
    StreamPtr stream = Find(ulInstanceId, ulMediaId);
    if (!stream)
        return -1;
    if (!pcBuf || ulLen == 0)
        return 0;
    std::lock_guard<std::mutex> io(stream->io);
    if (!stream->connected) {
        DlnaStreamSlots slots = Slots();
        // Runs with this stream's io lock held, so the slot must not read the same stream itself.
        int32_t rc = slots.read ? slots.read(ulInstanceId, ulMediaId, 0) : 1;
        if (rc != 0) {
            DLNA_LOGE("STREAM_READ_IND fail errcode = %d", rc);
            return 0;
        }
        if (!Connect(*stream))
            return 0;
        stream->connected = true;
    }
    return ReadSome(*stream, pcBuf, ulLen);
}

extern "C" int32_t DlnaSeekStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, int64_t llOffset, int32_t iOrigin,
                                     uint32_t) {
    DlnaStreamSlots slots = Slots();
    if (!slots.seek)
        return 0;
    // Split through an unsigned value into two 32-bit halves: 5,368,709,120 (5 GiB) goes out as
    // high 1 and low 1,073,741,824.
    uint64_t offset = static_cast<uint64_t>(llOffset);
    int32_t rc = slots.seek(ulInstanceId, ulMediaId, static_cast<uint32_t>(offset >> 32),
                            static_cast<uint32_t>(offset & 0xFFFFFFFFu), iOrigin, 0);
    if (rc != 0) {
        DLNA_LOGE("STREAM_SEEK_IND fail");
        return 1;
    }
    return 0;
}

extern "C" int32_t DlnaCloseStbStream(uint32_t ulInstanceId, uint32_t ulMediaId, uint32_t) {
    DlnaStreamSlots slots = Slots();
    // Called even when no record exists; a missing slot counts as consent.
    int32_t rc = slots.close ? slots.close(ulInstanceId, ulMediaId, 0) : 0;
    // The record and its socket go whatever the application answered: a
    // kept record would never be closed again.
    StreamPtr stream = Unlink(ulInstanceId, ulMediaId);
    if (rc != 0) {
        DLNA_LOGE("call fail errcode = %d", rc);
        return 1;
    }
    if (!stream) {
        DLNA_LOGE("call DlnaDmcGetStremInfo fail errcode = %d", 1);
        return 1;
    }
    return 0;
}
