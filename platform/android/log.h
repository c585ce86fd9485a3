// Stand-in for Android's liblog: the one call the stack logs through.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT,
    ANDROID_LOG_VERBOSE, /* 2 */
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,    /* 4 */
    ANDROID_LOG_WARN,    /* 5 */
    ANDROID_LOG_ERROR,   /* 6 */
    ANDROID_LOG_FATAL,
    ANDROID_LOG_SILENT,
};

int __android_log_print(int prio, const char *tag, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}

#include <functional>
#include <string>

namespace android_log {

// Where log lines go besides stderr. Tests install a sink to read them;
// nullptr removes it. The sink runs under the log's own lock.
using Sink = std::function<void(int prio, const std::string &tag, const std::string &line)>;
void SetSink(Sink sink);

// stderr output is on by default; DLNA_LOG_STDERR=0 in the environment or
// this call turns it off (benchmarks, noisy tests).
void SetStderrEnabled(bool enabled);

}  // namespace android_log
#endif
