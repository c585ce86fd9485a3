// Linked into every unit-test binary. Debian's libupnp 1.8.4 leaks a small
// record inside every UpnpSubscribe, and the eventing and controller tests
// subscribe. The library has no frame pointers, so the leak's stack ends
// inside it: sanitizer builds ignore leaks allocated by libupnp itself
// (documents come from libixml and are still checked).
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libupnp.so\n";
}
