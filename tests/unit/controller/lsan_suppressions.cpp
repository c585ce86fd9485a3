// Sanitizer builds: Debian's libupnp 1.8.4 leaks a small record inside every
// UpnpSubscribe, and the controller subscribes to its peers. Leaks
// allocated by libupnp itself are ignored in this binary (as in
// unit_upnpext); documents come from libixml and are still checked.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libupnp.so\n";
}
