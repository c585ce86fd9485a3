// The stack's log line, at the SDK's level word (sdk::gulUpnpLogLevel):
// __android_log_print with the tag "ZEM_DLNA_LOG" and the prefix
// "[ZEMDLNA][function][:line]-:". The SDK extension layer logs through it
// and so does most of the stack (core/log.h adds the library's own word).
// The test comes before any formatting.
//   level 0: errors, 1: + warnings, 2: + information, 3: + verbose traces.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/android/log.h"
#include "platform/upnpext/upnpext.h"

#define DLNA_LOG_TAG "ZEM_DLNA_LOG"

#define DLNA_LOG_AT_(word, threshold, prio, fmt, ...)                                                       \
    do {                                                                                                     \
        if ((word).load(std::memory_order_relaxed) >= (threshold))                                           \
            __android_log_print((prio), DLNA_LOG_TAG, "[ZEMDLNA][%s][:%d]-:" fmt, __func__, __LINE__,        \
                                ##__VA_ARGS__);                                                              \
    } while (0)

// Modules that test the SDK's level word.
#define DLNA_LOGE(fmt, ...) DLNA_LOG_AT_(sdk::gulUpnpLogLevel, 0, ANDROID_LOG_ERROR, fmt, ##__VA_ARGS__)
#define DLNA_LOGW(fmt, ...) DLNA_LOG_AT_(sdk::gulUpnpLogLevel, 1, ANDROID_LOG_WARN, fmt, ##__VA_ARGS__)
#define DLNA_LOGI(fmt, ...) DLNA_LOG_AT_(sdk::gulUpnpLogLevel, 2, ANDROID_LOG_INFO, fmt, ##__VA_ARGS__)
#define DLNA_LOGV(fmt, ...) DLNA_LOG_AT_(sdk::gulUpnpLogLevel, 3, ANDROID_LOG_VERBOSE, fmt, ##__VA_ARGS__)
