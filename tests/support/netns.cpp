/*
 * Moves the process into a network namespace of its own and hands out loopback ports found by
 * trial binding. Both functions keep their progress in statics, so a later call builds on what an
 * earlier one did.
 */
#include "support/netns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

bool EnterPrivateLoopbackNamespace() {
    static int state = 0;  // 0 not tried, 1 inside, -1 failed
    if (state != 0) return state == 1;
    // Failure is recorded before anything is tried, so an early return below makes later calls
    // answer false without a second unshare.
    state = -1;
    if (unshare(CLONE_NEWNET) != 0) return false;
    // From here on every command runs inside the new namespace.
    if (std::system("ip link set lo up && ip route add 239.255.255.250/32 dev lo 2>/dev/null"
                    " && ip route add 224.0.0.0/4 dev lo 2>/dev/null; ip link set lo up") != 0)
        return false;
    state = 1;
    return true;
}

unsigned short FreeLoopbackPort() {
    // The start depends on the process id, to keep test processes apart: pid 1003 starts at 49152
    // + 3 * 8 = 49176.
    static unsigned short next = 49152 + (getpid() % 1000) * 8;
    for (int tries = 0; tries < 2000; ++tries) {
        unsigned short port = next++;
        if (next >= 65000) next = 49152;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        close(fd);
        if (free) return port;
    }
    // 0 means that none of the 2000 ports tried could be bound.
    return 0;
}

}  // namespace testsupport
