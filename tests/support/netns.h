// Network tests run inside a private network namespace that the test
// process makes for itself, so that no packet reaches a real network.
#pragma once

#include <string>

namespace testsupport {

// Moves this process (call it before any thread starts: first thing in the
// test) into a new network namespace with only loopback up and a multicast
// route for SSDP on it. Returns false (and the test should GTEST_SKIP) when
// namespaces cannot be made here (not root, no unshare). Idempotent.
bool EnterPrivateLoopbackNamespace();

// The same with GTEST_SKIP on failure; use as the first line of a test.
#define REQUIRE_PRIVATE_NETWORK()                                                       \
    do {                                                                                \
        if (!::testsupport::EnterPrivateLoopbackNamespace())                            \
            GTEST_SKIP() << "cannot make a private network namespace (needs root)";     \
    } while (0)

// A TCP port free on 127.0.0.1 in this namespace (49152 and above).
unsigned short FreeLoopbackPort();

}  // namespace testsupport
