#include "platform/android/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_logMutex;
android_log::Sink g_sink;

bool StderrDefault() {
    const char *env = std::getenv("DLNA_LOG_STDERR");
    return !(env && std::strcmp(env, "0") == 0);
}
bool g_stderrEnabled = StderrDefault();

char PriorityLetter(int prio) {
    switch (prio) {
    case ANDROID_LOG_VERBOSE: return 'V';
    case ANDROID_LOG_DEBUG: return 'D';
    case ANDROID_LOG_INFO: return 'I';
    case ANDROID_LOG_WARN: return 'W';
    case ANDROID_LOG_ERROR: return 'E';
    case ANDROID_LOG_FATAL: return 'F';
    default: return '?';
    }
}

}  // namespace

namespace android_log {

void SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

void SetStderrEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_stderrEnabled = enabled;
}

}  // namespace android_log

extern "C" int __android_log_print(int prio, const char *tag, const char *fmt, ...) {
    if (!fmt) return -1;
    char stackBuf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, ap);
    va_end(ap);
    if (n < 0) return -1;

    std::string line;
    if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, n);
    } else {
        line.resize(n + 1);
        va_start(ap, fmt);
        std::vsnprintf(&line[0], line.size(), fmt, ap);
        va_end(ap);
        line.resize(n);
    }
    // Messages carry their own "\r\n"; one line on stderr is enough.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();

    const char *safeTag = tag ? tag : "";
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_stderrEnabled) std::fprintf(stderr, "%c/%s: %s\n", PriorityLetter(prio), safeTag, line.c_str());
    if (g_sink) g_sink(prio, safeTag, line);
    return n;
}
