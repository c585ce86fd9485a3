// Linked into every unit-test binary: what the sanitizers are told to
// ignore inside Debian's libupnp 1.8.4 (it is not built with them).
//
// LeakSanitizer: the SDK leaks a small record inside every UpnpSubscribe,
// and the eventing and controller tests subscribe. The library has no frame
// pointers, so the leak's stack ends inside it: sanitizer builds ignore
// leaks allocated by libupnp itself (documents come from libixml and are
// still checked).
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libupnp.so\n";
}

// ThreadSanitizer: the SDK's finish tells its server thread to stop with a
// datagram and polls a state word, and that thread then closes the SSDP
// sockets. The sanitizer sees no order between a search's send and that
// close; sdk::UpnpSearchAsync makes the order real (no search once the
// finish is coming, and the finish waits for one in progress).
extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_suppressions() {
    return "race:sdk::UpnpSearchAsync\n";
}
