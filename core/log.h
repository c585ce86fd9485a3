// The stack's log line (platform/upnpext/log.h: __android_log_print with
// the tag "ZEM_DLNA_LOG" and the prefix "[ZEMDLNA][function][:line]-:").
// Two level words filter it: the SDK's word (sdk::gulUpnpLogLevel), which
// most modules test (DLNA_LOGx), and the library's own (gulLogLevel),
// tested by the string buffer, the web server, the content database and
// the cache's table layer (DLNA_LLOGx). The test comes before any
// formatting.
//   level 0: errors, 1: + warnings, 2: + information, 3: + verbose traces.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/upnpext/log.h"

// The library's own level word (3 at load).
extern std::atomic<int32_t> gulLogLevel;

// Modules that test the library's own level word.
#define DLNA_LLOGE(fmt, ...) DLNA_LOG_AT_(gulLogLevel, 0, ANDROID_LOG_ERROR, fmt, ##__VA_ARGS__)
#define DLNA_LLOGW(fmt, ...) DLNA_LOG_AT_(gulLogLevel, 1, ANDROID_LOG_WARN, fmt, ##__VA_ARGS__)
#define DLNA_LLOGI(fmt, ...) DLNA_LOG_AT_(gulLogLevel, 2, ANDROID_LOG_INFO, fmt, ##__VA_ARGS__)
#define DLNA_LLOGV(fmt, ...) DLNA_LOG_AT_(gulLogLevel, 3, ANDROID_LOG_VERBOSE, fmt, ##__VA_ARGS__)

// Pointer assertions log and never stop the program.
#define DLNA_ASSERT_PTR(p)                                          \
    do {                                                            \
        if ((p) != nullptr)                                         \
            DLNA_LOGV("NULL Access Assert Success");                \
        else                                                        \
            DLNA_LOGE("Assert failure");                            \
    } while (0)
