// Linked into every unit-test binary: what the sanitizers are told to
// ignore inside Debian's libupnp 1.8.4 (it is not built with them).
//
// LeakSanitizer: the SDK leaks a small record inside every UpnpSubscribe,
// and the eventing and controller tests subscribe. The library has no frame
// pointers, so the leak's stack ends inside it: sanitizer builds ignore
// leaks allocated by libupnp itself. Documents that such a record (or the
// SDK's own action handling) still points to are reported as indirect leaks
// whose stacks end inside libixml, which has no frame pointers either: they
// cannot be told from our own documents by their stack, so they are ignored
// too. Every other leak of our code is still reported.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libupnp.so\n"
           "leak:libixml.so\n";
}

// ThreadSanitizer: the SDK's finish tells its server thread to stop with a
// datagram and polls a state word, and that thread then closes the SSDP
// sockets. The sanitizer sees no order between that close and a search's
// send, or the start that made the socket; sdk::UpnpSearchAsync makes the
// order real (no search once the finish is coming, and the finish waits for
// one in progress), and a start follows the previous finish. The search's
// send is also kept from the sanitizer (see SendSearch): in a long run its
// stack leaves the history and this suppression no longer matches.
extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_suppressions() {
    return "race:sdk::UpnpSearchAsync\n"
           "race:StartSdk\n"
           // GCC 12's ThreadSanitizer does not intercept the
           // pthread_mutex_clocklock behind std::timed_mutex::try_lock_for,
           // so it takes the unlock of a lock it never saw for a fault.
           "mutex:std::timed_mutex::unlock\n";
}

// Long-running host programs: a longer access history, so that the earlier
// access of a report keeps its stack (and its suppression can match).
//
// strict_memcmp=0 (both sanitizers): the SDK finds the subscription of an
// incoming event with memcmp(listed SID, event's SID, length of the event's
// SID), so a listed SID shorter than the event's (peers choose their SIDs'
// length) is compared past its end. memcmp stops at the first byte that
// differs, just after "uuid:"; the sanitizer is told to check what memcmp
// reads, not the whole length it was given (else the bytes after a short
// SID are taken for reads of whatever memory follows it).
extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_options() {
    return "history_size=7:strict_memcmp=0";
}

extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
    return "strict_memcmp=0";
}
