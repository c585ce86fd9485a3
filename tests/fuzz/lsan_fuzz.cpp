// Linked into every fuzz target in place of tests/lsan_suppressions.cpp. No
// target starts the SDK, so only records allocated by libupnp itself are
// ignored; a leak inside libixml is a finding: the parser leaks the text
// after a root element, and a reader that hands peer text to it unchecked
// (not through DlnaXmlParsePeerText) shows at the first such input.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libupnp.so\n";
}
