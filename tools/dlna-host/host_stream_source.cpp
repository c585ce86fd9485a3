// The host program's stream source behind the library's stream bridge:
//
//   dms-stream-source FILE   registers the bridge as the media callbacks
//                            (slots 5-8) and answers the stream slots
//                            (13-16) with a Unix socket per stream that
//                            serves FILE from the offset of the last seek
//   dms-stream-source none   the host's own media callbacks again (at the
//                            next start of the server)
//   netif ADDRESS [PORT]     the address (and port) the next start of the
//                            SDK uses
//
// Each stream's socket lives in a directory of its own below /tmp and is
// removed at close. A source waits at most 10 s for the bridge to connect
// and 30 s for each send.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "dlna_api.h"
#include "output.h"
#include "roles.h"

namespace host {

namespace {

struct Source {
    std::string path;  // the socket
    int listener = -1;
    std::atomic<int64_t> offset{0};
    std::atomic<bool> closed{false};
};

struct Sources {
    std::mutex mutex;
    std::string file;  // "" while the bridge is not in use
    std::string dir;
    std::map<uint32_t, std::shared_ptr<Source>> open;  // by instance id
};
Sources g_sources;

std::string Num(int64_t n) { return std::to_string(n); }

void Serve(std::shared_ptr<Source> source, std::string file) {
    pollfd p{source->listener, POLLIN, 0};
    int peer = poll(&p, 1, 10000) == 1 ? accept4(source->listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (peer >= 0) {
        // A bridge that stops reading (its peer stalled) ends this source
        // after a while instead of holding the thread.
        timeval limit{30, 0};
        setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && lseek(fd, source->offset.load(), SEEK_SET) >= 0) {
            char buf[65536];
            for (ssize_t n; !source->closed.load() && (n = read(fd, buf, sizeof buf)) > 0;) {
                ssize_t done = 0;
                while (done < n) {
                    ssize_t w = send(peer, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                    if (w <= 0) break;
                    done += w;
                }
                if (done < n) break;  // the bridge closed its end
            }
        }
        if (fd >= 0) close(fd);
        close(peer);
    }
    close(source->listener);
    unlink(source->path.c_str());
}

int32_t StreamOpen(uint32_t instance, DlnaStbStreamMediaInfo *media, DlnaStbStreamSocketInfo *socketInfo, uint32_t) {
    PrintCallback("STREAM_OPEN", Num(instance) + " " + Num(media ? media->ulMediaId : 0) + " " +
                                     Num(media ? media->ulStreamKind : 0));
    std::lock_guard<std::mutex> lock(g_sources.mutex);
    if (g_sources.file.empty() || !socketInfo || !socketInfo->pcSocketPath) return 1;
    auto source = std::make_shared<Source>();
    source->path = g_sources.dir + "/" + Num(instance);
    source->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (source->path.size() >= sizeof addr.sun_path) return 1;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", source->path.c_str());
    unlink(source->path.c_str());
    if (source->listener < 0 || bind(source->listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(source->listener, 1) != 0) {
        if (source->listener >= 0) close(source->listener);
        return 1;
    }
    snprintf(socketInfo->pcSocketPath, DLNA_STB_STREAM_PATH_LEN, "%s", source->path.c_str());
    socketInfo->ulReady = 1;
    g_sources.open[instance] = source;
    std::thread(Serve, source, g_sources.file).detach();
    return 0;
}

int32_t StreamRead(uint32_t instance, uint32_t media, uint32_t) {
    PrintCallback("STREAM_READ", Num(instance) + " " + Num(media));
    return 0;
}

int32_t StreamSeek(uint32_t instance, uint32_t media, uint32_t high, uint32_t low, int32_t origin, uint32_t) {
    int64_t offset = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    PrintCallback("STREAM_SEEK", Num(instance) + " " + Num(media) + " " + Num(offset) + " " + Num(origin));
    std::lock_guard<std::mutex> lock(g_sources.mutex);
    auto it = g_sources.open.find(instance);
    if (it == g_sources.open.end() || (origin != SEEK_SET && origin != SEEK_CUR)) return 1;
    // Before the first read the position is 0: both origins count from there.
    it->second->offset = (origin == SEEK_CUR ? it->second->offset.load() : 0) + offset;
    return 0;
}

int32_t StreamClose(uint32_t instance, uint32_t media, uint32_t) {
    PrintCallback("STREAM_CLOSE", Num(instance) + " " + Num(media));
    std::lock_guard<std::mutex> lock(g_sources.mutex);
    auto it = g_sources.open.find(instance);
    if (it == g_sources.open.end()) return 1;
    it->second->closed = true;
    shutdown(it->second->listener, SHUT_RDWR);  // ends a wait for the bridge
    g_sources.open.erase(it);
    return 0;
}

void RegisterBridge() {
    {
        std::lock_guard<std::mutex> lock(g_sources.mutex);
        if (g_sources.file.empty()) return;
    }
    DlnaApiRegisterDmsCallback(DLNA_DMS_OPEN_MEDIA_IND, reinterpret_cast<void *>(&DlnaOpenStbStream));
    DlnaApiRegisterDmsCallback(DLNA_DMS_READ_MEDIA_IND, reinterpret_cast<void *>(&DlnaReadStbStream));
    DlnaApiRegisterDmsCallback(DLNA_DMS_SEEK_MEDIA_IND, reinterpret_cast<void *>(&DlnaSeekStbStream));
    DlnaApiRegisterDmsCallback(DLNA_DMS_CLOSE_MEDIA_IND, reinterpret_cast<void *>(&DlnaCloseStbStream));
    DlnaApiRegisterDmsCallback(STREAM_OPEN_IND, reinterpret_cast<void *>(&StreamOpen));
    DlnaApiRegisterDmsCallback(STREAM_READ_IND, reinterpret_cast<void *>(&StreamRead));
    DlnaApiRegisterDmsCallback(STREAM_SEEK_IND, reinterpret_cast<void *>(&StreamSeek));
    DlnaApiRegisterDmsCallback(STREAM_CLOSE_IND, reinterpret_cast<void *>(&StreamClose));
}

int UseSource(const std::vector<std::string> &a) {
    if (a.empty()) return DLNA_RET_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(g_sources.mutex);
        if (a[0] == "none") {
            g_sources.file.clear();
            return 0;
        }
        struct stat st {};
        if (stat(a[0].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return DLNA_RET_INVALID_PARAM;
        if (g_sources.dir.empty()) {
            char pattern[] = "/tmp/dlna-host-streams-XXXXXX";
            if (!mkdtemp(pattern)) return DLNA_RET_FAILURE;
            g_sources.dir = pattern;
        }
        g_sources.file = a[0];
    }
    RegisterBridge();
    return 0;
}

const Command kCommands[] = {
    {"dms-stream-source", "dms-stream-source FILE|none", UseSource},
    {"netif", "netif ADDRESS [PORT]",
     [](const std::vector<std::string> &a) {
         if (a.empty()) return static_cast<int>(DLNA_RET_INVALID_PARAM);
         uint16_t port = a.size() > 1 ? static_cast<uint16_t>(std::strtoul(a[1].c_str(), nullptr, 10)) : 0;
         return static_cast<int>(DlnaApiSetNetworkInterface(a[0].c_str(), port));
     }},
    {nullptr, nullptr, nullptr},
};

// Registered after the server's own callbacks at every start, so that the
// bridge stays in place across restarts.
const Role kStreamSource{"stream-source", RegisterBridge, nullptr};
const bool g_added = (AddRole(&kStreamSource), AddCommands(kCommands), true);

}  // namespace

}  // namespace host
